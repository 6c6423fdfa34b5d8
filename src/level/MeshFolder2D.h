#pragma once

#include "geometry/Polygon2D.h"
#include "level/FoldLines2D.h"
#include "paper/EngineTypes.h"
#include "paper/PolygonField.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <vector>

namespace crease {

enum class MeshCreatorEditType { MeshEdit = 0, FoldEdit = 1 };

// The authored description of a level's sheet, on the level's object: the flat picture and the
// fold lines for play, and the outline and editing operations a level-making tool uses. Nothing
// in play calls the editing operations. An index outside its list changes nothing and writes one
// error line: a tool's slip must not corrupt the level it edits.
class MeshFolder2D : public Component {
public:
    // The whole picture as one quad, shown flat during play.
    Handle<MeshFilter> mainImageMesh;
    std::shared_ptr<Texture2D> mainImageTexture;
    std::vector<FoldLines2D> foldLines;

    MeshCreatorEditType editType = MeshCreatorEditType::MeshEdit;
    Ref<Polygon2D> polygon;          // the sheet's outline
    Ref<Polygon2D> mainImagePolygon; // the picture's outline in the scene
    float handleRadius = 0.02f;
    bool showPolygonOutline = true;
    bool showFoldLine = true;

    // The sheet's outline; only x and y of a position count, the outline stays in the plane.
    void MovePoint(int index, glm::vec3 position);
    void AddPoint(int index, glm::vec3 position);
    void RemovePoint(int index);

    // A new line from (x, y) to (x + 1, y) without conditions; removing one moves the later lines
    // down an index (conditions naming them are the designer's to fix).
    void AddFoldine(glm::vec2 position);
    void RemoveFoldlineAt(int index);
    glm::vec3 GetFoldPosition(int index, bool isStart) const;
    void MoveFold(int index, bool isStart, glm::vec3 localHandlePosition);

    // The picture quad's own extent, the square of side 1 about its origin, in world space.
    void GenerateMainTexturePolygon();

    static void DescribeFields(FieldList& f);

private:
    bool CheckPointIndex(int index, int size, const char* operation) const;
};

// The level's picture cut up: one texture per piece of the picture layer, in the layer's order.
class LevelData : public Component {
public:
    std::vector<std::shared_ptr<Texture2D>> mainTextureList;

    static void DescribeFields(FieldList& f);
};

} // namespace crease
