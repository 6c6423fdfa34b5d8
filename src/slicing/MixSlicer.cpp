/*
 * Cuts a polygon along a path of several points by turning the path into separate stretches and
 * applying them one after another. A first pass sorts the segments by which of their ends lie
 * inside the polygon and gathers points in an open run, which becomes a stretch once the path
 * leaves the paper or reaches a corner of it. The stretches are then lengthened at both ends, and
 * each cuts the pieces left by those before it. They are all found before the first cut, because
 * cutting can move the polygon's points.
 */
#include "slicing/MixSlicer.h"

#include "core/Format.h"
#include "core/Log.h"
#include "geometry/GameExtension.h"
#include "geometry/Math2D.h"
#include "geometry/Tolerances.h"
#include "slicing/ComplexSlicer.h"
#include "slicing/LinearSlicer.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace crease {

namespace {

using GameExtension::ListVector2DToString;

// The crossings of segment p-q with the outline, in order, without those within 0.001 of skip (when
// given) or of a crossing already kept.
PointList Crossings(const Polygon2D& polygon, const Ref<Vector2D>& p, const Ref<Vector2D>& q, const Vector2D* skip)
{
    PointList kept;
    for (const Ref<Vector2D>& x : Math2D::GetListLineIntersectPoly(Pair2D(p, q), polygon)) {
        // A segment end lying on the outline is itself found as a crossing; without it, whatever
        // remains is another meeting with the polygon.
        if (skip && Vector2D::Distance(*x, *skip) < static_cast<double>(tolerance::sameCrossingSingle))
            continue;
        // A segment through a corner meets both edges there, and would otherwise count one place
        // as two crossings.
        if (!GameExtension::ContainsWithThreshold(kept, *x, tolerance::sameCrossingSingle))
            kept.push_back(x);
    }
    return kept;
}

// Whether two outline indices name the same or neighbouring vertices or edges.
bool NextTo(int a, int b, int count)
{
    const int d = std::abs(a - b);
    // The last test wraps round the closed ring: of 4 vertices, 0 and 3 differ by count - 1 = 3
    // and are neighbours, while 0 and 2 are not.
    return d == 0 || d == 1 || d == count - 1;
}

// The index of a crossing that lies on the outline next to edgeInfo's place, or -1: a segment from
// an outline point whose only crossing is beside it runs along the outline, not across the paper.
int CrossingNextTo(const Polygon2D& polygon, const PointList& crossings, std::pair<int, int> edgeInfo)
{
    const int count = static_cast<int>(polygon.pointsList.size());
    for (const Ref<Vector2D>& x : crossings) {
        const std::pair<int, int> f = polygon.CheckPointInEdgePolygon(*x);
        if (f.first != 0 && NextTo(f.second, edgeInfo.second, count)) {
            Log::Info(LogId::MixCrossingOnEdge, f.second, edgeInfo.second);
            return f.second;
        }
    }
    return -1;
}

} // namespace

