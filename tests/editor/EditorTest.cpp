// The editor scene as a player uses it: the sheet and lines tapped on the board, what the compiler
// and the solver make of it, problems marked where they lie, and Play through the shared-level path.
#include "editor/DraftBuild.h"
#include "editor/EditorPanel.h"

#include "core/LevelCode.h"
#include "core/Log.h"
#include "engine/AudioBackend.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/FrameSystems.h"
#include "engine/GameObject.h"
#include "engine/Haptics.h"
#include "engine/KeyValueStore.h"
#include "engine/LineRenderer.h"
#include "engine/MemoryKeyValueStore.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "engine/Texture2D.h"
#include "engine/Transform.h"
#include "engine/UIEvents.h"
#include "infra/DataManager.h"
#include "infra/EventDispatcher.h"
#include "level/GameTypes.h"
#include "level/SharedLevel.h"
#include "authoring/TemplateBuilder.h"
#include "progress/MadeHereLevels.h"
#include "progress/PlayerPrefsManager.h"
#include "services/TelemetryManager.h"
#include "TestFiles.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace crease::editor {
namespace {

namespace fs = std::filesystem;
// Both BuildDraft and the engine's resources are given this root, so the editor's build and the
// game read the same sources, templates and pictures.
const fs::path ASSETS = fs::path(CREASE_SOURCE_DIR) / "assets";

using test_files::ReadFile;

// Every shipped level, taken into the editor and built there, gives the template the build's
// `crease-levels compile` wrote: the draft keeps all of a source and the editor builds with the
// compiler itself.
TEST(EditorBuild, EveryShippedSourceBuildsToTheTemplateTheCompilerWrote)
{
    // Counts the levels compared, because a loop over an empty folder would otherwise pass without
    // checking anything.
    int count = 0;
    for (const auto& entry : fs::directory_iterator(ASSETS / "LevelSources")) {
        const std::string name = entry.path().stem().string();
        const std::string file = "LevelSources/" + name + ".json";
        levels::LevelSource source;
        std::string error;
        ASSERT_TRUE(levels::ParseLevelSourceText(ReadFile(entry.path()), file, source, error)) << error;
        // The solver's count is not what is compared here (each level's ctest plays it every way).
        const DraftResult built = BuildDraft(ASSETS, LevelDraft::FromSource(source), 0, file);
        // Asks for built and not for solvable, as a budget of 0 plays no order that could show a
        // win. The first problem is read only when there is one, since front() on an empty list is
        // undefined.
        ASSERT_TRUE(built.built) << name << ": " << (built.problems.empty() ? "" : built.problems.front().text);
        // Both sides are compared as parsed JSON, so indentation and the order of keys make no
        // difference, while any changed value does.
        EXPECT_EQ(built.document, nlohmann::json::parse(ReadFile(ASSETS / "Levels" / (name + ".json")))) << name;
        ++count;
    }
    EXPECT_GE(count, 30);
}

// The editor keeps the first winning copy folded for its preview while the solver plays on: the
// counts must be those of the solver on the shipped template, which keeps nothing.
TEST(EditorBuild, KeepingThePreviewCopyChangesNoCount)
{
    const std::string name = "Level10"; // 24 orders, 4 of them winning
    const std::string file = "LevelSources/" + name + ".json";
    levels::LevelSource source;
    std::string error;
    ASSERT_TRUE(levels::ParseLevelSourceText(ReadFile(ASSETS / file), file, source, error)) << error;
    // The budget lies far above the 24 orders of this level, so the check runs to its end and its
    // counts can be compared with a full solve.
    const DraftResult editor = BuildDraft(ASSETS, LevelDraft::FromSource(source), 200000, file);
    ASSERT_NE(editor.preview, nullptr);

    levels::SolveCounts shipped;
    {
        // The solver plays the real game code, so this block gives it surroundings of its own: a
        // capture that takes the log lines, a key-value store in memory, and an engine that lives
        // only until the closing brace.
        LogCapture quiet;
        auto store = KeyValueStore::SetCurrent(std::make_shared<MemoryKeyValueStore>());
        Engine engine;
        engine.MakeCurrent();
        FrameSystems::Of(engine);
        // The root must be set before LoadTemplate is called, because the template's path is
        // relative to it.
        engine.resources().SetRoot(ASSETS);
        engine.NewScene("Solve");
        ASSERT_TRUE(levels::SolveTemplate(engine, engine.resources().LoadTemplate("Levels/" + name), file, shipped, error))
            << error;
        // Puts back the store that SetCurrent handed over above, so later tests do not go on
        // writing into this one.
        KeyValueStore::SetCurrent(store);
    }
    EXPECT_EQ(editor.counts.orders, shipped.orders);
    EXPECT_EQ(editor.counts.winning, shipped.winning);
    EXPECT_EQ(editor.counts.failing, shipped.failing);
    EXPECT_EQ(editor.counts.blocked, shipped.blocked);
    EXPECT_EQ(editor.counts.leastTapsToWin, shipped.leastTapsToWin);
    // Compares which orders win and not just how many, so two different sets of four would not
    // pass as equal.
    EXPECT_EQ(editor.counts.winningOrders, shipped.winningOrders);
    // A fixed number as well, because the comparisons above would also hold if both sides were
    // wrong in the same way.
    EXPECT_EQ(editor.counts.winning, 4);
    EXPECT_TRUE(editor.solvable);
}

// A check cut short by its budget does not claim what only every order could show.
TEST(EditorBuild, ACheckCutShortClaimsOnlyWhatItSaw)
{
    const std::string file = "LevelSources/Level10.json";
    levels::LevelSource source;
    std::string error;
    ASSERT_TRUE(levels::ParseLevelSourceText(ReadFile(ASSETS / file), file, source, error)) << error;
    const LevelDraft draft = LevelDraft::FromSource(source);
    // Budget 0 plays nothing and budget 1 plays a single order out of 24. Both must come back
    // marked partial, with orders equal to the budget.
    for (long long budget : {0, 1}) {
        const DraftResult r = BuildDraft(ASSETS, draft, budget, file);
        EXPECT_TRUE(r.counts.partial) << budget;
        EXPECT_EQ(r.counts.orders, budget) << "one order is played before the budget is looked at again";
        // That a line can never be picked is only known after all orders were played, so a partial
        // check must not say it about any line.
        for (const Problem& p : r.problems)
            EXPECT_EQ(p.text.find("never be picked"), std::string::npos) << budget << ": " << p.text;
        EXPECT_EQ(r.solvable, r.counts.winning > 0) << budget;
        // Whether the single order wins is left open here. Without a win, the last problem has to
        // tell the player that the check stopped early, so that a missing win does not read as
        // proof that there is none.
        if (r.counts.winning == 0) {
            ASSERT_FALSE(r.problems.empty());
            EXPECT_EQ(r.problems.back().text, "The check stopped before it found a win: give the lines more to wait for.");
        }
    }
}

TEST(EditorBuild, CompilerSentencesBecomePlainWordsWithWhatTheyPointAt)
{
    struct Case {
        std::string sentence, text;
        // Index of the fold line to mark, or -1 when the sentence is about something else.
        int line;
        // Outline points to mark, counted from 0. "between points 0-1 and 2-3" names two edges and
        // so gives all four of their ends, {0, 1, 2, 3}.
        std::vector<int> corners;
        bool outline, picture, lists;
    } cases[] = {
        {"foldLines[1] crosses no paper once 0 is folded", "Line 2 crosses no paper once line 1 is folded.", 1, {}, false, false, false},
        {"foldLines[0].A lies inside the sheet", "Line 1's end lies inside the sheet.", 0, {}, false, false, false},
        {"foldLines[2] turns no paper once 0, 1 are folded: nothing lies wholly on its left (the side left of A to B)",
         "Line 3 turns no paper once lines 1, 2 are folded: nothing lies wholly on its left (left of its first tap to its second).",
         2, {}, false, false, false},
        {"no order of the lines wins: in the order 0, 1, foldLines[1] crosses no paper once 0 is folded",
         "No order of the lines wins: in the order 1, 2, line 2 crosses no paper once line 1 is folded.", 1, {}, false, false, true},
        {"foldLines[3] can never be picked by a tap: a tap on it picks line 0",
         "Line 4 can never be picked by a tap: a tap on it picks line 1.", 3, {}, false, false, false},
        {"outline crosses itself between points 0-1 and 2-3", "The outline crosses itself.", -1, {0, 1, 2, 3}, true, false, false},
        {"outline repeats a point: points 1 and 4", "The outline meets the same corner twice.", -1, {1, 4}, true, false, false},
        {"picture is 400x400, the folded sheet wants 400x600 (width:height within 2%)",
         "This picture is 400x400, the folded sheet wants 400x600: pick a picture of that shape.", -1, {}, false, true, false},
        {"no order of the lines wins: the win and show lists of the lines wait on each other in a circle",
         "No order can win: the lines wait for each other in a circle.", -1, {}, false, false, true},
    };
    for (const Case& c : cases) {
        const Problem p = Explain(c.sentence);
        EXPECT_EQ(p.text, c.text) << c.sentence;
        EXPECT_EQ(p.line, c.line) << c.sentence;
        EXPECT_EQ(p.corners, c.corners) << c.sentence;
        EXPECT_EQ(p.outline, c.outline) << c.sentence;
        EXPECT_EQ(p.picture, c.picture) << c.sentence;
        EXPECT_EQ(p.lists, c.lists) << c.sentence;
    }
}

// The draft of the first shipped level: a 4 by 3 sheet folded once down the middle.
LevelDraft HalfFold()
{
    LevelDraft d;
    // Seven taps make the level. Four set the corners, the fifth lands on the first corner again
    // and closes the outline, and the last two, at x = 0 from bottom to top, give the fold line
    // its ends. Each tap must be accepted, or the later ones would mean something else.
    for (glm::dvec2 p : {glm::dvec2(-2, -1.5), glm::dvec2(-2, 1.5), glm::dvec2(2, 1.5), glm::dvec2(2, -1.5),
                         glm::dvec2(-2, -1.5), glm::dvec2(0, -1.5), glm::dvec2(0, 1.5)})
        EXPECT_TRUE(d.Tap(p));
    return d;
}

// A working store that also notes what is written to it, so a test can show that an action wrote
// nothing, or wrote one key only.
struct CountingStore : MemoryKeyValueStore {
    int writes = 0;
    std::set<std::string> keys;

protected:
    void Store(std::string_view key, const StoredValue& value) override
    {
        ++writes;
        keys.emplace(key);
        // Hands the value on to the base class, so that settings written through this store can be
        // read back as usual.
        MemoryKeyValueStore::Store(key, value);
    }
};

// Counts the pulses it is asked for and does nothing else, so it needs no device.
struct CountingHaptics : Haptics {
    void Init() override {}
    void Vibrate(int) override { ++pulses; }
    int pulses = 0;
};

// Checking a level plays it dozens of times: none of it may reach the player's game.
TEST(EditorBuild, CheckingTouchesNoSavedDataLogOrVibrator)
{
    auto store = std::make_shared<CountingStore>();
    // From here on the saved settings go to the counting store. The previous one is kept, because
    // the current store is shared by the whole process.
    const auto previousStore = KeyValueStore::SetCurrent(store);
    PlayerPrefsManager::currentLevel(4);
    PlayerPrefsManager::vibration(1);
    auto haptics = std::make_shared<CountingHaptics>();
    const auto previousHaptics = Haptics::SetCurrent(haptics);
    // Taken after the two settings above were saved, so those writes are not blamed on the check.
    const int writes = store->writes;
    DraftResult result;
    {
        LogCapture log;
        result = BuildDraft(ASSETS, HalfFold());
        EXPECT_TRUE(log.Lines().empty()) << log.Texts().front();
    }
    // Comes before the silent results below, because they only mean something if the level was
    // really played through to a win.
    EXPECT_TRUE(result.solvable);
    EXPECT_EQ(store->writes, writes);
    EXPECT_EQ(PlayerPrefsManager::currentLevel(), 4);
    // The check may use a store of its own while it runs, but must leave this very object in place
    // afterwards, and must leave no engine current.
    EXPECT_EQ(&KeyValueStore::Current(), store.get());
    EXPECT_EQ(haptics->pulses, 0);
    EXPECT_EQ(Engine::Current(), nullptr);
    Haptics::SetCurrent(previousHaptics);
    KeyValueStore::SetCurrent(previousStore);
}

// Shared ground for the scene tests. The store, audio backend, event listeners, shared level and
// draft are static or process-wide, so the constructor sets them to a known state and the
// destructor clears or restores them. Otherwise one test's level or listeners would carry over
// into the next.
struct EditorScene : ::testing::Test {
    EditorScene()
    {
        previousStore = KeyValueStore::SetCurrent(store);
        previousBackend = AudioBackend::SetCurrent(std::make_shared<SilentAudioBackend>());
        EventDispatcher::Instance().ClearAllListener();
        // The types are registered here, ahead of Open, which loads a scene that uses them.
        RegisterGameTypes();
        RegisterEditorTypes();
        levels::InstallSharedLevelBuilder();
        TelemetryManager::started = false;
        // This pointer is static and outlives the engine of the test that filled it, so it is
        // dropped both before and after each test.
        DataManager::cachedInstance = nullptr;
        EditorPanel::Draft() = LevelDraft{};
        engine.resources().SetRoot(ASSETS);
        FrameSystems::Of(engine).screenSize = {1080, 1920};
    }
    ~EditorScene() override
    {
        SharedLevel::Clear();
        SharedLevel::SetBuilder(nullptr);
        EditorPanel::Draft() = LevelDraft{};
        TelemetryManager::started = false;
        DataManager::cachedInstance = nullptr;
        EventDispatcher::Instance().ClearAllListener();
        AudioBackend::SetCurrent(previousBackend);
        KeyValueStore::SetCurrent(previousStore);
    }

