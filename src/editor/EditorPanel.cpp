/*
 * Lets a player draw a level on a grid, checks it, and offers to play, share or save it. A tap or
 * button changes the one shared draft and calls Changed, which marks the last build as stale and
 * redraws. Update later runs the build through BuildNow, and Refresh turns the draft and its
 * result into texts, colours, board lines and a callout. The old result stays in place while a new
 * one is due, so code that reads it tests the dirty flag first. The interface must exist before
 * Refresh can show anything.
 */
#include "editor/EditorPanel.h"

#include "authoring/PicturePattern.h"
#include "authoring/TemplateBuilder.h"
#include "core/Log.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/LineRenderer.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/MeshRenderer.h"
#include "engine/PlayArea.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "engine/Texture2D.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "engine/UIAction.h"
#include "engine/UIEvents.h"
#include "geometry/MeshCreator.h"
#include "geometry/Polygon2D.h"
#include "infra/DataManager.h"
#include "infra/PanelParts.h"
#include "infra/PlaySound.h"
#include "level/SharedLevel.h"
#include "progress/MadeHereLevels.h"

#include <algorithm>
#include <cmath>

namespace crease::editor {

namespace {

using namespace panel;

const glm::vec4 GOOD{0.42f, 0.74f, 0.56f, 1.0f};
const glm::vec4 BAD{0.84f, 0.34f, 0.3f, 1.0f};
// The pale tone is for plates that carry BAD as their ink: the verdict card and the callout.
const glm::vec4 BAD_PALE{0.99f, 0.9f, 0.87f, 1.0f};
const glm::vec4 LINE{0.36f, 0.52f, 0.72f, 1.0f};
const glm::vec4 CHIP{0.9f, 0.87f, 0.82f, 1.0f};
const glm::vec4 GRID{0.86f, 0.83f, 0.77f, 1.0f};
const glm::vec4 GRID_WHOLE{0.78f, 0.74f, 0.68f, 1.0f};
const glm::vec4 WHITE{1.0f};

// Limits finished lines. TapBoard enforces it on the tap that would end a seventh line, not on the
// tap that starts it.
constexpr int MAX_LINES = 6;

// Holds the sink in a function-local static, so it exists on first use whatever the start-up
// order, and belongs to no single panel. It starts empty, which Share takes as the sign to write
// the code to the log.
EditorPanel::ShareSink& InstalledShareSink()
{
    static EditorPanel::ShareSink sink;
    return sink;
}

// A rounded-looking button: a coloured plate, a label, an action.
GameObject* MakeButton(GameObject* parent, const std::string& name, glm::vec2 anchor, glm::vec2 pivot, glm::vec2 position,
                       glm::vec2 size, glm::vec4 colour, const std::string& text, int fontSize, glm::vec4 ink,
                       std::function<void()> action, EditorPanel* owner)
{
    GameObject* o = Element(parent, name, anchor, pivot, position, size);
    o->AddComponent<Image>()->color = colour;
    // The listener moves the action into itself, so it does not depend on the caller's copy. The
    // owner is passed on with it as well as captured for the click sound.
    o->AddComponent<Button>()->AddListener(
        [owner, action = std::move(action)] {
            // The sound starts before the action because an action may load another scene or
            // rebuild the row this button is in.
            owner->Click();
            action();
        },
        owner);
    if (!text.empty())
        Label(Stretched(o, name + " Label"), text, fontSize, ink);
    return o;
}

// Lines of at most `width` characters, broken between words: texts do not wrap themselves.
std::string Wrapped(const std::string& text, std::size_t width, int& lines)
{
    // Greedy filling: a word joins the current line if it and one space still fit. With width 10,
    // "fold the sheet" gives "fold the" (8 characters) and then "sheet", since 8 + 1 + 5 is 14. A
    // word longer than the width gets a line to itself and is not cut. Empty text gives an empty
    // string and still counts as one line, so a box sized from the count keeps some height.
    std::string out, line;
    lines = 1;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(start, end - start);
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            out += line + "\n";
            line.clear();
            ++lines;
        }
        line += (line.empty() ? "" : " ") + word;
        start = end + 1;
    }
    return out + line;
}

void DestroyChildren(GameObject* o)
{
    if (!o)
        return;
    // The children are collected before any is destroyed, because destroying them while walking by
    // index would shift the list and skip some.
    std::vector<GameObject*> children;
    for (std::size_t i = 0; i < o->transform()->childCount(); ++i)
        children.push_back(o->transform()->GetChild(i)->gameObject());
    for (GameObject* child : children)
        o->engine()->DestroyImmediate(child);
}

// Draws a polyline in the parent's own space, so board lines take level coordinates and the
// board's transform places them. The z values keep the layers apart: grid 0.02, sheet 0.01,
// outline -0.01, fold lines -0.015, arrow -0.016, corner marks -0.02.
LineRenderer* MakeLine(GameObject* parent, const std::string& name, const std::vector<glm::dvec2>& points, float z,
                       float width, glm::vec4 colour, bool dashed = false)
{
    GameObject* o = parent->engine()->CreateGameObject(name, parent->transform());
    LineRenderer* line = o->AddComponent<LineRenderer>();
    line->useWorldSpace = false;
    line->width = width;
    line->color = colour;
    line->dashed = dashed;
    line->dashLength = 0.16f;
    line->gapLength = 0.09f;
    for (const glm::dvec2& p : points)
        line->positions.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y), z);
    return line;
}

