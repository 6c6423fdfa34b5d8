#include "level/MeshFolder2D.h"

namespace crease {

void MeshFolder2D::DescribeFields(FieldList& f)
{
    f.Add("mainImageMesh", &MeshFolder2D::mainImageMesh).Optional();
    f.Add("mainImageTexture", &MeshFolder2D::mainImageTexture).Optional();
    f.Add("foldLines", &MeshFolder2D::foldLines);
}

void LevelData::DescribeFields(FieldList& f) { f.Add("mainTextureList", &LevelData::mainTextureList).Optional(); }

} // namespace crease