    // Each test starts here. Any draft left in EditorPanel::Draft() is what the opened panel works
    // on, as the draft is static and not part of the scene.
    EditorPanel& Open()
    {
        EXPECT_TRUE(engine.LoadScene(EditorPanel::SCENE)) << (log.Texts().empty() ? "" : log.Texts().front());
        Frames(2);
        EditorPanel* panel = engine.FindObjectOfType<EditorPanel>();
        EXPECT_NE(panel, nullptr);
        return *panel;
    }
    void Frames(int n)
    {
        // Time moves only by these calls, at a sixtieth of a second each, so Frames(3) is a
        // twentieth of a second and no test waits on a real clock.
        for (int i = 0; i < n; ++i)
            engine.Update(1.0f / 60.0f);
    }
    // A tap on the screen where a grid point of the board is drawn.
    void TapAt(EditorPanel& panel, glm::dvec2 p)
    {
        // Goes from a grid point through the board's transform and the camera to a screen
        // position. The panel has to undo the same steps to find the grid point, so a tap tests
        // its conversion as well as its drawing.
        const glm::vec3 world = engine.Find("Board")->transform()->TransformPoint({p.x, p.y, 0.0f});
        const glm::vec3 screen = panel.camera->WorldToScreenPoint(world);
        panel.OnPointerDown(PointerEventData{0, {screen.x, screen.y}});
    }
    // Gives null both when no object has that name and when the object has no LineRenderer, so
    // callers check the result before using it.
    LineRenderer* Drawn(const std::string& name)
    {
        GameObject* o = engine.Find(name);
        return o ? o->GetComponent<LineRenderer>() : nullptr;
    }

