/*
 * Plays a level through a LevelSession and compares what the level picks at chosen points with
 * what is drawn or lies on the paper. CheckTaps only probes with GetClosetLine, which leaves the
 * folds to change through Tap once all probes of a moment are done, and it sums the results in
 * TapCounts. TapPoints goes the other way: it searches for points that pick the wanted lines and
 * really taps them. Both depend on the level being at rest between taps, which the session
 * provides by running frames until a turn ends.
 */
#include "TapCheck.h"

#include "LevelSession.h"

#include "authoring/Folding.h"
#include "authoring/LevelSource.h"
#include "engine/LineRenderer.h"
#include "level/BaseLevel.h"
#include "level/LineRenderComponent.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>

namespace crease::levels {

namespace {

// A tap this near a second drawn line is on both: at a crossing either line is the one under
// the finger.
constexpr double ON_LINE = 0.001;
// Far taps: this far beyond the sheet's bounding rectangle, this many along each side.
constexpr double OFF_SHEET = 3.0;
constexpr int PER_SIDE = 10;

// Projects p onto the line through a and b and clamps to the segment, so beyond an end the
// distance is to that end: for p = (5, 4), a = (0, 0), b = (2, 0), t is 2.5, clamped to 1, and the
// result is 5. A segment of no length uses t = 0, which avoids dividing by zero and measures to a.
double DistanceToSegment(glm::dvec2 p, glm::dvec2 a, glm::dvec2 b)
{
    const glm::dvec2 ab = b - a;
    const double len2 = ab.x * ab.x + ab.y * ab.y;
    const double t = len2 > 0.0 ? std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2, 0.0, 1.0) : 0.0;
    const glm::dvec2 q = a + ab * t - p;
    return std::sqrt(q.x * q.x + q.y * q.y);
}

// The sheet as it lies now: every piece's outline of the plain paper layer (folded flaps too,
// whose backs show where they lie).
std::vector<std::vector<glm::dvec2>> Sheet(BaseLevel& level)
{
    std::vector<std::vector<glm::dvec2>> out;
    if (!level.paperPieceCreator)
        return out;
    for (const Ref<Polygon2D>& polygon : level.paperPieceCreator->polygonCache) {
        if (!polygon)
            continue;
        std::vector<glm::dvec2> ring;
        for (const Ref<Vector2D>& v : polygon->pointsList)
            ring.emplace_back(v->x, v->y);
        out.push_back(std::move(ring));
    }
    return out;
}

// Zero inside any piece, else the distance to the nearest edge; the modulo closes each ring from
// its last point to its first. An empty sheet gives 1e9, which reads as far from everything.
double DistanceToSheet(const std::vector<std::vector<glm::dvec2>>& sheet, glm::dvec2 p)
{
    double best = 1e9;
    for (const auto& ring : sheet) {
        if (PointInsideOutline(ring, p))
            return 0.0;
        for (std::size_t i = 0; i < ring.size(); ++i)
            best = std::min(best, DistanceToSegment(p, ring[i], ring[(i + 1) % ring.size()]));
    }
    return best;
}

std::string PointText(glm::dvec2 p)
{
    char text[64];
    std::snprintf(text, sizeof text, "(%.2f, %.2f)", p.x, p.y);
    return text;
}

std::string Moment(const std::vector<int>& folded)
{
    return folded.empty() ? "on the fresh sheet" : "after folding " + OrderText(folded);
}

std::string PickText(int picked) { return picked < 0 ? "no line" : "line " + std::to_string(picked); }

} // namespace