// When no stretch cuts, the result holds the given polygon itself, straightened in place. A run
// still open when the path ends is dropped, so a path that stops in the paper makes no cut there.
Slice2D MixSlicer::Slice(const Ref<Polygon2D>& polygon, const PointList& slicerArr)
{
    Log::Info(LogId::MixPolygon, polygon->ToString(""));
    std::vector<PointList> stretches;
    PointList current;
    auto close = [&] {
        stretches.push_back(std::move(current));
        // A moved-from vector is not guaranteed to be empty, and the next run must start without
        // points.
        current.clear();
    };

    // Each inside point is added as the start of its own segment, so none is added twice: outside
    // a, inside b and c, outside d gives a, then b, then c and d, closed as one stretch of four.
    for (std::size_t i = 0; i + 1 < slicerArr.size(); ++i) {
        const Ref<Vector2D>& p = slicerArr[i];
        const Ref<Vector2D>& q = slicerArr[i + 1];
        Log::Info(LogId::MixCheckPoint, p->ToString(""), q->ToString(""));
        const bool pInside = Math2D::PointInPoly(*p, *polygon);
        const bool qInside = Math2D::PointInPoly(*q, *polygon);

        if (pInside) {
            Log::Info(LogId::MixFromInside);
            current.push_back(p);
            if (qInside)
                continue;
            Log::Info(LogId::MixToOutside);
            const std::pair<int, int> e = polygon->CheckPointInEdgePolygon(*p);
            // From the interior any way out crosses paper, so the crossings need no check.
            if (e.first == 0) {
                current.push_back(q);
                close();
                continue;
            }
            const PointList x = Crossings(*polygon, p, q, p.Get());
            const std::string text = ListVector2DToString(x, "");
            // From a corner, one further crossing is enough; from the middle of an edge it must
            // also lie away from that edge and its neighbours.
            if (!x.empty() && e.first == 2) {
                Log::Info(LogId::MixFromVertex, text);
                current.push_back(q);
                close();
                continue;
            }
            Log::Info(LogId::MixCrossings, text);
            bool add = false;
            if (CrossingNextTo(*polygon, x, e) < 0) {
                add = !x.empty();
                if (add) {
                    current.push_back(q);
                    close();
                }
            }
            Log::Info(LogId::MixFromEdge, text, add);
        } else if (qInside) {
            const std::pair<int, int> e = polygon->CheckPointInEdgePolygon(*q);
            if (e.first == 0) {
                Log::Info(LogId::MixToInterior);
                current.push_back(p);
                // q is left for the next segment, which adds it as its start.
                continue;
            }
            const PointList x = Crossings(*polygon, p, q, q.Get());
            const std::string text = ListVector2DToString(x, "");
            if (!x.empty() && e.first == 2) {
                Log::Info(LogId::MixToVertex, text);
                current.push_back(p);
                current.push_back(q);
                // A corner ends the stretch; the next segment starts a new one from the same
                // point.
                close();
                continue;
            }
            Log::Info(LogId::MixCrossings, text);
            bool add = false;
            if (CrossingNextTo(*polygon, x, e) < 0) {
                add = !x.empty();
                if (add)
                    current.push_back(p);
            }
            Log::Info(LogId::MixToEdge, text, add);
        } else {
            const PointList all = Math2D::GetListLineIntersectPoly(Pair2D(p, q), *polygon);
            Log::Info(LogId::MixBothOut, ListVector2DToString(all, ""));
            const PointList x = Crossings(*polygon, p, q, nullptr);
            Log::Info(LogId::MixBothOutOptimized, ListVector2DToString(x, ""));
            // A single crossing only touches the polygon, at a corner for example, and parts
            // nothing.
            if (x.size() < 2)
                continue;
            // A segment whose two crossings are the two ends of one edge runs along that edge.
            std::vector<int> ends;
            const int count = static_cast<int>(polygon->pointsList.size());
            for (int k = 0; k < count; ++k) {
                const Vector2D& v = *polygon->pointsList[k];
                if (Vector2D::Distance(v, *x[0]) < static_cast<double>(tolerance::sameCrossingSingle) ||
                    Vector2D::Distance(v, *x[1]) < static_cast<double>(tolerance::sameCrossingSingle))
                    ends.push_back(k);
            }
            if (ends.size() == 2 && NextTo(ends[0], ends[1], count) && ends[0] != ends[1])
                continue;
            current.push_back(p);
            current.push_back(q);
            close();
        }
    }

    // Each stretch is lengthened on new points, so the cuts never move the caller's points.
    for (std::size_t k = 0; k < stretches.size(); ++k) {
        PointList& s = stretches[k];
        Log::Info(LogId::MixStretch, k, ListVector2DToString(s, ""));
        PointList lengthened;
        for (const Ref<Vector2D>& point : s)
            lengthened.push_back(point->Copy());
        const std::size_t n = lengthened.size();
        // Directions are taken from the points in s, which stay unmoved, so setting one end does
        // not affect the other. Longer stretches grow along their first and last segments, and
        // their inner points keep their places.
        if (n == 2) {
            const Vector2D d = (*s[1] - *s[0]).normalized();
            lengthened[1]->Set(*s[1] + d * STRETCH_EXTENSION);
            lengthened[0]->Set(*s[0] + d * -STRETCH_EXTENSION);
        } else if (n > 2) {
            lengthened[0]->Set(*s[0] + (*s[0] - *s[1]).normalized() * STRETCH_EXTENSION);
            lengthened[n - 1]->Set(*s[n - 1] + (*s[n - 1] - *s[n - 2]).normalized() * STRETCH_EXTENSION);
        }
        s = std::move(lengthened);
        Log::Info(LogId::MixStretch, k, ListVector2DToString(s, ""));
    }

    PolygonList pieces{polygon};
    for (const PointList& s : stretches) {
        if (s.size() < 2)
            continue;
        // Fixed before the loop, as pieces made by this stretch are appended and need no second
        // cut by it: one piece cut in three leaves count at 1, and the next stretch visits all
        // three.
        const std::size_t count = pieces.size();
        for (std::size_t j = 0; j < count; ++j) {
            Slice2D r = s.size() == 2 ? LinearSlicer::Slice(pieces[j], Pair2D(s[0], s[1]), true)
                                      : ComplexSlicer::Slice(pieces[j], s, SliceType::Regular, true);
            // An empty result means this stretch missed the piece, which stays whole in the list.
            if (r.polygons.empty())
                continue;
            pieces[j] = r.polygons[0];
            for (std::size_t m = 1; m < r.polygons.size(); ++m)
                pieces.push_back(r.polygons[m]);
        }
    }

    Slice2D result = Slice2D::Create();
    for (const Ref<Polygon2D>& piece : pieces) {
        piece->OptimizePointList();
        // Straightening can leave a sliver of paper with fewer than three corners: no piece.
        if (piece->pointsList.size() >= 3)
            result.AddPolygon(piece);
    }
    return result;
}

} // namespace crease