// The stretch of the line A→B inside the sheet's bounding box grown by `margin`: where it is
// drawn and where its number sits (at the B end).
std::pair<glm::dvec2, glm::dvec2> VisibleStretch(const std::vector<glm::dvec2>& outline, glm::dvec2 a, glm::dvec2 b,
                                                 double margin)
{
    // With no corners yet, the whole grid serves as the box. Otherwise the box starts at the first
    // corner and grows to take in the others.
    glm::dvec2 lo(LevelDraft::MIN_X, LevelDraft::MIN_Y), hi(LevelDraft::MAX_X, LevelDraft::MAX_Y);
    if (!outline.empty()) {
        lo = hi = outline.front();
        for (const glm::dvec2& p : outline)
            lo = glm::min(lo, p), hi = glm::max(hi, p);
    }
    lo -= glm::dvec2(margin), hi += glm::dvec2(margin);
    const auto inside = [&](double t) {
        const glm::dvec2 p = a + (b - a) * t;
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y;
    };
    // Finds the ends by sampling, not by exact clipping: t0 walks up from A and t1 walks down from
    // B in steps of 1/400 until each is in the box. An end may so lie up to one step inside the
    // true edge. The stretch does not reach past A or B. If no sample is inside, t0 ends at 1 and
    // t1 at 0.
    double t0 = 0.0, t1 = 1.0;
    constexpr int STEPS = 400;
    for (int i = 0; i <= STEPS && !inside(t0); ++i)
        t0 = double(i) / STEPS;
    for (int i = STEPS; i >= 0 && !inside(t1); --i)
        t1 = double(i) / STEPS;
    return {a + (b - a) * t0, a + (b - a) * t1};
}

// The flat patterns first, in the game's colours: any folded shape has one that fits. Then the
// shipped pictures, which fit the shapes of their own levels.
const std::vector<std::string> PATTERNS = {
    "pattern:stripes:#e07a5f:#f2cc8f",
    "pattern:checks:#3d405b:#f2cc8f",
    "pattern:dots:#81b29a:#f4f1de",
    "pattern:plain:#e07a5f",
};

int ShippedPictures()
{
    // Falls back to 30 when there is no data manager or its count is not positive, so the picture
    // row still has shipped pictures to step through.
    const DataManager* data = DataManager::Instance();
    return data && data->publicLevel > 0 ? data->publicLevel : 30;
}

int PictureCount() { return static_cast<int>(PATTERNS.size()) + ShippedPictures(); }

// Patterns take the first indexes and shipped pictures follow, numbered from 1. With the four
// patterns, index 3 is the last pattern, index 4 is "Pictures/Level1" and index 33 is
// "Pictures/Level30". The index must lie in 0 to PictureCount() - 1.
std::string PicturePath(int index)
{
    const int patterns = static_cast<int>(PATTERNS.size());
    return index < patterns ? PATTERNS[static_cast<std::size_t>(index)]
                            : "Pictures/Level" + std::to_string(index - patterns + 1);
}

// "STRIPES", "PICTURE 7".
std::string PictureName(const std::string& path)
{
    if (levels::IsPatternPicture(path)) {
        std::string kind = path.substr(levels::PATTERN_PREFIX.size());
        kind = kind.substr(0, kind.find(':'));
        // The cast to unsigned char is needed because toupper is undefined for negative char
        // values.
        for (char& c : kind)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return kind;
    }
    const std::string shipped = "Pictures/Level";
    // rfind with position 0 tests for a prefix without searching the rest. A path of neither kind
    // is shown as it is.
    return path.rfind(shipped, 0) == 0 ? "PICTURE " + path.substr(shipped.size()) : path;
}

} // namespace

void EditorPanel::DescribeFields(FieldList& f)
{
    // The three references are optional, and the code copes without each: no canvas means no
    // interface, no camera means board taps are ignored, no sound means silent buttons.
    f.Add("camera", &EditorPanel::camera).Optional();
    f.Add("canvas", &EditorPanel::canvas).Optional();
    f.Add("clickSound", &EditorPanel::clickSound).Optional();
}

void EditorPanel::Register()
{
    TypeRegistry::RegisterComponent<EditorPanel>("EditorPanel");
    UIOperations::Register<EditorPanel>("Back", &EditorPanel::Back);
    UIOperations::Register<EditorPanel>("Undo", &EditorPanel::Undo);
    UIOperations::Register<EditorPanel>("Close", &EditorPanel::Close);
    UIOperations::Register<EditorPanel>("Clear", &EditorPanel::Clear);
}

void RegisterEditorTypes() { EditorPanel::Register(); }

// One draft for the whole program, not one for each panel. It outlives the scene, so a player who
// leaves to try the level finds the drawing unchanged on return.
LevelDraft& EditorPanel::Draft()
{
    static LevelDraft draft;
    return draft;
}

// Replaces the sink set before. Passing an empty one brings back writing to the log.
void EditorPanel::SetShareSink(ShareSink sink) { InstalledShareSink() = std::move(sink); }

void EditorPanel::Click()
{
    if (PlaySound* sound = clickSound.Get())
        sound->Play(0);
}

// The order matters: Changed refreshes widgets that BuildInterface creates. Calling it here also
// gets a draft kept from an earlier visit built again, since this panel has no result for it yet.
void EditorPanel::Start()
{
    BuildInterface();
    Changed();
}

void EditorPanel::Update()
{
    if (!dirty)
        return;
    // One frame shows "checking" before the build takes its time.
    if (waitFrames-- > 0)
        return;
    // Changed sets the counter to 1, so the first Update after a change uses it up and returns,
    // and the second one builds. Another change in between sets it back to 1, so quick edits share
    // one build.
    BuildNow();
}