// Findings do not make this return false; only a level that cannot be opened or an order that does
// not fold as given does. After such an order, counts still holds what was gathered up to that
// step.
bool CheckTaps(const std::filesystem::path& assetsRoot, const std::string& name, const std::string& file,
               const std::vector<int>& order, TapCounts& counts, std::string& error)
{
    counts = TapCounts{};
    std::unique_ptr<LevelSession> session = LevelSession::Open(assetsRoot, name, error);
    if (!session)
        return false;
    BaseLevel& level = session->level();
    const int n = static_cast<int>(level.FoldLines().size());
    // Only the first 12 findings are kept, so one broken level cannot flood the output. The
    // counters go on regardless.
    auto finding = [&](const std::string& text) {
        if (counts.findings.size() < 12)
            counts.findings.push_back(file + ": " + text);
    };

    // Each round checks the sheet first and folds afterwards: an order of three lines is checked
    // fresh, after one fold and after two. The state after the last tap is not probed.
    for (std::size_t step = 0; step < order.size(); ++step) {
        // A copy, because the tap at the end of the round changes the level's own list.
        const std::vector<int> folded = level.foldedlines;
        const std::string when = Moment(folded);
        // What the display draws now: each shown renderer's two ends.
        std::map<int, std::pair<glm::dvec2, glm::dvec2>> drawn;
        if (LineRenderComponent* display = level.lineRenderComponent.Get())
            for (const auto& [index, handle] : display->lineRenderDict) {
                const LineRenderer* line = handle.Get();
                if (line == nullptr || !line->gameObject()->activeInHierarchy() || line->positionCount() != 2)
                    continue;
                const std::vector<glm::vec3> ends = line->WorldPositions();
                drawn[index] = {{ends[0].x, ends[0].y}, {ends[1].x, ends[1].y}};
            }
        // Drawn and pickable lines should be the same set, so they are compared in both
        // directions.
        const std::vector<int> pickable = level.GetFoldableLineList(folded, false);
        for (int k : pickable)
            if (!drawn.count(k)) {
                ++counts.undrawnPickable;
                finding(when + ", foldLines[" + std::to_string(k) + "] can be picked but is not drawn");
            }
        for (const auto& [k, ends] : drawn)
            if (std::find(pickable.begin(), pickable.end(), k) == pickable.end()) {
                ++counts.drawnUnpickable;
                finding(when + ", foldLines[" + std::to_string(k) + "] is drawn but cannot be picked yet");
            }

        for (const auto& [k, ends] : drawn) {
            bool told = false;
            for (int tenth = 0; tenth <= 10; ++tenth) {
                // Eleven points, both ends included: on a line from (0, 0) to (2, 0), tenth 3 is
                // (0.6, 0).
                const glm::dvec2 p = ends.first + (ends.second - ends.first) * (tenth / 10.0);
                const int picked = level.GetClosetLine({static_cast<float>(p.x), static_cast<float>(p.y)});
                ++counts.lineTaps;
                if (picked == k) {
                    ++counts.right;
                    continue;
                }
                // Picking another line is accepted only if that line is drawn and passes within
                // ON_LINE of the point, as at a crossing or a common end.
                auto other = drawn.find(picked);
                if (other != drawn.end() && DistanceToSegment(p, other->second.first, other->second.second) < ON_LINE) {
                    ++counts.shared;
                    continue;
                }
                ++counts.wrong;
                if (std::find(folded.begin(), folded.end(), picked) != folded.end())
                    ++counts.wrongUnfolding;
                // One finding per line and moment is enough; its further wrong taps are only
                // counted.
                if (!told)
                    finding(when + ", a tap at " + PointText(p) + " on foldLines[" + std::to_string(k) + "] picks " +
                            PickText(picked));
                told = true;
            }
        }

        // A folded line is unfolded by a tap on its crease, which is not drawn: its inner tenths
        // (its ends may be where a drawn line ends).
        for (int k : folded) {
            const std::optional<Pair2D> crease = level.LineOnPaper(k);
            if (!crease) {
                // Carried off by a later fold: the later crease is tapped first.
                ++counts.carriedCreases;
                continue;
            }
            const glm::dvec2 a(crease->A->x, crease->A->y), b(crease->B->x, crease->B->y);
            bool told = false;
            for (int tenth = 1; tenth <= 9; ++tenth) {
                const glm::dvec2 p = a + (b - a) * (tenth / 10.0);
                const int picked = level.GetClosetLine({static_cast<float>(p.x), static_cast<float>(p.y)});
                ++counts.creaseTaps;
                if (picked == k) {
                    ++counts.creaseRight;
                    continue;
                }
                // The picked line is measured where it lies on the paper now, not by its renderer,
                // so a line that is not drawn, such as another crease, can also share the point.
                if (const std::optional<Pair2D> other = level.LineOnPaper(picked);
                    other && DistanceToSegment(p, {other->A->x, other->A->y}, {other->B->x, other->B->y}) < ON_LINE) {
                    ++counts.creaseShared;
                    continue;
                }
                ++counts.creaseWrong;
                if (!told)
                    finding(when + ", a tap at " + PointText(p) + " on the crease of foldLines[" + std::to_string(k) +
                            "] picks " + PickText(picked));
                told = true;
            }
        }

        // Taps 3 units beyond the sheet all round, and on the hint where it is off the sheet.
        const auto sheet = Sheet(level);
        // The corners start inside out so that the first vertex replaces both. They are used only
        // when the sheet has a piece.
        glm::dvec2 lo(1e9), hi(-1e9);
        for (const auto& ring : sheet)
            for (glm::dvec2 v : ring)
                lo = glm::min(lo, v), hi = glm::max(hi, v);
        std::vector<glm::dvec2> far;
        if (!sheet.empty()) {
            const glm::dvec2 a = lo - OFF_SHEET, b = hi + OFF_SHEET;
            for (int i = 0; i < PER_SIDE; ++i) {
                // Midpoints of ten equal parts, 0.05 to 0.95, so no corner is tapped twice. A
                // sheet from x = -2 to 2 gives a side from -5 to 5, whose first tap is at x =
                // -4.5. The four sides make 40 taps.
                const double s = (i + 0.5) / PER_SIDE;
                far.push_back({a.x + (b.x - a.x) * s, a.y});
                far.push_back({a.x + (b.x - a.x) * s, b.y});
                far.push_back({a.x, a.y + (b.y - a.y) * s});
                far.push_back({b.x, a.y + (b.y - a.y) * s});
            }
            for (int row = 0; row <= 4; ++row)
                for (int col = 0; col <= 8; ++col) {
                    const glm::dvec2 p(HINT_AREA.x0 + (HINT_AREA.x1 - HINT_AREA.x0) * col / 8.0,
                                       HINT_AREA.y0 + (HINT_AREA.y1 - HINT_AREA.y0) * row / 4.0);
                    // Of the 45 grid points on the hint, those within PAPER_REACH of the sheet are
                    // left out, since only taps out of reach are expected to pick nothing.
                    if (DistanceToSheet(sheet, p) > BaseLevel::PAPER_REACH)
                        far.push_back(p);
                }
        }
        bool toldFar = false;
        for (glm::dvec2 p : far) {
            ++counts.farTaps;
            const int picked = level.GetClosetLine({static_cast<float>(p.x), static_cast<float>(p.y)});
            if (picked < 0)
                continue;
            ++counts.farFolding;
            if (!toldFar)
                finding(when + ", a tap at " + PointText(p) + ", off the sheet, picks " + PickText(picked));
            toldFar = true;
        }

        const int line = order[step];
        if (line < 0 || line >= n) {
            error = "the order names line " + std::to_string(line) + ", the level has " + std::to_string(n);
            return false;
        }
        session->Tap(line);
        // Each tap has to add exactly one fold: the third tap, step 2, must leave three folded
        // lines. A tap that unfolds or does nothing leaves another count, and later moments would
        // then not match the order.
        if (level.foldedlines.size() != step + 1) {
            error = "the winning order " + OrderText(order) + " did not fold line " + std::to_string(line);
            return false;
        }
    }
    return true;
}

