#include "engine/RenderTypes.h"

#include "engine/Camera.h"
#include "engine/LineRenderer.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/MeshRenderer.h"
#include "engine/ParticleSystem.h"
#include "engine/Resources.h"
#include "engine/Texture2D.h"
#include "engine/TypeRegistry.h"

namespace crease {

void RegisterRenderTypes()
{
    TypeRegistry::RegisterComponent<Camera>("Camera");
    TypeRegistry::RegisterComponent<MeshFilter>("MeshFilter");
    TypeRegistry::RegisterComponent<MeshRenderer>("MeshRenderer");
    TypeRegistry::RegisterComponent<LineRenderer>("LineRenderer");
    TypeRegistry::RegisterComponent<ParticleSystem>("ParticleSystem");
    TypeRegistry::RegisterAsset<Material>("Material");
    TypeRegistry::RegisterAsset<Mesh>("Mesh");
    Resources::RegisterFileLoader<Texture2D>(
        ".png", [](const std::vector<unsigned char>& bytes, const std::string& file, std::string& error) -> std::shared_ptr<void> {
            return Texture2D::DecodePNG(bytes, file, error);
        });
    Resources::RegisterFileLoader<Texture2D>(
        ".svg", [](const std::vector<unsigned char>& bytes, const std::string& file, std::string& error) -> std::shared_ptr<void> {
            return Texture2D::DecodeSVG(bytes, file, error);
        });
}

} // namespace crease
