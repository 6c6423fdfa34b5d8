#include "Solver.h"

#include "Folding.h"
#include "LevelSession.h"

#include "engine/FrameSystems.h"
#include "level/BaseLevel.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace crease::levels {

namespace {

// Long frames finish a turn at once; the tween ends exactly on its target however long the
// frame, so the folded sheet is the one 1/60 s frames give.
void Settle(LevelSession& session)
{
    for (int i = 0; i < 400 && session.level().isPlaying; ++i)
        FrameSystems::Of(session.engine()).RunFrame(0.35f);
}

// Where every piece of the three layers lies, rounded, for comparing two folded sheets.
std::vector<std::vector<std::pair<long, long>>> Layout(BaseLevel& level)
{
    std::vector<std::vector<std::pair<long, long>>> out;
    for (BasePieceCreator* layer : {level.paperPieceCreator.Get(), static_cast<BasePieceCreator*>(level.texturePieceCreator.Get()), level.paperBackCreator.Get()}) {
        if (!layer)
            continue;
        for (const Ref<Polygon2D>& outline : layer->polygonCache) {
            std::vector<std::pair<long, long>> points;
            for (const Ref<Vector2D>& p : outline->pointsList)
                points.emplace_back(std::lround(p->x * 1000.0), std::lround(p->y * 1000.0));
            std::sort(points.begin(), points.end());
            out.push_back(std::move(points));
        }
    }
    return out;
}

// A tap somewhere on the unit segment about the line's middle, where the game measures taps:
// the middle first, then further out, so a line that crosses another at its middle can still be
// picked beside it.
int PickNearMiddle(BaseLevel& level, int line, int& pickedInstead)
{
    const Pair2D unit = level.FoldLines()[static_cast<std::size_t>(line)].normalize();
    pickedInstead = -1;
    for (double t : {0.5, 0.4, 0.6, 0.3, 0.7, 0.2, 0.8, 0.1, 0.9}) {
        const glm::vec2 p(static_cast<float>(unit.A->x + (unit.B->x - unit.A->x) * t),
                          static_cast<float>(unit.A->y + (unit.B->y - unit.A->y) * t));
        const int picked = level.GetClosetLine(p);
        if (picked == line)
            return line;
        if (pickedInstead < 0)
            pickedInstead = picked;
    }
    return pickedInstead;
}

} // namespace

bool Solve(const std::filesystem::path& assetsRoot, const std::string& name, SolveCounts& counts, std::string& error,
           long long tapBudget)
{
    counts = SolveCounts{};
    std::unique_ptr<LevelSession> session = LevelSession::Open(assetsRoot, name, error);
    if (!session)
        return false;
    BaseLevel& level = session->level();
    const int n = static_cast<int>(level.FoldLines().size());
    counts.lines = n;
    long long taps = 0;
    std::vector<std::vector<std::pair<long, long>>> firstLayout;
    std::vector<int> firstWin;
    std::map<int, int> missed;

    auto tap = [&](int line) {
        ++taps;
        level.DoActionForLineIndex(line);
        const bool turned = level.isPlaying;
        Settle(*session);
        return turned;
    };
    std::vector<int> prefix;
    std::function<void()> walk = [&] {
        const std::vector<int> pickable = level.GetFoldableLineList(level.foldedlines, false);
        for (int line : pickable) {
            if (taps >= tapBudget) {
                counts.partial = true;
                return;
            }
            counts.everPickable.insert(line);
            int instead = -1;
            if (PickNearMiddle(level, line, instead) == line)
                counts.pickedByTap.insert(line);
            else
                missed.emplace(line, instead);
            if (!tap(line)) {
                ++counts.blocked;
                continue;
            }
            prefix.push_back(line);
            if (static_cast<int>(prefix.size()) == n) {
                ++counts.orders;
                if (level.isWin()) {
                    ++counts.winning;
                    counts.leastTapsToWin = n;
                    if (counts.winningOrders.size() < 64)
                        counts.winningOrders.push_back(prefix);
                    const auto layout = Layout(level);
                    if (firstWin.empty()) {
                        firstWin = prefix;
                        firstLayout = layout;
                    } else if (layout != firstLayout && counts.differentLayouts.empty()) {
                        counts.differentLayouts = "the winning orders " + OrderText(firstWin) + " and " +
                                                  OrderText(prefix) + " lay the sheet differently";
                    }
                    tap(line); // the most recent fold: unfolds just it
                } else {
                    ++counts.failing;
                    // The level unfolded everything itself; fold the rest of the way back.
                    Settle(*session);
                    for (std::size_t i = 0; i + 1 < prefix.size(); ++i)
                        tap(prefix[i]);
                }
            } else {
                walk();
                tap(line);
            }
            prefix.pop_back();
            if (level.foldedlines != prefix) {
                error = "backing up from the taps " + OrderText(prefix) + " left the lines " +
                        OrderText(level.foldedlines) + " folded";
                counts.partial = true;
                return;
            }
        }
    };
    walk();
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
            errors.push_back(field + " can never be picked by a tap: a tap near its middle picks " +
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