// Runs the build at once and blocks until it is done. Play, Share and Save call it directly when a
// change is still waiting, so they judge the draft as it is now.
void EditorPanel::BuildNow()
{
    result = BuildDraft(engine()->resources().root(), Draft());
    // Cleared before Refresh, which would otherwise still show "CHECKING..." and hide the new
    // result.
    dirty = false;
    Refresh();
}

// Every edit that alters the level must end here, or the panel would go on showing a verdict for
// an older draft. It also drops the last message, which would otherwise hide the new counts in
// DetailText.
void EditorPanel::Changed()
{
    dirty = true;
    waitFrames = 1;
    message.clear();
    Refresh();
}

// ---- the interface ----------------------------------------------------------------------------

void EditorPanel::BuildInterface()
{
    // Without a canvas nothing is made and statusText stays unset, which is what Refresh tests
    // before it touches any widget.
    Transform* parentTransform = canvas ? canvas.Get() : nullptr;
    if (!parentTransform)
        return;
    GameObject* root = parentTransform->gameObject();
    Engine& e = *engine();

    // Taps on nothing else land on the board.
    GameObject* area = Stretched(root, "Board Taps");
    // As the first sibling, the tap area lies behind the rest of the interface, so buttons get
    // their presses before the board does.
    area->transform()->SetSiblingIndex(0);
    area->AddComponent<PlayArea>()->AddListener([this](const PointerEventData& d) { OnPointerDown(d); }, this);

    board = e.CreateGameObject("Board");
    // CanvasPoint repeats this position and scale by hand. Change both together, or the line
    // numbers and the callout drift away from the drawing.
    board->transform()->SetPosition({0.0f, BOARD_Y, 0.0f});
    board->transform()->SetLocalScale(glm::vec3(BOARD_SCALE, BOARD_SCALE, 1.0f));
    // The grid, faint at half units and firmer at whole ones.
    for (double x = LevelDraft::MIN_X; x <= LevelDraft::MAX_X + 1e-9; x += LevelDraft::STEP) {
        // Compared with a tolerance because x is built up by repeated addition and may miss a
        // whole number by a rounding error. The loop's end has the same allowance, so the last
        // grid line is not lost.
        const bool whole = std::abs(x - std::round(x)) < 1e-9;
        MakeLine(board, "Grid", {{x, LevelDraft::MIN_Y}, {x, LevelDraft::MAX_Y}}, 0.02f, whole ? 0.022f : 0.012f,
                 whole ? GRID_WHOLE : GRID);
    }
    for (double y = LevelDraft::MIN_Y; y <= LevelDraft::MAX_Y + 1e-9; y += LevelDraft::STEP) {
        const bool whole = std::abs(y - std::round(y)) < 1e-9;
        MakeLine(board, "Grid", {{LevelDraft::MIN_X, y}, {LevelDraft::MAX_X, y}}, 0.02f, whole ? 0.022f : 0.012f,
                 whole ? GRID_WHOLE : GRID);
    }
    // Holds what changes with the draft. DrawBoard empties it on each redraw, while the grid, a
    // direct child of the board, stays.
    boardDynamic = e.CreateGameObject("Drawing", board->transform());
    labels = Stretched(root, "Line Numbers");

    // The editor's rows keep their places against the board, which the camera fit keeps at the
    // middle of the screen: they sit in the reference rectangle about the middle, not at the edges.
    GameObject* column = Element(root, "Column", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1080, 1920});
    // The top: back, title, what to do next, the tools.
    MakeButton(root, "Back", {0, 1}, {0, 1}, {40, -40}, {140, 140}, QUIET_INK, "", 0, INK, [this] { Back(); }, this)
        ->GetComponent<Image>()
        ->sprite = Sprite{e.resources().Load<Texture2D>("Icons/Close")};
    Label(Element(column, "Title", {0.5f, 1}, {0.5f, 1}, {0, -50}, {640, 110}), "MAKE A LEVEL", 66, INK);
    hintText = Label(Element(column, "Step", {0.5f, 1}, {0.5f, 1}, {0, -160}, {1000, 60}), "", 38, QUIET_INK);
    MakeButton(column, "Undo", {0.5f, 1}, {0.5f, 1}, {-330, -240}, {280, 96}, CHIP, "UNDO", 42, INK, [this] { Undo(); }, this);
    closeButton = MakeButton(column, "Close Sheet", {0.5f, 1}, {0.5f, 1}, {0, -240}, {340, 96}, ACCENT, "CLOSE SHEET", 42,
                             WHITE, [this] { Close(); }, this);
    MakeButton(column, "Clear", {0.5f, 1}, {0.5f, 1}, {330, -240}, {280, 96}, CHIP, "NEW", 42, INK, [this] { Clear(); }, this);

    // The verdict.
    GameObject* card = Element(column, "Result", {0.5f, 1}, {0.5f, 1}, {0, -1195}, {1000, 124});
    statusBar = card->AddComponent<Image>();
    statusBar->color = CARD;
    statusText = Label(Element(card, "Status", {0, 1}, {0, 1}, {30, -8}, {940, 60}), "", 46, INK, TextAnchor::MiddleLeft);
    detailText = Label(Element(card, "Counts", {0, 0}, {0, 0}, {30, 8}, {940, 52}), "", 36, INK, TextAnchor::MiddleLeft);

    // The lines' lists on the left, the folded preview on the right.
    listsPanel = Element(column, "Lines", {0.5f, 1}, {0, 1}, {-500, -1340}, {700, 230});
    GameObject* previewFrame = Element(column, "Preview", {0.5f, 1}, {1, 1}, {500, -1340}, {260, 300});
    previewFrame->AddComponent<Image>()->color = CARD;
    Label(Element(previewFrame, "Caption", {0.5f, 0}, {0.5f, 0}, {0, 4}, {260, 40}), "FOLDED", 30, QUIET_INK);
    GameObject* preview = Element(previewFrame, "Picture", {0.5f, 1}, {0.5f, 1}, {0, -6}, {248, 248});
    previewImage = preview->AddComponent<Image>();
    // Kept out of hit testing because it only shows something and has no press of its own.
    previewImage->raycastTarget = false;

    // The picture.
    GameObject* pictureRow = Element(column, "Picture Row", {0.5f, 1}, {0, 1}, {-500, -1590}, {700, 120});
    MakeButton(pictureRow, "Previous Picture", {0, 0.5f}, {0, 0.5f}, {0, 0}, {90, 110}, CHIP, "<", 56, INK,
               [this] { NextPicture(-1); }, this);
    GameObject* thumb = Element(pictureRow, "Thumbnail", {0, 0.5f}, {0, 0.5f}, {100, 0}, {110, 110});
    pictureImage = thumb->AddComponent<Image>();
    pictureImage->raycastTarget = false;
    MakeButton(pictureRow, "Next Picture", {0, 0.5f}, {0, 0.5f}, {220, 0}, {90, 110}, CHIP, ">", 56, INK,
               [this] { NextPicture(1); }, this);
    pictureText = Label(Element(pictureRow, "Picture Name", {0, 0.5f}, {0, 0.5f}, {330, 0}, {380, 110}), "", 36, INK,
                        TextAnchor::MiddleLeft);

    // What to do with it.
    // Pale until the level can be won; a press then says why it waits.
    actions = {
        MakeButton(column, "Play", {0.5f, 0}, {0.5f, 0}, {-340, 50}, {310, 130}, GOOD, "PLAY", 54, WHITE, [this] { Play(); }, this)
            ->GetComponent<Image>(),
        MakeButton(column, "Share", {0.5f, 0}, {0.5f, 0}, {0, 50}, {310, 130}, ACCENT, "SHARE", 54, WHITE, [this] { Share(); }, this)
            ->GetComponent<Image>(),
        MakeButton(column, "Save", {0.5f, 0}, {0.5f, 0}, {340, 50}, {310, 130}, LINE, "SAVE", 54, WHITE, [this] { Save(); }, this)
            ->GetComponent<Image>()};

    // A problem's message, over what caused it.
    callout = Element(root, "Problem", {0.5f, 0.5f}, {0.5f, 0}, {0, 0}, {640, 120});
    Image* calloutPlate = callout->AddComponent<Image>();
    calloutPlate->color = BAD_PALE;
    // Lets taps through to the grid, since the box can lie over points the player needs to correct
    // the problem.
    calloutPlate->raycastTarget = false;
    calloutText = Label(Stretched(callout, "Problem Text"), "", 34, BAD);
    SetActive(callout, false);
}

