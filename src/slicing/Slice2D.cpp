/*
 * Fills and moves the record of one slice. The lists are taken from the spare lists on
 * construction and returned through KeepLists on destruction or before a move assignment
 * overwrites them, so successive slices reuse their storage.
 */
#include "slicing/Slice2D.h"

#include "geometry/FreeList.h"

#include <utility>

namespace crease {

// A slice's lists come from the spare lists: a cut makes a handful of them and its caller drops
// them soon after.
Slice2D::Slice2D()
    : slice(SpareLists<PointList>::Take()), slices(SpareLists<std::vector<PointList>>::Take()),
      collisions(SpareLists<PointList>::Take()), polygons(SpareLists<PolygonList>::Take())
{
}

Slice2D& Slice2D::operator=(Slice2D&& other) noexcept
{
    // The old lists go back to the spares before the new ones move in. A self-move has to skip
    // this, since it would give away the very lists being assigned.
    if (this != &other) {
        KeepLists();
        slice = std::move(other.slice);
        slices = std::move(other.slices);
        collisions = std::move(other.collisions);
        polygons = std::move(other.polygons);
    }
    return *this;
}

void Slice2D::KeepLists() noexcept
{
    SpareLists<PolygonList>::Keep(polygons);
    SpareLists<PointList>::Keep(collisions);
    // The inner lists go back first, while slices still holds them.
    for (PointList& cut : slices)
        SpareLists<PointList>::Keep(cut);
    SpareLists<std::vector<PointList>>::Keep(slices);
    SpareLists<PointList>::Keep(slice);
}

void Slice2D::AddSlice(const Pair2D& cut)
{
    PointList ends = SpareLists<PointList>::Take();
    ends.push_back(cut.A);
    ends.push_back(cut.B);
    slices.push_back(std::move(ends));
}

Slice2D Slice2D::Create(const Pair2D& newSlice)
{
    Slice2D result;
    result.slice.push_back(newSlice.A);
    result.slice.push_back(newSlice.B);
    return result;
}

Slice2D Slice2D::Create(const PointList& newSlice)
{
    Slice2D result;
    result.slice = newSlice;
    return result;
}

} // namespace crease
