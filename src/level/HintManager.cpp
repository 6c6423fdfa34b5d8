/*
 * Spends a hint, or offers a rewarded ad for one, and lights the line to fold or unfold next. A
 * click goes through OnClickHint to ShowHint, which stores the solver's step together with its
 * level; Update then checks each frame that the step still holds, places the line and makes it
 * pulse, or calls ClearHint. A fold hint follows the line the display draws, while an unfold hint
 * needs a search for the folded edge, whose result is kept until the folds change.
 */
#include "level/HintManager.h"

#include "core/Log.h"
#include "engine/Text.h"
#include "engine/TypeRegistry.h"
#include "engine/UIAction.h"
#include "level/BaseLevel.h"
#include "level/LevelController.h"
#include "level/LineRenderComponent.h"
#include "progress/HintStock.h"
#include "progress/RewardedPrompt.h"
#include "services/AdsManager.h"
#include "services/TelemetryManager.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace crease {

namespace {

constexpr const char* FOLD_CAPTION = "FOLD THE GLOWING LINE";
constexpr const char* UNFOLD_CAPTION = "UNFOLD THE GLOWING LINE";
// Samples along a folded line when finding the stretch of it that borders the sheet.
constexpr int SAMPLES = 96;
// How far to either side of a folded line paper is looked for: a fold edge has paper on one side.
constexpr double EDGE_REACH = 0.02;

bool Has(const std::vector<int>& list, int value) { return std::find(list.begin(), list.end(), value) != list.end(); }

// The level must have a paper creator; FindFoldedEdge checks that before it samples.
bool OnSheet(const BaseLevel& level, const Vector2D& point)
{
    for (const Ref<Polygon2D>& piece : level.paperPieceCreator->polygonCache)
        if (piece && piece->PointInPoly(point))
            return true;
    return false;
}

} // namespace

void HintManager::DescribeFields(FieldList& f)
{
    // Each object named here may be absent from a scene, so the code tests it before use.
    f.Add("levelController", &HintManager::levelController).Optional();
    f.Add("hintLine", &HintManager::hintLine).Optional();
    f.Add("stockText", &HintManager::stockText).Optional();
    f.Add("stockBadge", &HintManager::stockBadge).Optional();
    f.Add("videoIcon", &HintManager::videoIcon).Optional();
    f.Add("caption", &HintManager::caption).Optional();
    f.Add("foldColor", &HintManager::foldColor).Optional();
    f.Add("unfoldColor", &HintManager::unfoldColor).Optional();
}

void HintManager::Register()
{
    TypeRegistry::RegisterComponent<HintManager>("HintManager");
    UIOperations::Register<HintManager>("OnClickHint", &HintManager::OnClickHint);
}

void HintManager::Start()
{
    ClearHint();
    RefreshStock();
}

BaseLevel* HintManager::Level() const { return levelController ? levelController->level.Get() : nullptr; }

void HintManager::RefreshStock()
{
    const int stock = HintStock::Available();
    if (stockText)
        stockText->text = std::to_string(stock);
    if (stockBadge)
        stockBadge->SetActive(stock > 0);
    // The badge and the video icon are never on together: the badge needs a stock above 0, the
    // icon a stock of exactly 0 and a video that will play.
    if (videoIcon)
        videoIcon->SetActive(stock == 0 && RewardedPrompt::VideoWillPlay());
}

void HintManager::OnClickHint()
{
    BaseLevel* level = Level();
    // A click while a hint is already lit is refused, so it cannot use up a second one.
    if (level == nullptr || levelController->isLevelPlaying || hint.kind != HintKind::None)
        return;
    // Solved before anything is taken, so that a level with no step to show costs the player
    // neither a hint nor an ad.
    if (HintSolver::Next(*level).kind == HintKind::None)
        return;
    if (HintStock::Take()) {
        RefreshStock();
        ShowHint();
        return;
    }
    // The callbacks may run after this object has been destroyed, so they hold a handle and look
    // the manager up again instead of capturing a bare pointer.
    const Handle<HintManager> self(this);
    RewardedPrompt::Request(*this, RewardedPrompt::HINT_QUESTION, [self] {
        if (AdsManager* ads = AdsManager::I())
            ads->ShowRewardedAd([self] {
                if (HintManager* manager = self.Get())
                    manager->ShowHint();
            });
    });
}

bool HintManager::ShowHint()
{
    BaseLevel* level = Level();
    if (level == nullptr || levelController->isLevelPlaying)
        return false;
    // Solved afresh rather than passed in by the click, because the level may have changed while a
    // prompt and an ad were up.
    hint = HintSolver::Next(*level);
    if (hint.kind == HintKind::None)
        return false;
    hintLevel = level;
    // A pulse of zero starts the line at its narrowest, and clearing edgeFound forces a new edge
    // search even if the folds match those of the previous hint.
    pulse = 0.0f;
    edgeFound = false;
    Log::Info("Hint " + std::string(hint.kind == HintKind::Fold ? "fold " : "unfold ") + std::to_string(hint.foldlineIndex));
    TelemetryManager::LogEvent("hint", {{"level", levelController->PlayedLevel()}});
    if (caption) {
        caption->text = hint.kind == HintKind::Fold ? FOLD_CAPTION : UNFOLD_CAPTION;
        caption->gameObject()->SetActive(true);
    }
    if (hintLine) {
        hintLine->color = hint.kind == HintKind::Fold ? foldColor : unfoldColor;
        hintLine->dashed = hint.kind == HintKind::Unfold;
    }
    // Run at once so the line is placed within this call instead of showing a stale position until
    // the next frame.
    Update();
    return true;
}

