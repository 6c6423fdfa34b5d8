#pragma once
// Whether a cut kept all of the paper: the pieces' areas add up to the polygon's, and they do not
// overlap (the area of their union, measured by Clipper, is their sum). Boost.Geometry converts
// and validates the polygons the tests make up.
#include "geometry/Polygon2D.h"

// Boost.Geometry's rescaling trips GCC's maybe-uninitialized analysis once inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#include <polyclipping/clipper.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace crease::testing {

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BPolygon = bg::model::polygon<BPoint>;
using BMulti = bg::model::multi_polygon<BPolygon>;

inline BPolygon ToBoost(const Polygon2D& polygon)
{
    BPolygon b;
    for (const Ref<Vector2D>& p : polygon.pointsList)
        bg::append(b.outer(), BPoint(p->x, p->y));
    b.inners().resize(polygon.holesList.size());
    for (std::size_t h = 0; h < polygon.holesList.size(); ++h)
        for (const Ref<Vector2D>& p : polygon.holesList[h]->pointsList)
            bg::append(b.inners()[h], BPoint(p->x, p->y));
    bg::correct(b);
    return b;
}

inline bool IsValid(const Polygon2D& polygon)
{
    std::string why;
    return bg::is_valid(ToBoost(polygon), why);
}

inline double Length(const PointList& ring)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < ring.size(); ++i)
        sum += Vector2D::Distance(*ring[i], *ring[(i + 1) % ring.size()]);
    return sum;
}

struct PaperKept {
    double polygon = 0.0;   // the polygon's area, measured after the cut (it snaps the polygon)
    double pieces = 0.0;    // the sum of the pieces' areas
    double united = 0.0;    // the area of their union
    double tolerance = 0.0;
    // The mixed slicer also straightens corners by up to 1 degree: at most sin(1°)/8 · (L / cos 0.5°)²
    // for each edge of length L it leaves.
    void AllowStraightening(const PolygonList& pieces)
    {
        for (const Ref<Polygon2D>& piece : pieces) {
            const PointList& ring = piece->pointsList;
            for (std::size_t i = 0; i < ring.size(); ++i) {
                const double l = Vector2D::Distance(*ring[i], *ring[(i + 1) % ring.size()]) / std::cos(M_PI / 360.0);
                tolerance += std::sin(M_PI / 180.0) / 8.0 * l * l;
            }
        }
    }
    bool Holds() const
    {
        return std::fabs(pieces - polygon) <= tolerance && std::fabs(united - pieces) <= tolerance;
    }
};

// The tolerance (the slicers' own, docs/slicing.md "The paper kept"): every point of a piece that is not a vertex of the polygon is a crossing moved by
// at most 0.01 from where the exact cut puts it (the grid snap and the near-duplicate rule), which
// moves its ring's area by at most 0.01 times half its two edges. Vertices of the polygon are not
// moved by the cut (the polygon is measured afterwards).
inline PaperKept MeasurePaper(const Polygon2D& polygon, const PolygonList& pieces)
{
    PaperKept k;
    k.polygon = polygon.GetArea();
    std::vector<const Vector2D*> own;
    auto collect = [&](const PointList& ring) {
        for (const Ref<Vector2D>& p : ring)
            own.push_back(p.Get());
    };
    collect(polygon.pointsList);
    for (const Ref<Polygon2D>& hole : polygon.holesList)
        collect(hole->pointsList);
    auto isOwn = [&](const Vector2D& p) {
        for (const Vector2D* q : own)
            if (q->x == p.x && q->y == p.y)
                return true;
        return false;
    };
    auto ringTolerance = [&](const PointList& ring) {
        const std::size_t n = ring.size();
        double t = 0.0;
        for (std::size_t i = 0; i < n; ++i)
            if (!isOwn(*ring[i]))
                t += 0.005 * (Vector2D::Distance(*ring[(i + n - 1) % n], *ring[i]) +
                              Vector2D::Distance(*ring[i], *ring[(i + 1) % n]));
        return t;
    };
    // Clipper's union with the non-zero rule: a ring that runs round a hole and back along a slit
    // (as the cuts into holes make them) winds zero times round the hole.
    ClipperLib::Clipper clipper;
    const double scale = 1048576.0;
    auto path = [&](const PointList& ring, bool positive) {
        ClipperLib::Path p;
        for (const Ref<Vector2D>& v : ring)
            p.emplace_back(static_cast<ClipperLib::cInt>(std::llround(v->x * scale)),
                           static_cast<ClipperLib::cInt>(std::llround(v->y * scale)));
        if (ClipperLib::Orientation(p) != positive)
            ClipperLib::ReversePath(p);
        return p;
    };
    // Clipper's integer coordinates round each point by 2^-21.
    k.tolerance = 1e-9 * (1.0 + k.polygon) + 1e-5 * Length(polygon.pointsList);
    for (const Ref<Polygon2D>& piece : pieces) {
        k.pieces += piece->GetArea();
        k.tolerance += ringTolerance(piece->pointsList);
        for (const Ref<Polygon2D>& hole : piece->holesList)
            k.tolerance += ringTolerance(hole->pointsList);
        ClipperLib::Paths rings{path(piece->pointsList, true)};
        for (const Ref<Polygon2D>& hole : piece->holesList)
            rings.push_back(path(hole->pointsList, false));
        clipper.AddPaths(rings, ClipperLib::ptSubject, true);
    }
    ClipperLib::Paths united;
    clipper.Execute(ClipperLib::ctUnion, united, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    for (const ClipperLib::Path& p : united)
        k.united += ClipperLib::Area(p) / (scale * scale);
    return k;
}

} // namespace crease::testing
