/*
 * Holds the sheet's description and edits it in place. DescribeFields ties the members to the
 * template and checks the line conditions on reading; the editing methods pass their index through
 * CheckPointIndex before touching a list. Points are held by reference, so moving one changes the
 * existing point and does not replace it.
 */
#include "level/MeshFolder2D.h"

#include "core/Format.h"
#include "core/Log.h"

namespace crease {

void MeshFolder2D::DescribeFields(FieldList& f)
{
    f.Add("mainImageMesh", &MeshFolder2D::mainImageMesh).Optional();
    f.Add("mainImageTexture", &MeshFolder2D::mainImageTexture).Optional();
    f.Add("foldLines", &MeshFolder2D::foldLines);
    f.Add("editType", &MeshFolder2D::editType).Optional();
    f.Add("polygon", &MeshFolder2D::polygon).Optional();
    f.Add("mainImagePolygon", &MeshFolder2D::mainImagePolygon).Optional();
    f.Add("handleRadius", &MeshFolder2D::handleRadius).Optional();
    f.Add("showPolygonOutline", &MeshFolder2D::showPolygonOutline).Optional();
    f.Add("showFoldLine", &MeshFolder2D::showFoldLine).Optional();
    // Returns the first fault found, prefixed with its place, such as
    // "foldLines[2].conditionWinLineList ", or an empty string when the conditions are in order.
    // The line's own index and the line count go along so that the names in a list can be checked
    // against them.
    f.Check<MeshFolder2D>([](const MeshFolder2D& folder) {
        const int count = static_cast<int>(folder.foldLines.size());
        for (int i = 0; i < count; ++i) {
            const FoldLines2D& line = folder.foldLines[static_cast<std::size_t>(i)];
            const std::string field = "foldLines[" + std::to_string(i) + "].";
            if (auto show = FoldLines2D::CheckNamedLines(line.conditionShowLineList, i, count); !show.empty())
                return field + "conditionShowLineList " + show;
            if (auto win = FoldLines2D::CheckNamedLines(line.conditionWinLineList, i, count); !win.empty())
                return field + "conditionWinLineList " + win;
        }
        return std::string();
    });
}

// `size` is the number of valid indices, not always the length of the list: an outline of 4 points
// passes 4 for MovePoint, giving 0..3, and 5 for AddPoint, giving 0..4. Callers must return at
// once on false.
bool MeshFolder2D::CheckPointIndex(int index, int size, const char* operation) const
{
    if (index >= 0 && index < size)
        return true;
    Log::Error(Format("MeshFolder2D.{0}: index {1} is outside 0..{2}; nothing changed", operation, index, size - 1));
    return false;
}

void MeshFolder2D::MovePoint(int index, glm::vec3 position)
{
    if (!polygon || !CheckPointIndex(index, static_cast<int>(polygon->pointsList.size()), "MovePoint"))
        return;
    polygon->pointsList[static_cast<size_t>(index)]->Set(position.x, position.y);
}

// The first point of a new outline has to go in at index 0. Inserting in the middle moves the
// later points up one index.
void MeshFolder2D::AddPoint(int index, glm::vec3 position)
{
    if (!polygon)
        polygon = Polygon2D::New();
    // Inserting at the end is allowed, so the valid range is one longer than the ring.
    if (!CheckPointIndex(index, static_cast<int>(polygon->pointsList.size()) + 1, "AddPoint"))
        return;
    polygon->AddPoint(Vector2D::New(position.x, position.y), index);
}

// Later points move down one index, so an index held from before the call may now name a different
// point.
void MeshFolder2D::RemovePoint(int index)
{
    if (!polygon || !CheckPointIndex(index, static_cast<int>(polygon->pointsList.size()), "RemovePoint"))
        return;
    polygon->pointsList.erase(polygon->pointsList.begin() + index);
}

// Both ends get a fresh point of their own, so moving one end does not move the other and
// GetFoldPosition has two points to read.
void MeshFolder2D::AddFoldine(glm::vec2 position)
{
    FoldLines2D line;
    line.line = Pair2D(Vector2D::New(position.x, position.y), Vector2D::New(position.x + 1.0, position.y));
    foldLines.push_back(std::move(line));
}

void MeshFolder2D::RemoveFoldlineAt(int index)
{
    if (!CheckPointIndex(index, static_cast<int>(foldLines.size()), "RemoveFoldlineAt"))
        return;
    foldLines.erase(foldLines.begin() + index);
}

// A bad index gives the origin, which a real end can also have; the error line in the log is what
// tells them apart. Both ends of the line must be set, as they are read without a check.
glm::vec3 MeshFolder2D::GetFoldPosition(int index, bool isStart) const
{
    if (!CheckPointIndex(index, static_cast<int>(foldLines.size()), "GetFoldPosition"))
        return glm::vec3(0.0f);
    const Pair2D& line = foldLines[static_cast<size_t>(index)].line;
    const Vector2D& p = isStart ? *line.A : *line.B;
    return glm::vec3(static_cast<float>(p.x), static_cast<float>(p.y), 0.0f);
}

// The position is in the same space as the stored line, with no transform applied, and z is
// dropped.
void MeshFolder2D::MoveFold(int index, bool isStart, glm::vec3 localHandlePosition)
{
    if (!CheckPointIndex(index, static_cast<int>(foldLines.size()), "MoveFold"))
        return;
    Pair2D& line = foldLines[static_cast<size_t>(index)].line;
    (isStart ? line.A : line.B)->Set(localHandlePosition.x, localHandlePosition.y);
}

void MeshFolder2D::GenerateMainTexturePolygon()
{
    // Without a picture object there is no extent to take; the outline stays as it was.
    Ref<Polygon2D> square = Polygon2D::New();
    // The corners run round the square in order, starting at the lower left; the outline would
    // cross itself in another order. A picture scaled by 2 at the world origin, without rotation,
    // gets corners at -1 and 1.
    square->AddPoint(-0.5f, -0.5f);
    square->AddPoint(-0.5f, 0.5f);
    square->AddPoint(0.5f, 0.5f);
    square->AddPoint(0.5f, -0.5f);
    if (const MeshFilter* picture = mainImageMesh.Get())
        mainImagePolygon = square->ToWorldSpace(picture->transform()->localToWorldMatrix());
}

void LevelData::DescribeFields(FieldList& f) { f.Add("mainTextureList", &LevelData::mainTextureList).Optional(); }

} // namespace crease