// Turns a level point into a canvas position measured from the centre, through the board's scale
// and height and then the canvas units in one world unit. It suits elements anchored at the middle
// of the canvas, as the line numbers and the callout are.
glm::vec2 EditorPanel::CanvasPoint(glm::dvec2 p) const
{
    return {static_cast<float>(p.x) * BOARD_SCALE * UNITS_PER_WORLD,
            (static_cast<float>(p.y) * BOARD_SCALE + BOARD_Y) * UNITS_PER_WORLD};
}

// Gives -1 when the draft's picture is not one the row offers. NextPicture must handle that case.
int EditorPanel::PictureIndex() const
{
    const std::string& picture = Draft().picture;
    for (int i = 0; i < PictureCount(); ++i)
        if (picture == PicturePath(i))
            return i;
    return -1;
}

void EditorPanel::Refresh()
{
    // Covers calls made before the interface exists or when there was no canvas to build it on.
    if (!statusText)
        return;
    const LevelDraft& draft = Draft();
    DrawBoard();
    FillLists();

    // The button shows while the sheet is open and has at least three corners, the fewest that
    // enclose an area.
    SetActive(closeButton, !draft.closed && draft.outline.size() >= 3);
    if (hintText)
        hintText->text = !draft.closed ? (draft.outline.size() < 3 ? "TAP THE SHEET'S CORNERS ON THE GRID"
                                                                     : "TAP THE FIRST CORNER TO CLOSE THE SHEET")
                         : draft.lineStart ? "TAP WHERE THE LINE GOES ON"
                         : draft.lines.empty() ? "TAP TWO POINTS FOR A FOLD LINE"
                                               : "TAP TWO POINTS FOR ANOTHER LINE, OR A NUMBER";

    statusText->text = StatusText();
    detailText->text = DetailText();
    // Three states: the plain card while checking or with nothing to build yet, pale green for a
    // winnable level, pale red for a built or refused one that cannot be won.
    statusBar->color = dirty || !result.ready ? CARD : result.solvable ? glm::vec4(0.88f, 0.95f, 0.9f, 1.0f) : BAD_PALE;
    statusText->color = dirty || !result.ready ? INK : result.solvable ? glm::vec4(0.2f, 0.5f, 0.33f, 1.0f) : BAD;

    // Only the alpha changes. The buttons stay pressable, so a press can run a waiting build and
    // explain a refusal.
    for (Image* action : actions)
        if (action)
            action->color.a = !dirty && result.solvable ? 1.0f : 0.45f;

    // The picture row.
    if (pictureImage && thumbnailOf != draft.picture) {
        // A pattern is drawn for its swatch; a shipped picture has the album's small copy.
        thumbnailOf = draft.picture;
        // Made again only when the picture differs from the one last shown, which spares a drawing
        // or a load on each refresh. It stays null when no image is found, and the frame then
        // shows in the plain chip colour.
        std::shared_ptr<Texture2D> thumb;
        levels::PicturePattern pattern;
        std::string ignored;
        const std::string shipped = "Pictures/Level";
        if (levels::ParsePattern(draft.picture, pattern, ignored))
            thumb = levels::DrawPattern(pattern, {110, 110});
        else if (draft.picture.rfind(shipped, 0) == 0)
            thumb = engine()->resources().Load<Texture2D>("Album/Level" + draft.picture.substr(shipped.size()));
        pictureImage->sprite = Sprite{thumb};
        pictureImage->color = thumb ? WHITE : CHIP;
    }
    // Looks at the first problem alone, as the board and the lists do, so one thing is marked at a
    // time.
    const bool pictureWrong = !dirty && !result.problems.empty() && result.problems.front().picture;
    if (pictureText) {
        pictureText->text = PictureName(draft.picture) +
                            (pictureWrong ? "\nWRONG SHAPE" : !dirty && result.built ? "\nFITS" : "");
        pictureText->color = pictureWrong ? BAD : INK;
    }
    if (previewImage) {
        previewImage->sprite = Sprite{dirty ? nullptr : result.preview};
        previewImage->color = !dirty && result.preview ? WHITE : glm::vec4(0.0f);
    }

    // The first problem, over what it is about.
    // On the board a message box sits by the line or corner; the picture and the lists are marked
    // in their own rows, right under the verdict that says what is wrong.
    const std::string place = ProblemPlace();
    // ProblemPlace has already checked the ranges, so the indexing below relies on its answer.
    const bool onBoard = place == "line" || place == "corner" || place == "outline";
    SetActive(callout, onBoard);
    if (onBoard) {
        const Problem& problem = result.problems.front();
        int rows = 1;
        calloutText->text = Wrapped(problem.text, 30, rows);
        // Grows with the wrapped text: three rows give 40 * 3 + 36 = 156 units. The pivot is at
        // the bottom edge, so the box grows upward, away from what it points at.
        callout->GetComponent<RectTransform>()->sizeDelta = {600.0f, 40.0f * rows + 36.0f};
        glm::vec2 at{0.0f};
        if (place == "line") {
            const LevelDraft::Line& l = draft.lines[static_cast<std::size_t>(problem.line)];
            const auto [from, to] = VisibleStretch(draft.outline, l.A, l.B, 0.1);
            at = CanvasPoint((from + to) * 0.5) + glm::vec2(0, 40);
        } else if (place == "corner") {
            // The remainder wraps an index past the last corner: on a sheet of four, corner 4
            // means corner 0 again.
            at = CanvasPoint(draft.outline[static_cast<std::size_t>(problem.corners.front()) % draft.outline.size()]) +
                 glm::vec2(0, 40);
        } else {
            glm::dvec2 top = draft.outline.empty() ? glm::dvec2(0, LevelDraft::MAX_Y) : draft.outline.front();
            // Finds the highest corner, so the box sits above the whole sheet and is centred
            // across the board.
            for (const glm::dvec2& p : draft.outline)
                top = p.y > top.y ? p : top;
            at = CanvasPoint({0.0, top.y}) + glm::vec2(0, 30);
        }
        // The box is 600 wide, so a centre held within 220 of the middle keeps its edges within
        // 520, inside the 540 that half the reference width gives.
        at.x = std::clamp(at.x, -220.0f, 220.0f);
        at.y = std::clamp(at.y, -700.0f, 640.0f);
        callout->GetComponent<RectTransform>()->anchoredPosition = at;
    }
}

