#pragma once

#include "geometry/Polygon2D.h"
#include "paper/EngineTypes.h"

namespace crease {

// A polygon in scene and template files: {"points": [[x, y], ...], "holes": [polygon, ...]}
// ("holes" may be left out), or null. Points are read as written, without the grid snap, so an
// authored outline comes back exactly as it was saved.
template <>
struct FieldCodec<Ref<Polygon2D>> {
    static bool Read(const json& v, Ref<Polygon2D>& out, ReadContext& ctx);
    static json Write(const Ref<Polygon2D>& v, WriteContext& ctx);
    static void Remap(Ref<Polygon2D>&, const RemapFn&) {}
};

} // namespace crease
