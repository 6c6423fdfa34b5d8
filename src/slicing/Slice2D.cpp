#include "slicing/Slice2D.h"

namespace crease {

Slice2D Slice2D::Create(const Pair2D& newSlice)
{
    Slice2D result;
    result.slice = {newSlice.A, newSlice.B};
    return result;
}

Slice2D Slice2D::Create(const PointList& newSlice)
{
    Slice2D result;
    result.slice = newSlice;
    return result;
}

} // namespace crease