void HintManager::ClearHint()
{
    hint = {};
    hintLevel = nullptr;
    if (hintLine)
        hintLine->gameObject()->SetActive(false);
    if (caption)
        caption->gameObject()->SetActive(false);
}

void HintManager::Update()
{
    if (hint.kind == HintKind::None)
        return;
    BaseLevel* level = hintLevel.Get();
    // Over once the line has been tapped, or the level has ended (won, restarted, skipped).
    if (level == nullptr || level != Level() || levelController->isLevelPlaying) {
        ClearHint();
        return;
    }
    // Also over when an unfold elsewhere has made the lit fold one that can no longer be made, or
    // no longer be right.
    const bool folded = Has(level->foldedlines, hint.foldlineIndex);
    // A fold hint expects its line unfolded and an unfold hint expects it folded; once the two
    // disagree, the player has carried out the step.
    if (folded != (hint.kind == HintKind::Unfold) ||
        (hint.kind == HintKind::Fold && !HintSolver::IsReady(level->FoldLines(), level->foldedlines, hint.foldlineIndex))) {
        ClearHint();
        return;
    }
    // Tested only after the checks above, so that a hint shown by its caption alone still ends.
    if (!hintLine)
        return;
    std::vector<glm::vec3> points;
    const bool placed = PlaceLine(*level, points);
    // A line that cannot be placed, as during a fold animation, is only hidden; the hint stays and
    // the line returns when it can be placed again.
    hintLine->gameObject()->SetActive(placed);
    if (!placed)
        return;
    pulse += FrameSystems::Of(*engine()).time.deltaTime();
    // Runs from 0 to 1 and back once per PULSE_SECONDS: at the start the width is MIN_WIDTH and
    // the alpha 0.55, half a period later MAX_WIDTH and 1.
    const float wave = 0.5f - 0.5f * std::cos(2.0f * std::numbers::pi_v<float> * pulse / PULSE_SECONDS);
    hintLine->width = MIN_WIDTH + (MAX_WIDTH - MIN_WIDTH) * wave;
    hintLine->color.a = 0.55f + 0.45f * wave;
    hintLine->useWorldSpace = true;
    hintLine->positions = std::move(points);
}

bool HintManager::PlaceLine(BaseLevel& level, std::vector<glm::vec3>& points)
{
    if (level.isPlaying)
        return false;
    if (hint.kind == HintKind::Fold) {
        // Over the dashed line the sheet shows for it.
        LineRenderComponent* display = level.lineRenderComponent.Get();
        if (display == nullptr || !display->lineRenderDict.contains(hint.foldlineIndex))
            return false;
        const LineRenderer* shown = display->lineRenderDict.at(hint.foldlineIndex).Get();
        if (shown == nullptr || !shown->gameObject()->activeInHierarchy())
            return false;
        points = shown->WorldPositions();
        for (glm::vec3& p : points)
            p.z -= LIFT;
        return points.size() >= 2;
    }
    // The search tests 97 samples on both sides against the pieces, so a found edge is reused
    // until the folds differ. A search that found nothing is repeated on the next call.
    if (!edgeFound || edgeFolds != level.foldedlines) {
        edgeFolds = level.foldedlines;
        edge.clear();
        edgeFound = FindFoldedEdge(level, edge);
    }
    points = edge;
    return edgeFound;
}

bool HintManager::FindFoldedEdge(const BaseLevel& level, std::vector<glm::vec3>& points) const
{
    // A folded line is not drawn: light the stretch of it along the sheet's folded edge.
    if (!level.paperPieceCreator)
        return false;
    // The index is in range because Update has just found it among the folded lines.
    const Pair2D& axis = level.FoldLines()[static_cast<std::size_t>(hint.foldlineIndex)].line;
    const Vector2D a = *axis.A, b = *axis.B;
    const Vector2D d = b - a;
    const double length = std::sqrt(d.x * d.x + d.y * d.y);
    // Guards the divisions by length below.
    if (length <= 1e-6)
        return false;
    // Perpendicular to the axis and EDGE_REACH long: an axis from (0, 0) to (0, 4) gives (-0.02,
    // 0).
    const Vector2D side(-d.y / length * EDGE_REACH, d.x / length * EDGE_REACH);
    int first = -1, last = -1;
    for (int i = 0; i <= SAMPLES; ++i) {
        const double t = static_cast<double>(i) / SAMPLES;
        const Vector2D p(a.x + d.x * t, a.y + d.y * t);
        // Only the outermost hits are kept, so a gap in the paper between them is lit too.
        if (OnSheet(level, p + side) || OnSheet(level, p - side)) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    // A single hit would give a stretch of no length, so it counts as not found.
    if (first < 0 || first == last)
        return false;
    // GetMinZ only lowers the value it is given, so starting from 0 keeps the line at or below the
    // plane z = 0 before the lift.
    float z = 0.0f;
    level.GetMinZ(z);
    z -= LIFT;
    // Hits from sample 24 to sample 72 light the axis from 0.25 to 0.75 of its length.
    const double t0 = static_cast<double>(first) / SAMPLES, t1 = static_cast<double>(last) / SAMPLES;
    points = {{static_cast<float>(a.x + d.x * t0), static_cast<float>(a.y + d.y * t0), z},
              {static_cast<float>(a.x + d.x * t1), static_cast<float>(a.y + d.y * t1), z}};
    return true;
}

void HintManager::ReportState(nlohmann::json& out) const
{
    out["hint"] = hint.kind == HintKind::None ? "" : (hint.kind == HintKind::Fold ? "fold" : "unfold");
    out["hintLine"] = hint.foldlineIndex;
}

} // namespace crease
