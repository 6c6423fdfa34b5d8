/*
 * Connects the engine's components, assets and picture formats to the type registry and the
 * resource loaders. Files ending in .svg get two loaders: one decodes in a single call, the other
 * starts a drawing that Resources advances slice by slice. Both must yield the same asset type,
 * because a prepared picture is cached under the type recorded for its extension.
 */
#include "engine/RenderTypes.h"

#include "engine/Camera.h"
#include "engine/LineRenderer.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/MeshRenderer.h"
#include "engine/ParticleSystem.h"
#include "engine/Resources.h"
#include "engine/SvgDrawing.h"
#include "engine/Texture2D.h"
#include "engine/TypeRegistry.h"

namespace crease {

namespace {
// A drawing prepared ahead of its use, a band of rows a frame.
class StagedDrawing : public StagedLoad {
public:
    explicit StagedDrawing(std::unique_ptr<SvgDrawing> d) : drawing(std::move(d)) {}
    bool Step() override
    {
        // done() is asked after the step, so the call that does the last slice already reports the
        // end.
        drawing->Step();
        return drawing->done();
    }
    // Resources may call this before Step has returned true, when a load needs the picture at
    // once.
    std::shared_ptr<void> Finish(std::string& error) override { return drawing->Finish(error); }

private:
    std::unique_ptr<SvgDrawing> drawing;
};
} // namespace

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
    Resources::RegisterStagedLoader(
        ".svg", [](const std::vector<unsigned char>& bytes, const std::string& file, std::string& error) -> std::unique_ptr<StagedLoad> {
            std::unique_ptr<SvgDrawing> drawing = SvgDrawing::Begin(bytes, file, error);
            // Wrapping a null drawing would give a non-null load, and the caller's null test would
            // miss the failure.
            if (!drawing)
                return nullptr;
            return std::make_unique<StagedDrawing>(std::move(drawing));
        });
}

} // namespace crease