    std::shared_ptr<CountingStore> store = std::make_shared<CountingStore>();
    std::shared_ptr<KeyValueStore> previousStore;
    std::shared_ptr<AudioBackend> previousBackend;
    // Declared before the engine and therefore destroyed after it, so lines logged while the
    // engine shuts down still land in this capture.
    LogCapture log;
    Engine engine;
};

TEST_F(EditorScene, TapsDrawASolvableLevelAndItsCountsAndPreviewShow)
{
    EditorPanel& panel = Open();
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty()) << log.Texts(LogLevel::Error).front();
    EXPECT_EQ(panel.StatusText(), "DRAW THE SHEET");
    // Only the four corners are tapped. The outline is closed by Close() below instead of by a
    // fifth tap on the first corner, as HalfFold does it.
    for (glm::dvec2 p : {glm::dvec2(-2, -1.5), glm::dvec2(-2, 1.5), glm::dvec2(2, 1.5), glm::dvec2(2, -1.5)})
        TapAt(panel, p);
    EXPECT_EQ(EditorPanel::Draft().outline.size(), 4u) << "each screen tap landed on its grid point";
    panel.Close();
    EXPECT_EQ(panel.StatusText(), "ADD FOLD LINES");
    TapAt(panel, {0, -1.5});
    TapAt(panel, {0, 1.5});
    ASSERT_EQ(EditorPanel::Draft().lines.size(), 1u);
    // The second tap of a line only asks for a check. The result arrives during the frames that
    // follow, which is why the status is read once before them and once after.
    EXPECT_EQ(panel.StatusText(), "CHECKING...");
    Frames(3);
    EXPECT_EQ(panel.StatusText(), "SOLVABLE");
    EXPECT_EQ(panel.DetailText(), "1 winning order, 0 failing, least taps 1");
    ASSERT_NE(panel.Result().preview, nullptr);
    // The folded preview shows the picture's colours on the left half folded over the right.
    int opaque = 0;
    for (const glm::vec4& c : panel.Result().preview->GetPixels())
        opaque += c.a > 0.5f ? 1 : 0;
    // The folded sheet is 2 by 3 and cannot fill a square, so the test asks for just over a
    // quarter of the pixels, enough to tell a drawn preview from an empty one.
    EXPECT_GT(opaque, PREVIEW_SIDE * PREVIEW_SIDE / 4);
    EXPECT_EQ(panel.ProblemPlace(), "");
}