void EditorPanel::DrawBoard()
{
    if (!boardDynamic)
        return;
    // Everything is rebuilt from the draft each time, so no object has to be matched to a line or
    // corner that was since removed or renumbered.
    DestroyChildren(boardDynamic);
    DestroyChildren(labels);
    const LevelDraft& draft = Draft();
    // Null while a build is due, since the old problem's line and corner indexes may no longer fit
    // the changed draft. It points into the result and is good for this call only.
    const Problem* problem = !dirty && !result.problems.empty() ? &result.problems.front() : nullptr;

    // The sheet, as paper, once closed.
    if (draft.closed && draft.outline.size() >= 3) {
        PointList points;
        for (const glm::dvec2& p : draft.outline)
            points.push_back(Vector2D::New(p.x, p.y));
        GameObject* sheet = engine()->CreateGameObject("Sheet", boardDynamic->transform());
        sheet->transform()->SetLocalPosition({0.0f, 0.0f, 0.01f});
        const MeshData data = MeshCreator::GenerateMesh(*Polygon2D::New(points), glm::mat4(1.0f));
        auto mesh = std::make_shared<Mesh>();
        mesh->name = "Sheet";
        mesh->SetData(data);
        sheet->AddComponent<MeshFilter>()->mesh = mesh;
        MeshRenderer* renderer = sheet->AddComponent<MeshRenderer>();
        std::shared_ptr<Material> paper = engine()->resources().Load<Material>("Materials/Paper");
        // Copied because the loaded material may be shared, and setting the colour on it would
        // then tint its other users. Without the asset a default material stands in.
        renderer->material = paper ? paper->Copy() : std::make_shared<Material>();
        renderer->material->SetColor("_Color", WHITE);
        renderer->castShadows = false;
    }
    // Its outline and corners.
    const bool outlineWrong = problem && (problem->outline || !problem->corners.empty());
    // A copy, so that repeating the first corner to close the drawn loop does not add a corner to
    // the draft.
    std::vector<glm::dvec2> path = draft.outline;
    if (draft.closed && !path.empty())
        path.push_back(path.front());
    if (path.size() >= 2)
        MakeLine(boardDynamic, "Outline", path, -0.01f, 0.05f, outlineWrong ? BAD : INK);
    for (std::size_t i = 0; i < draft.outline.size(); ++i) {
        const glm::dvec2 p = draft.outline[i];
        const bool wrong = problem && std::find(problem->corners.begin(), problem->corners.end(), static_cast<int>(i)) !=
                                          problem->corners.end();
        const bool first = i == 0 && !draft.closed;
        // A corner mark is a line as wide as it is long, which makes a square: side 0.22 for a
        // wrong or first corner, 0.14 for the others. The first is enlarged only while the sheet
        // is open, when tapping it closes the sheet.
        const double r = wrong || first ? 0.11 : 0.07;
        MakeLine(boardDynamic, "Corner", {{p.x - r, p.y}, {p.x + r, p.y}}, -0.02f, static_cast<float>(2 * r),
                 wrong ? BAD : first ? ACCENT : INK);
    }
    // The lines, each numbered at its far end, the chosen one in the accent colour with a tick
    // on the side that folds.
    for (std::size_t i = 0; i < draft.lines.size(); ++i) {
        const LevelDraft::Line& l = draft.lines[i];
        const bool chosen = static_cast<int>(i) == draft.selected;
        const bool wrong = problem && problem->line == static_cast<int>(i);
        // Being wrong outranks being chosen, so a faulty line stays red when selected.
        const glm::vec4 colour = wrong ? BAD : chosen ? ACCENT : LINE;
        const auto [from, to] = VisibleStretch(draft.outline, l.A, l.B, 0.25);
        MakeLine(boardDynamic, "Line " + std::to_string(i + 1), {from, to}, -0.015f, chosen ? 0.06f : 0.045f, colour, true);
        if (chosen) {
            // An arrow from the side that turns over the line to where it lands.
            const glm::dvec2 d = glm::normalize(l.B - l.A), left(-d.y, d.x), mid = (from + to) * 0.5;
            // Half an ellipse about the middle of the line: at t = 0 it is 0.42 to the left of
            // A→B, halfway it is 0.22 along the line, and at the end 0.42 to the right. For a line
            // running straight up, the arrow goes from left to right. A and B must differ, or
            // normalize has no direction to give.
            std::vector<glm::dvec2> arc;
            constexpr int STEPS = 12;
            for (int k = 0; k <= STEPS; ++k) {
                const double t = 3.14159265358979 * k / STEPS;
                arc.push_back(mid + left * (0.42 * std::cos(t)) + d * (0.22 * std::sin(t)));
            }
            MakeLine(boardDynamic, "Folding Side", arc, -0.016f, 0.04f, colour);
            // The head's direction comes from the point two samples before the tip. Each arm goes
            // 0.14 back and 0.112 sideways.
            const glm::dvec2 tip = arc.back(), back = glm::normalize(arc[STEPS - 2] - tip);
            const glm::dvec2 side(-back.y, back.x);
            MakeLine(boardDynamic, "Folding Side Tip", {tip + (back + side * 0.8) * 0.14, tip, tip + (back - side * 0.8) * 0.14},
                     -0.016f, 0.04f, colour);
        }
        // The wider margin, 0.5 against the 0.25 used for drawing, puts the number beyond the
        // drawn end where the line runs that far. If B comes sooner, both stop at B.
        const glm::vec2 at = CanvasPoint(VisibleStretch(draft.outline, l.A, l.B, 0.5).second);
        // Not a button: it may lie over grid points the player taps.
        GameObject* number = Element(labels, "Line Number " + std::to_string(i + 1), {0.5f, 0.5f}, {0.5f, 0.5f}, at, {64, 64});
        Image* plate = number->AddComponent<Image>();
        plate->color = colour;
        plate->raycastTarget = false;
        Label(Stretched(number, "Number"), std::to_string(i + 1), 38, WHITE);
    }
    if (draft.lineStart) {
        const glm::dvec2 p = *draft.lineStart;
        MakeLine(boardDynamic, "Line Start", {{p.x - 0.12, p.y}, {p.x + 0.12, p.y}}, -0.02f, 0.24f, ACCENT);
    }
}