bool TapPoints(const std::filesystem::path& assetsRoot, const std::string& name,
               const std::vector<std::vector<int>>& orders, std::vector<std::vector<glm::dvec2>>& points,
               std::vector<std::string>& outcomes, std::string& error)
{
    // Both results get one slot per order before anything can fail, so callers may index them by
    // order. When a line cannot be picked, the points found until then remain.
    points.assign(orders.size(), {});
    outcomes.assign(orders.size(), "");
    std::unique_ptr<LevelSession> session = LevelSession::Open(assetsRoot, name, error);
    if (!session)
        return false;
    BaseLevel& level = session->level();
    const int n = static_cast<int>(level.FoldLines().size());
    for (std::size_t k = 0; k < orders.size(); ++k) {
        // The session's counts run over all orders, so only the difference belongs to this one. If
        // the first order fails, the second starts with failsBefore = 1 and needs a new line to
        // count as failed.
        const int winsBefore = session->Count(LogId::Win), failsBefore = session->Count(LogId::Fail);
        for (int line : orders[k]) {
            // Looked up anew for each line, because the folds before it change where it lies and
            // how much of it shows. An index out of range gives no stretch and ends in the error
            // below.
            const std::optional<Pair2D> stretch = line >= 0 && line < n ? level.LineOnPaper(line) : std::nullopt;
            bool picked = false;
            // From the middle outwards: on a stretch from (0, 0) to (2, 0) the tries are x = 1,
            // 0.8, 1.2 and so on. A point is tapped only after the probe confirms it picks this
            // line, so a rejected point leaves the folds untouched.
            for (double t : {0.5, 0.4, 0.6, 0.3, 0.7, 0.2, 0.8}) {
                if (!stretch)
                    break;
                const glm::dvec2 p(stretch->A->x + (stretch->B->x - stretch->A->x) * t,
                                   stretch->A->y + (stretch->B->y - stretch->A->y) * t);
                if (level.GetClosetLine({static_cast<float>(p.x), static_cast<float>(p.y)}) != line)
                    continue;
                points[k].push_back(p);
                session->TapAt({static_cast<float>(p.x), static_cast<float>(p.y)});
                picked = true;
                break;
            }
            if (!picked) {
                error = "in the order " + OrderText(orders[k]) + ", no tap on the paper picks line " + std::to_string(line);
                return false;
            }
        }
        // A win is looked at first, so it decides if both lines were logged during the order.
        outcomes[k] = session->Count(LogId::Win) > winsBefore    ? "won"
                      : session->Count(LogId::Fail) > failsBefore ? "failed"
                                                                  : "";
    }
    return true;
}

