#include "authoring/Solver.h"

#include "authoring/Folding.h"
#include "authoring/LevelSource.h"

#include "engine/Engine.h"
#include "engine/FrameSystems.h"
#include "engine/Instantiate.h"
#include "engine/Resources.h"
#include "level/BaseLevel.h"
#include "level/LineRenderComponent.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace crease::levels {

namespace {

// Long frames finish a turn at once; the tween ends exactly on its target however long the
// frame, so the folded sheet is the one 1/60 s frames give.
void Settle(BaseLevel* level, Engine& engine)
{
    for (int i = 0; i < 400 && level->isPlaying; ++i)
        FrameSystems::Of(engine).RunFrame(0.35f);
}

// Where every piece of the three layers lies, rounded to a thousandth, for comparing two folded
// sheets: by piece name, its outline's corners and whether its back faces the viewer.
struct PieceLayout {
    std::string name;
    std::vector<std::pair<long, long>> corners;
    bool facesBack = false;
    bool operator==(const PieceLayout&) const = default;
};
std::vector<PieceLayout> Layout(BaseLevel& level)
{
    std::vector<PieceLayout> out;
    for (BasePieceCreator* layer : {level.paperPieceCreator.Get(), static_cast<BasePieceCreator*>(level.texturePieceCreator.Get()), level.paperBackCreator.Get()}) {
        if (!layer)
            continue;
        for (std::size_t i = 0; i < layer->polygonCache.size() && i < layer->pieceCache.size(); ++i) {
            PieceLayout piece;
            BasePiece* p = layer->pieceCache[i].Get();
            piece.name = p ? p->gameObject()->name : "?";
            piece.facesBack = p && p->foldLines.size() % 2 == 1;
            for (const Ref<Vector2D>& v : layer->polygonCache[i]->pointsList)
                piece.corners.emplace_back(std::lround(v->x * 1000.0), std::lround(v->y * 1000.0));
            std::sort(piece.corners.begin(), piece.corners.end());
            out.push_back(std::move(piece));
        }
    }
    return out;
}

// What the viewer sees of the folded sheet: on a grid over its bounding rectangle, which piece of
// which layer is nearest at each point (-1 where no paper is). Two folded sheets with the same
// map show the same picture, since each piece carries its own picture coordinates.
std::vector<int> TopMap(BaseLevel& level)
{
    struct Seen {
        std::vector<glm::dvec2> outline;
        double z;
        int id;
    };
    std::vector<Seen> pieces;
    glm::dvec2 lo(1e9), hi(-1e9);
    int k = 0;
    for (BasePieceCreator* layer : {level.paperPieceCreator.Get(), static_cast<BasePieceCreator*>(level.texturePieceCreator.Get()), level.paperBackCreator.Get()}) {
        for (std::size_t i = 0; layer && i < layer->pieceCache.size(); ++i, ++k) {
            BasePiece* p = layer->pieceCache[i].Get();
            if (!p || !p->gameObject()->activeInHierarchy())
                continue;
            Seen seen{{}, p->transform()->position().z, k};
            for (const Ref<Vector2D>& v : layer->polygonCache[i]->pointsList) {
                seen.outline.emplace_back(v->x, v->y);
                lo = glm::min(lo, seen.outline.back());
                hi = glm::max(hi, seen.outline.back());
            }
            pieces.push_back(std::move(seen));
        }
    }
    constexpr int GRID = 48;
    std::vector<int> map;
    map.reserve(GRID * GRID);
    for (int row = 0; row < GRID; ++row)
        for (int col = 0; col < GRID; ++col) {
            // Off the grid's lines a little, so a point rarely sits on a seam.
            const glm::dvec2 p(lo.x + (hi.x - lo.x) * (col + 0.5037) / GRID, lo.y + (hi.y - lo.y) * (row + 0.4969) / GRID);
            int top = -1;
            double nearest = 1e9;
            for (const Seen& seen : pieces)
                if (seen.z < nearest && PointInsideOutline(seen.outline, p))
                    nearest = seen.z, top = seen.id;
            map.push_back(top);
        }
    return map;
}

std::string CornersText(const std::vector<std::pair<long, long>>& corners)
{
    std::string s;
    for (const auto& [x, y] : corners)
        s += (s.empty() ? "(" : ", (") + std::to_string(x / 1000.0).substr(0, std::to_string(x / 1000.0).find('.') + 4) +
             " " + std::to_string(y / 1000.0).substr(0, std::to_string(y / 1000.0).find('.') + 4) + ")";
    return s;
}

// The first piece two layouts place differently, in words.
std::string LayoutDifference(const std::vector<PieceLayout>& a, const std::vector<PieceLayout>& b)
{
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] == b[i])
            continue;
        if (a[i].corners != b[i].corners)
            return "piece " + a[i].name + " lies at " + CornersText(a[i].corners) + " in one and at " +
                   CornersText(b[i].corners) + " in the other";
        return "piece " + a[i].name + " shows its " + (a[i].facesBack ? "back" : "front") + " in one and its " +
               (b[i].facesBack ? "back" : "front") + " in the other";
    }
    return "the pieces differ in number";
}