void EditorPanel::FillLists()
{
    if (!listsPanel)
        return;
    DestroyChildren(listsPanel);
    const LevelDraft& draft = Draft();
    const int n = static_cast<int>(draft.lines.size());
    // Checked after the old rows are destroyed, so deleting the last line leaves the panel empty.
    if (n == 0)
        return;
    const bool listsWrong = !dirty && !result.problems.empty() && result.problems.front().lists;
    auto row = [&](const std::string& caption, float y) {
        Label(Element(listsPanel, caption, {0, 1}, {0, 1}, {0, y}, {230, 66}), caption, 34,
              listsWrong ? BAD : QUIET_INK, TextAnchor::MiddleLeft);
    };
    const float CHIP_STEP = 66.0f, FIRST = 232.0f;
    row("LINES", 0);
    for (int i = 0; i < n; ++i)
        MakeButton(listsPanel, "Choose Line " + std::to_string(i + 1), {0, 1}, {0, 1}, {FIRST + CHIP_STEP * i, -2},
                   {58, 62}, i == draft.selected ? ACCENT : CHIP, std::to_string(i + 1), 36, i == draft.selected ? WHITE : INK,
                   [this, i] { SelectLine(i); }, this);
    // With no valid choice there is no line whose lists could be shown, so a hint takes their
    // place.
    if (draft.selected < 0 || draft.selected >= n) {
        Label(Element(listsPanel, "Choose", {0, 1}, {0, 1}, {0, -80}, {700, 120}),
              "TAP A NUMBER: WHAT THE LINE\nWAITS FOR, WHAT IT WINS AFTER", 32, QUIET_INK, TextAnchor::UpperLeft);
        return;
    }
    const LevelDraft::Line& line = draft.lines[static_cast<std::size_t>(draft.selected)];
    auto chips = [&](const std::string& caption, float y, const std::vector<int>& on, bool show) {
        row(caption, y);
        for (int i = 0, k = 0; i < n; ++i) {
            if (i == draft.selected)
                continue;
            const bool set = std::find(on.begin(), on.end(), i) != on.end();
            MakeButton(listsPanel, caption + " " + std::to_string(i + 1), {0, 1}, {0, 1}, {FIRST + CHIP_STEP * k++, y - 2},
                       {58, 62}, set ? LINE : CHIP, std::to_string(i + 1), 36, set ? WHITE : INK,
                       [this, i, show] { show ? ToggleShow(i) : ToggleWin(i); }, this);
        }
    };
    // Both lists hold line indexes counted from 0, while the chips show them from 1.
    chips("WAITS FOR", -82, line.show, true);
    chips("WINS AFTER", -164, line.win, false);
    // Turning and removing sit beside the line numbers, past the last chip.
    const float right = FIRST + CHIP_STEP * n + 8;
    // These two act on whatever line is selected when they are pressed, unlike the number chips,
    // which carry their own index.
    MakeButton(listsPanel, "Flip", {0, 1}, {0, 1}, {right, -2}, {110, 62}, CHIP, "FLIP", 30, INK, [this] { FlipLine(); }, this);
    MakeButton(listsPanel, "Delete", {0, 1}, {0, 1}, {right + 118, -2}, {110, 62}, CHIP, "DELETE", 30, BAD,
               [this] { RemoveLine(); }, this);
}