TEST_F(EditorScene, ProblemsAreMarkedWhereTheyLie)
{
    EditorPanel& panel = Open();
    EditorPanel::Draft() = HalfFold();
    // A second line left of the first, waiting for it: once the first is folded it meets no paper.
    LevelDraft& draft = EditorPanel::Draft();
    // This line stands at x = -1. Folding the first line at x = 0 lays the left half over the
    // right, leaving paper only from 0 to 2, so nothing is left for this one to cross.
    ASSERT_TRUE(draft.Tap({-1, -1.5}));
    ASSERT_TRUE(draft.Tap({-1, 1.5}));
    ASSERT_TRUE(draft.ToggleShow(1, 0));
    // The draft was edited directly and not through the panel, so the build is asked for here
    // rather than awaited over frames.
    panel.BuildNow();
    EXPECT_EQ(panel.StatusText(), "NOT SOLVABLE YET");
    EXPECT_EQ(panel.ProblemText(), "Line 2 crosses no paper once line 1 is folded.");
    EXPECT_EQ(panel.ProblemPlace(), "line");
    ASSERT_NE(Drawn("Line 2"), nullptr);
    EXPECT_NE(Drawn("Line 2")->color, Drawn("Line 1")->color) << "the line at fault is marked";
    GameObject* callout = engine.Find("Problem");
    ASSERT_NE(callout, nullptr);
    EXPECT_TRUE(callout->activeSelf());
    // The line's grid x of -1 is scaled first to world units and then to interface units, the same
    // two steps that should place the message.
    const float lineX = -1.0f * EditorPanel::BOARD_SCALE * EditorPanel::UNITS_PER_WORLD;
    EXPECT_NEAR(callout->GetComponent<RectTransform>()->anchoredPosition.x, lineX, 1.0f) << "the message sits at the line";

    // Lines that wait for each other: the lists are at fault.
    ASSERT_TRUE(draft.ToggleShow(0, 1));
    panel.BuildNow();
    EXPECT_EQ(panel.ProblemPlace(), "lists");
    EXPECT_EQ(panel.ProblemText(), "No order can win: the lines wait for each other in a circle.");

    // Back to one line, with a picture of another shape.
    for (int i = 0; i < 4; ++i)
        panel.Undo();
    // The four steps undone are the two ToggleShow calls and the two taps of the second line,
    // which leaves the half fold as it was.
    ASSERT_EQ(draft.lines.size(), 1u);
    draft.SetPicture("Pictures/Level2");
    panel.BuildNow();
    EXPECT_EQ(panel.ProblemPlace(), "picture");
    EXPECT_FALSE(panel.Play()) << "an unsolvable level is not played";
    EXPECT_FALSE(SharedLevel::Pending());
}