// A tap on the line where it lies on the paper, as the game measures taps: the middle of that
// stretch first, then further out, so a line that crosses another at its middle can still be
// picked beside it.
int PickOnPaper(BaseLevel& level, int foldlineIndex, int& pickedInstead)
{
    pickedInstead = -1;
    const std::optional<Pair2D> stretch = level.LineOnPaper(foldlineIndex);
    if (!stretch)
        return pickedInstead;
    for (double t : {0.5, 0.4, 0.6, 0.3, 0.7, 0.2, 0.8, 0.1, 0.9}) {
        const glm::vec2 p(static_cast<float>(stretch->A->x + (stretch->B->x - stretch->A->x) * t),
                          static_cast<float>(stretch->A->y + (stretch->B->y - stretch->A->y) * t));
        const int picked = level.GetClosetLine(p);
        if (picked == foldlineIndex)
            return foldlineIndex;
        if (pickedInstead < 0)
            pickedInstead = picked;
    }
    return pickedInstead;
}

} // namespace

bool SolveTemplate(Engine& engine, GameObject* original, const std::string& file, SolveCounts& counts,
                   std::string& error, long long tapBudget, GameObject** keepFirstWin)
{
    counts = SolveCounts{};
    if (keepFirstWin)
        *keepFirstWin = nullptr;
    BaseLevel* model = original ? original->GetComponent<BaseLevel>() : nullptr;
    if (!model) {
        error = file + ": the template's root has no BaseLevel";
        return false;
    }
    const std::vector<FoldLines2D> lines = model->FoldLines();
    const int n = static_cast<int>(lines.size());
    counts.lines = n;
    // A level keeps what earlier folds taught its pieces (a piece found on a line's folding
    // side stays marked for it), so every order is played on a fresh copy, as after a restart.
    auto fresh = [&]() -> BaseLevel* {
        GameObject* copy = Instantiate(original);
        BaseLevel* level = copy ? copy->GetComponent<BaseLevel>() : nullptr;
        // The rules decide which lines are drawn and pickable; the display that draws them
        // changes nothing of that and costs most of a turn, so these copies go without it.
        if (LineRenderComponent* display = copy ? copy->GetComponent<LineRenderComponent>() : nullptr)
            engine.DestroyImmediate(display);
        if (level) {
            level->GenerateLevelInPlaying();
            FrameSystems::Of(engine).RunFrame(1.0f / 60.0f);
        }
        return level;
    };
    auto discard = [&](BaseLevel* level) {
        if (LineRenderComponent* display = level->lineRenderComponent.Get())
            display->ReturnLineToPool();
        engine.DestroyImmediate(level->gameObject());
        FrameSystems::Of(engine).RunFrame(1.0f / 60.0f);
    };

    long long taps = 0;
    std::vector<PieceLayout> firstLayout;
    std::vector<int> firstWin;
    std::map<int, int> missed;
    std::set<std::vector<int>> blockedPrefixes;
    std::set<std::vector<int>> looks;
    std::vector<std::vector<int>> failingOrders;

    // Plays one order on a fresh copy; false when a tap turned nothing (that prefix is blocked).
    auto play = [&](const std::vector<int>& order) {
        BaseLevel* level = fresh();
        if (!level) {
            error = file + ": the template's root has no BaseLevel";
            return false;
        }
        std::vector<int> prefix;
        bool complete = true;
        for (int line : order) {
            ++taps;
            int instead = -1;
            if (PickOnPaper(*level, line, instead) == line)
                counts.pickedByTap.insert(line);
            else
                missed.emplace(line, instead);
            prefix.push_back(line);
            level->DoActionForLineIndex(line);
            if (!level->isPlaying) {
                blockedPrefixes.insert(prefix);
                ++counts.blocked;
                complete = false;
                break;
            }
            if (prefix.size() < order.size())
                Settle(level, engine);
            else
                // The last fold: one long frame ends it and judges the level. A failed level
                // starts unfolding itself then; this copy is done with, so that is not waited for.
                FrameSystems::Of(engine).RunFrame(0.35f);
        }
        if (complete) {
            ++counts.orders;
            if (level->isWin()) {
                ++counts.winning;
                counts.leastTapsToWin = n;
                if (counts.winningOrders.size() < 64)
                    counts.winningOrders.push_back(order);
                const auto layout = Layout(*level);
                if (looks.insert(TopMap(*level)).second)
                    counts.distinctLooks.push_back(order);
                if (firstWin.empty()) {
                    firstWin = order;
                    firstLayout = layout;
                    if (keepFirstWin) {
                        *keepFirstWin = level->gameObject();
                        return complete;
                    }
                } else if (layout != firstLayout && counts.differentLayouts.empty()) {
                    counts.differentLayouts = "the winning orders " + OrderText(firstWin) + " and " +
                                              OrderText(order) + " lay the sheet differently: " +
                                              LayoutDifference(firstLayout, layout);
                }
            } else {
                ++counts.failing;
                if (failingOrders.size() < 16)
                    failingOrders.push_back(order);
            }
        }
        discard(level);
        return complete;
    };

    // The orders the rules allow: each tap on a line that is unfolded with all its show lines
    // folded (the candidate rule depends on the folded lines alone).
    std::vector<int> order;
    std::vector<bool> folded(static_cast<std::size_t>(n), false);
    // Prefixes that end early are not taps; they are counted too, so the walk is bounded
    // however the conditions wait on each other (a budget's orders each pass n + 1 prefixes).
    long long prefixes = 0;
    const long long prefixBudget = 4 * (tapBudget + 1) * (n + 1);
    std::function<void()> walk = [&] {
        if (!error.empty() || counts.partial)
            return;
        if (++prefixes > prefixBudget) {
            counts.partial = true;
            return;
        }
        if (blockedPrefixes.count(order))
            return;
        if (static_cast<int>(order.size()) == n) {
            if (taps >= tapBudget) {
                counts.partial = true;
                return;
            }
            play(order);
            return;
        }
        for (int line = 0; line < n; ++line) {
            if (folded[static_cast<std::size_t>(line)] ||
                !lines[static_cast<std::size_t>(line)].CheckShouldShowLine(order, false))
                continue;
            counts.everPickable.insert(line);
            folded[static_cast<std::size_t>(line)] = true;
            order.push_back(line);
            walk();
            order.pop_back();
            folded[static_cast<std::size_t>(line)] = false;
        }
    };
    walk();

    // A failed level unfolds and is played on, not made anew: the first winning order, played
    // after a failed one on the same level, should leave the sheet as it does on a fresh level.
    for (const std::vector<int>& failed : failingOrders) {
        if (firstWin.empty() || !counts.afterFailure.empty() || !error.empty())
            break;
        BaseLevel* level = fresh();
        if (!level)
            break;
        for (const std::vector<int>* attempt : {&failed, static_cast<const std::vector<int>*>(&firstWin)})
            for (int line : *attempt) {
                level->DoActionForLineIndex(line);
                Settle(level, engine);
            }
        if (!level->isWin())
            counts.afterFailure = "after the failed order " + OrderText(failed) + ", the winning order " +
                                  OrderText(firstWin) + " does not win";
        else if (const auto layout = Layout(*level); layout != firstLayout)
            counts.afterFailure = "after the failed order " + OrderText(failed) + ", the winning order " +
                                  OrderText(firstWin) + " lays the sheet differently: " +
                                  LayoutDifference(firstLayout, layout);
        discard(level);
    }
    for (const auto& [line, instead] : missed)
        if (!counts.pickedByTap.count(line))
            counts.missedTaps.emplace_back(line, instead);
    return error.empty();
}

