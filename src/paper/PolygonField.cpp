/*
 * Converts polygons to and from JSON for the field codec. Reading checks the shape of each value
 * as it goes, and nested scopes add the key and index to the path an error reports. Both
 * directions call themselves for holes, so a hole may have holes of its own.
 */
#include "paper/PolygonField.h"

namespace crease {

namespace {

bool ReadPoint(const json& v, Ref<Vector2D>& out, ReadContext& ctx)
{
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
        return ctx.Fail("expected a point [x, y]");
    out = Vector2D::New(v[0].get<double>(), v[1].get<double>());
    return true;
}

} // namespace

bool FieldCodec<Ref<Polygon2D>>::Read(const json& v, Ref<Polygon2D>& out, ReadContext& ctx)
{
    if (v.is_null()) {
        out = nullptr;
        return true;
    }
    if (!v.is_object() || !v.contains("points"))
        return ctx.Fail("expected a polygon {\"points\": [[x, y], ...], \"holes\": [...]} or null");
    for (const auto& [key, value] : v.items())
        if (key != "points" && key != "holes") {
            ReadContext::Scope scope(ctx, "." + key);
            return ctx.Fail("unknown key; a polygon has points and holes");
        }
    // Built apart and moved into out only at the end, so a failed read leaves the caller's polygon
    // as it was.
    Ref<Polygon2D> polygon = Polygon2D::New();
    {
        ReadContext::Scope scope(ctx, ".points");
        const json& points = v["points"];
        if (!points.is_array())
            return ctx.Fail("expected a list of points [x, y]");
        for (std::size_t i = 0; i < points.size(); ++i) {
            ReadContext::Scope item(ctx, "[" + std::to_string(i) + "]");
            Ref<Vector2D> p;
            if (!ReadPoint(points[i], p, ctx))
                return false;
            polygon->pointsList.push_back(std::move(p));
        }
    }
    if (auto it = v.find("holes"); it != v.end()) {
        ReadContext::Scope scope(ctx, ".holes");
        if (!it->is_array())
            return ctx.Fail("expected a list of polygons");
        for (std::size_t i = 0; i < it->size(); ++i) {
            ReadContext::Scope item(ctx, "[" + std::to_string(i) + "]");
            Ref<Polygon2D> hole;
            if (!Read((*it)[i], hole, ctx))
                return false;
            // Read takes null as a success, so a null hole has to be refused here; ToPixelSpace,
            // for one, dereferences holes without a test.
            if (!hole)
                return ctx.Fail("a hole cannot be null");
            polygon->holesList.push_back(std::move(hole));
        }
    }
    out = std::move(polygon);
    return true;
}

json FieldCodec<Ref<Polygon2D>>::Write(const Ref<Polygon2D>& v, WriteContext& ctx)
{
    if (!v)
        return nullptr;
    json points = json::array();
    for (const Ref<Vector2D>& p : v->pointsList) {
        // JSON has no number for NaN or infinity, and ReadPoint accepts nothing but numbers.
        if (!std::isfinite(p->x) || !std::isfinite(p->y))
            ctx.Fail("holds a point that is not finite");
        points.push_back({p->x, p->y});
    }
    json out = {{"points", std::move(points)}};
    // The key is left out when there are no holes, which reads back as the same empty list.
    if (!v->holesList.empty()) {
        json holes = json::array();
        for (const Ref<Polygon2D>& h : v->holesList)
            holes.push_back(Write(h, ctx));
        out["holes"] = std::move(holes);
    }
    return out;
}

} // namespace crease
