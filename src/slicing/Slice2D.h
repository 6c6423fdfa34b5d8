#pragma once

#include "geometry/Pair2D.h"
#include "geometry/Polygon2D.h"
#include "geometry/Vector2D.h"

#include <vector>

namespace crease {

// What a slice did: the line it was given, the chords it cut with, where it met the polygon and
// the pieces it made.
class Slice2D {
public:
    // The cutting line's own points.
    PointList slice;
    // Per cut that made pieces: the two ends of the lengthened chord.
    std::vector<PointList> slices;
    // Both ends of every chord, in chord order.
    PointList collisions;
    // The pieces; empty when nothing was cut.
    PolygonList polygons;

    Slice2D();
    Slice2D(const Slice2D&) = default;
    Slice2D& operator=(const Slice2D&) = default;
    Slice2D(Slice2D&&) noexcept = default;
    Slice2D& operator=(Slice2D&& other) noexcept;
    ~Slice2D() { KeepLists(); }

    static Slice2D Create() { return Slice2D(); }
    static Slice2D Create(const Pair2D& newSlice);
    static Slice2D Create(const PointList& newSlice);

    void AddSlice(const Pair2D& cut);
    void AddSlice(PointList list) { slices.push_back(std::move(list)); }
    void AddCollision(Ref<Vector2D> point) { collisions.push_back(std::move(point)); }
    void AddPolygon(Ref<Polygon2D> polygon) { polygons.push_back(std::move(polygon)); }
    // That very polygon object; nothing happens when it is not there.
    void RemovePolygon(const Ref<Polygon2D>& polygon) { Remove(polygons, polygon); }

private:
    // The lists go back to the spare lists (geometry/FreeList.h) for the next slice, in the order
    // of the members' own destruction.
    void KeepLists() noexcept;
};

} // namespace crease