// ---- what the player does -----------------------------------------------------------------------

void EditorPanel::OnPointerDown(const PointerEventData& data)
{
    Camera* cam = camera.Get();
    if (!cam || !board)
        return;
    const Ray ray = cam->ScreenPointToRay(data.position);
    float enter = 0.0f;
    // The board lies in the plane z = 0, so the tap's ray is cut with that plane. A ray that
    // misses it is dropped.
    if (!Plane({0, 0, -1}, {0, 0, 0}).Raycast(ray, enter))
        return;
    // Undoes the board's position and scale, which gives the level coordinates the draft uses.
    const glm::vec3 local = board->transform()->InverseTransformPoint(ray.GetPoint(enter));
    TapBoard({local.x, local.y});
}

void EditorPanel::TapBoard(glm::vec2 levelPoint)
{
    LevelDraft& draft = Draft();
    // A tap that snaps to no grid point is ignored without a message.
    const std::optional<glm::dvec2> p = LevelDraft::Snap(glm::dvec2(levelPoint));
    if (!p)
        return;
    // Tests for a pending start, so at the limit a first point is still accepted and the second is
    // refused. Dropping the start lets the next tap begin afresh.
    if (draft.closed && draft.lineStart && draft.lines.size() >= static_cast<std::size_t>(MAX_LINES)) {
        draft.lineStart.reset();
        ShowMessage("A level holds at most " + std::to_string(MAX_LINES) + " lines here.");
        return;
    }
    // Read before Tap, which may change the pending start. The refusal message depends on what the
    // tap was meant to do.
    const bool ending = draft.closed && draft.lineStart.has_value();
    if (draft.Tap(*p)) {
        Changed();
        return;
    }
    ShowMessage(!draft.closed ? "That corner is already on the sheet."
                : ending      ? "A fold line must cross the sheet."
                              : "");
}

void EditorPanel::ShowMessage(const std::string& text)
{
    // Stored as well as shown, because Refresh writes the detail text again from DetailText, which
    // puts a stored message first. An empty text clears the stored one and leaves the label until
    // the next refresh.
    message = text;
    if (detailText && !text.empty())
        detailText->text = text;
}

void EditorPanel::Undo()
{
    // The draft reports whether anything changed. With nothing to undo, the current result still
    // holds and no build is started.
    if (Draft().Undo())
        Changed();
}

void EditorPanel::Close()
{
    if (Draft().Close())
        Changed();
}

void EditorPanel::Clear()
{
    Draft().Clear();
    Changed();
}

void EditorPanel::SelectLine(int line)
{
    LevelDraft& draft = Draft();
    // Tapping the chosen number again clears the choice. Selection is no part of the level, so
    // this redraws without calling Changed and the verdict stays valid.
    draft.selected = draft.selected == line ? -1 : line;
    DrawBoard();
    FillLists();
}