// The line, crease and far totals are always printed, the other clauses only when their counts are
// not zero. With 20 right and 2 shared of 22, the text starts "20 of 22 taps on drawn lines pick
// them (2 more on a point two lines share)".
std::string TapCountsText(const TapCounts& counts)
{
    std::string s = std::to_string(counts.right) + " of " + std::to_string(counts.lineTaps) +
                    " taps on drawn lines pick them";
    if (counts.shared)
        s += " (" + std::to_string(counts.shared) + " more on a point two lines share)";
    if (counts.wrong)
        s += ", " + std::to_string(counts.wrong) + " pick another line or none (" +
             std::to_string(counts.wrongUnfolding) + " unfold one)";
    if (counts.drawnUnpickable || counts.undrawnPickable)
        s += "; " + std::to_string(counts.drawnUnpickable) + " times a line drawn but not pickable, " +
             std::to_string(counts.undrawnPickable) + " pickable but not drawn";
    s += "; " + std::to_string(counts.creaseRight) + " of " + std::to_string(counts.creaseTaps) +
         " taps on creases unfold them";
    if (counts.creaseShared)
        s += " (" + std::to_string(counts.creaseShared) + " more where a line ends on the crease)";
    if (counts.creaseWrong)
        s += ", " + std::to_string(counts.creaseWrong) + " pick another line or none";
    if (counts.carriedCreases)
        s += ", " + std::to_string(counts.carriedCreases) + (counts.carriedCreases == 1 ? " crease" : " creases") +
             " carried off by a later fold";
    s += "; " + std::to_string(counts.farFolding) + " of " + std::to_string(counts.farTaps) + " far taps fold";
    return s;
}

} // namespace crease::levels