TEST_F(EditorScene, PlayHandsTheLevelToTheGameAsASharedLevelAndKeepsTheCounters)
{
    PlayerPrefsManager::currentLevel(6);
    PlayerPrefsManager::winCount(9);
    EditorPanel& panel = Open();
    EditorPanel::Draft() = HalfFold();
    panel.BuildNow();
    ASSERT_TRUE(panel.Play());
    ASSERT_TRUE(SharedLevel::Pending());
    // Copied before the frames run, to compare with the draft once the scene has changed. The
    // panel itself is not used after that point.
    const std::string source = EditorPanel::Draft().SourceText();
    EXPECT_EQ(LevelCode::Decode(panel.Code()).source, source);
    Frames(3);
    ASSERT_NE(engine.Find("Level Holder"), nullptr) << "the gameplay scene is up";
    const auto lines = log.Texts();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Shared level: playing"), lines.end());
    // The pending level has been taken up by the gameplay scene, so it will not start a second
    // time.
    EXPECT_FALSE(SharedLevel::Pending());
    EXPECT_EQ(PlayerPrefsManager::currentLevel(), 6);
    EXPECT_EQ(PlayerPrefsManager::winCount(), 9);
    // Opening the editor again finds the level as it was left.
    EXPECT_EQ(EditorPanel::Draft().SourceText(), source);
}