void EditorPanel::ToggleShow(int other)
{
    if (Draft().ToggleShow(Draft().selected, other))
        Changed();
}

void EditorPanel::ToggleWin(int other)
{
    if (Draft().ToggleWin(Draft().selected, other))
        Changed();
}

void EditorPanel::FlipLine()
{
    if (Draft().Flip(Draft().selected))
        Changed();
}

void EditorPanel::RemoveLine()
{
    if (Draft().Remove(Draft().selected))
        Changed();
}

void EditorPanel::NextPicture(int step)
{
    const int count = PictureCount();
    const int index = PictureIndex();
    // C++ gives a negative remainder for a negative number, so the count is added and the
    // remainder taken again. With 34 pictures, stepping back from index 0 gives -1, then 33, the
    // last one. A picture not in the list goes to index 0 in either direction.
    Draft().SetPicture(PicturePath(((index < 0 ? 0 : index + step) % count + count) % count));
    Changed();
}

void EditorPanel::Back() { SceneManager::LoadScene(GAME_SCENE); }

// Makes the code from the source text that was built, not from the draft, so it matches what the
// solver checked. It is empty while a change waits or when the compiler made no template.
std::string EditorPanel::Code() const
{
    if (dirty || !result.built)
        return "";
    return levels::LevelCodeOf(result.source);
}

bool EditorPanel::Play()
{
    if (dirty)
        BuildNow();
    if (!result.solvable) {
        ShowMessage("Make it solvable first: it must have a winning order.");
        return false;
    }
    // The game plays it as it plays a level from a link: nothing the player keeps moves.
    SharedLevel::Offer(Code());
    // The level is offered before this point because loading the game scene comes next, and the
    // offer has to be waiting by then.
    Log::Info("Editor: playing the level");
    SceneManager::LoadScene(GAME_SCENE);
    return true;
}

// Returns true once the code has been handed over, to the sink or to the log. The sink's return
// value is the text shown to the player.
bool EditorPanel::Share()
{
    if (dirty)
        BuildNow();
    if (!result.solvable) {
        ShowMessage("Make it solvable first, then share it.");
        return false;
    }
    const std::string code = Code();
    if (InstalledShareSink()) {
        ShowMessage(InstalledShareSink()(code));
    } else {
        Log::Info("Level code: " + code);
        ShowMessage("The level's code is in the log.");
    }
    return true;
}

bool EditorPanel::Save()
{
    if (dirty)
        BuildNow();
    if (!result.solvable) {
        ShowMessage("Make it solvable first, then save it.");
        return false;
    }
    std::string error;
    // Adding can fail even for a winnable level. The reason comes back in `error` and is shown in
    // place of the success message.
    if (!MadeHereLevels::Add(Code(), error)) {
        ShowMessage(error);
        return false;
    }
    ShowMessage("Saved: it is on the album's MADE HERE page.");
    return true;
}

// ---- what is shown ----------------------------------------------------------------------------------

std::string EditorPanel::StatusText() const
{
    // The drawing steps come before the dirty test, so a player with an unfinished sheet sees what
    // to do and not "CHECKING..." after each tap.
    const LevelDraft& draft = Draft();
    if (!draft.closed)
        return "DRAW THE SHEET";
    if (draft.lines.empty())
        return "ADD FOLD LINES";
    if (dirty)
        return "CHECKING...";
    return result.solvable ? "SOLVABLE" : "NOT SOLVABLE YET";
}

std::string EditorPanel::DetailText() const
{
    // First match wins: a message from the last action, nothing while checking, the reason there
    // was nothing to build, the compiler's complaint, and last the solver's counts.
    if (!message.empty())
        return message;
    if (dirty)
        return "";
    if (!result.ready)
        return result.problems.empty() ? "" : result.problems.front().text;
    if (!result.built)
        return result.problems.empty() ? "The compiler refused it." : result.problems.front().text;
    const levels::SolveCounts& c = result.counts;
    std::string s = std::to_string(c.winning) + (c.winning == 1 ? " winning order, " : " winning orders, ") +
                    std::to_string(c.failing) + (c.failing == 1 ? " failing" : " failing");
    // Zero means no winning order was found, so there is no least number to give.
    if (c.leastTapsToWin > 0)
        s += ", least taps " + std::to_string(c.leastTapsToWin);
    // Marks the counts as lower bounds when the solver's search was partial, as in "3 winning
    // orders, 5 failing, least taps 2 (at least)".
    if (c.partial)
        s += " (at least)";
    // A solver problem replaces the counts, since it tells the player what to change.
    if (!result.problems.empty())
        s = result.problems.front().text;
    return s;
}

std::string EditorPanel::ProblemText() const { return !dirty && !result.problems.empty() ? result.problems.front().text : ""; }

// Names the one place to mark for the first problem, the most exact first: a problem with both a
// line and the outline counts as "line". An index outside the draft's lines is passed over, which
// Refresh needs before it indexes them. An empty string means there is nothing to point at, and
// the detail text alone carries the problem.
std::string EditorPanel::ProblemPlace() const
{
    if (dirty || result.problems.empty() || !result.ready)
        return "";
    const Problem& p = result.problems.front();
    const LevelDraft& draft = Draft();
    if (p.line >= 0 && p.line < static_cast<int>(draft.lines.size()))
        return "line";
    if (!p.corners.empty() && !draft.outline.empty())
        return "corner";
    if (p.outline)
        return "outline";
    if (p.picture)
        return "picture";
    if (p.lists)
        return "lists";
    return "";
}

} // namespace crease::editor
