/*
 * Keeps emptied polygons for reuse: Recycle stores them and NewPolygon takes the latest one back
 * before making another. The store is per thread, so it needs no lock.
 */
#include "slicing/SliceScratch.h"

namespace crease::linear {

Scratch& TheScratch()
{
    thread_local Scratch scratch;
    return scratch;
}

Ref<Polygon2D> NewPolygon()
{
    PolygonList& spares = TheScratch().spares;
    if (spares.empty())
        return Polygon2D::New(SpareLists<PointList>::Take());
    Ref<Polygon2D> polygon = std::move(spares.back());
    spares.pop_back();
    return polygon;
}

void Recycle(Ref<Polygon2D>&& polygon)
{
    constexpr std::size_t keep = 8;
    constexpr std::size_t largest = 1024;
    PolygonList& spares = TheScratch().spares;
    // A polygon held elsewhere must not be emptied. The other two limits bound what is kept.
    if (polygon->RefCount() != 1 || spares.size() >= keep || polygon->pointsList.capacity() > largest) {
        polygon = nullptr;
        return;
    }
    polygon->pointsList.clear();
    polygon->holesList.clear();
    spares.push_back(std::move(polygon));
}

} // namespace crease::linear