// A long strip folded in half fits no shipped picture; the flat patterns fit any shape.
TEST_F(EditorScene, PicturesRunFromThePatternsThroughTheShippedOnes)
{
    EditorPanel& panel = Open();
    LevelDraft& draft = EditorPanel::Draft();
    // A sheet 4 wide and 1 high, folded to 2 by 1.
    for (glm::dvec2 p : {glm::dvec2(-2, -0.5), glm::dvec2(-2, 0.5), glm::dvec2(2, 0.5), glm::dvec2(2, -0.5),
                         glm::dvec2(-2, -0.5), glm::dvec2(0, -0.5), glm::dvec2(0, 0.5)})
        ASSERT_TRUE(draft.Tap(p));
    // rfind with position 0 can only match at the very start, so this tests for the prefix.
    ASSERT_EQ(draft.picture.rfind("pattern:", 0), 0u) << "a new level starts with a pattern";
    panel.BuildNow();
    EXPECT_EQ(panel.StatusText(), "SOLVABLE");
    EXPECT_EQ(panel.Code()[0], '2') << "a pattern level's code is of the version that has patterns";
    // Index 0 holds the picture the draft began with and each step forward adds one, so 0 to 3 are
    // the patterns and 4 and 5 the first two shipped pictures.
    std::vector<std::string> seen = {draft.picture};
    for (int i = 0; i < 5; ++i) {
        panel.NextPicture(1);
        seen.push_back(draft.picture);
    }
    EXPECT_EQ(seen[1], "pattern:checks:#3d405b:#f2cc8f");
    EXPECT_EQ(seen[4], "Pictures/Level1") << "the shipped pictures after the four patterns";
    EXPECT_EQ(seen[5], "Pictures/Level2");
    panel.BuildNow();
    EXPECT_EQ(panel.ProblemPlace(), "picture") << "a shipped picture of another shape";
    // Two steps back from Level2 pass Level1 and reach the last of the four patterns, which shows
    // that the list runs across the border in both directions.
    panel.NextPicture(-1);
    panel.NextPicture(-1);
    panel.BuildNow();
    EXPECT_EQ(draft.picture, "pattern:plain:#e07a5f");
    EXPECT_TRUE(panel.Result().solvable);
}

TEST_F(EditorScene, ShareGivesTheCodeAndSaveKeepsItOnTheMadeHerePageOnly)
{
    EditorPanel& panel = Open();
    // With an empty draft both Share and Save must refuse, and the album must stay empty.
    EXPECT_FALSE(panel.Share()) << "nothing to share yet";
    EXPECT_FALSE(panel.Save());
    EXPECT_TRUE(MadeHereLevels::List().empty());
    EditorPanel::Draft() = HalfFold();
    panel.BuildNow();
    const std::string code = panel.Code();
    ASSERT_FALSE(code.empty());

    // Without a place to put it the code goes to the log; the platform's place says where it went.
    log.Clear();
    EXPECT_TRUE(panel.Share());
    EXPECT_EQ(log.Texts(), std::vector<std::string>{"Level code: " + code});
    std::string shared;
    // The sink receives the code and returns the sentence that the panel then shows as its detail
    // text.
    EditorPanel::SetShareSink([&](const std::string& c) {
        shared = c;
        return std::string("In the address bar.");
    });
    EXPECT_TRUE(panel.Share());
    // The sink is static and its lambda refers to a local variable of this test, so it has to be
    // removed before the test ends.
    EditorPanel::SetShareSink(nullptr);
    EXPECT_EQ(shared, code);
    EXPECT_EQ(panel.DetailText(), "In the address bar.");

    // Forgets the keys written so far, so the set compared below holds only what Save wrote.
    store->keys.clear();
    EXPECT_TRUE(panel.Save());
    ASSERT_EQ(MadeHereLevels::List().size(), 1u);
    EXPECT_EQ(MadeHereLevels::List().front().code, code);
    EXPECT_EQ(store->keys, std::set<std::string>{MadeHereLevels::KEY}) << "no other saved key moves";
    EXPECT_FALSE(panel.Save()) << "the same level twice";
    EXPECT_EQ(panel.DetailText(), "This level is already in the album.");
    EXPECT_EQ(MadeHereLevels::List().size(), 1u);
}

} // namespace
} // namespace crease::editor