std::vector<std::string> SolveErrors(const SolveCounts& counts, const std::string& file)
{
    std::vector<std::string> errors;
    if (counts.winning == 0)
        errors.push_back(file + ": no order of taps wins (" + CountsText(counts) + ")");
    for (int line = 0; line < counts.lines; ++line) {
        const std::string field = file + ": foldLines[" + std::to_string(line) + "]";
        if (!counts.everPickable.count(line)) {
            errors.push_back(field + " can never be picked: in no order are all of its show lines folded "
                                     "while it is not");
            continue;
        }
        auto m = std::find_if(counts.missedTaps.begin(), counts.missedTaps.end(),
                              [&](const auto& missed) { return missed.first == line; });
        if (m != counts.missedTaps.end())
            errors.push_back(field + " can never be picked by a tap: a tap on it picks " +
                             (m->second < 0 ? std::string("no line") : "line " + std::to_string(m->second)));
    }
    if (!counts.differentLayouts.empty())
        errors.push_back(file + ": " + counts.differentLayouts);
    return errors;
}

std::string CountsText(const SolveCounts& counts)
{
    std::string s = std::to_string(counts.orders) + (counts.orders == 1 ? " order folds" : " orders fold") +
                    " every line: " + std::to_string(counts.winning) + (counts.winning == 1 ? " wins, " : " win, ") +
                    std::to_string(counts.failing) + (counts.failing == 1 ? " fails" : " fail");
    if (counts.blocked > 0)
        s += "; " + std::to_string(counts.blocked) + (counts.blocked == 1 ? " tap turns" : " taps turn") + " no paper";
    s += counts.leastTapsToWin > 0 ? "; least taps to win " + std::to_string(counts.leastTapsToWin)
                                   : "; no way to win";
    if (counts.partial)
        s += " (stopped at the tap budget: at least these)";
    return s;
}

} // namespace crease::levels
