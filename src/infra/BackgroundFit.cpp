/*
 * Fits a background mesh to the camera's view. Start and Update both call Fit, which finds the
 * camera, measures the view at the object's depth and compares that with what the mesh was last
 * made for. Only when something differs does it ask Layout for quads and write them into the
 * MeshFilter's mesh. Layout is pure arithmetic on a view centred on zero; Fit moves its result to
 * the camera's position and into the object's local space.
 */
#include "infra/BackgroundFit.h"

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/MeshRenderer.h"
#include "engine/Texture2D.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "infra/DataManager.h"

#include <cmath>

#include <glm/trigonometric.hpp>

namespace crease {

namespace {
// A little beyond the screen's edges, so no seam of the clear colour shows at a rounding.
constexpr float MARGIN = 1.02f;
// The shape of the shipped backgrounds, for a material without a picture yet.
constexpr float DEFAULT_ASPECT = 9.0f / 16.0f;
} // namespace

template <>
const std::vector<std::pair<BackgroundFitMode, const char*>>& EnumNames<BackgroundFitMode>()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<std::pair<BackgroundFitMode, const char*>> names = {{BackgroundFitMode::Cover, "Cover"},
                                                                                 {BackgroundFitMode::Tile, "Tile"}};
    return names;
}

void BackgroundFit::DescribeFields(FieldList& f)
{
    f.Add("cam", &BackgroundFit::cam).Optional();
    f.Add("fit", &BackgroundFit::fit).Optional();
}

void BackgroundFit::Register() { TypeRegistry::RegisterComponent<BackgroundFit>("BackgroundFit"); }

std::vector<BackgroundFit::Quad> BackgroundFit::Layout(BackgroundFitMode mode, const glm::vec2& view, float pictureAspect)
{
    // The negated comparisons also turn away NaN, which would pass a plain <= 0 test.
    if (!(view.x > 0.0f) || !(view.y > 0.0f))
        return {};
    if (!(pictureAspect > 0.0f))
        pictureAspect = DEFAULT_ASPECT;
    const glm::vec2 half = view * 0.5f;
    // A view no wider than the picture needs no copies at its sides, so Tile then falls through to
    // the single covering quad.
    if (mode == BackgroundFitMode::Tile && view.x / view.y > pictureAspect) {
        // Copies side by side, the picture's full height on the screen's, one in the middle.
        const float width = view.y * pictureAspect;
        // Copies needed on each side of the middle one, rounded up so the outer ones reach past
        // the edge. For a 2 x 1 view and a picture of aspect 0.5, width is 0.5 and (1 - 0.25) /
        // 0.5 = 1.5 gives 2: five copies from -1.25 to 1.25.
        const int each = static_cast<int>(std::ceil((half.x - width * 0.5f) / width));
        std::vector<Quad> quads;
        for (int k = -each; k <= each; ++k) {
            const float x = k * width;
            quads.push_back({{x - width * 0.5f, -half.y}, {x + width * 0.5f, half.y}, {0.0f, 0.0f}, {1.0f, 1.0f}});
        }
        return quads;
    }
    // One copy as large as covering needs: the share of it on screen in picture coordinates.
    const glm::vec2 picture = view.x / view.y > pictureAspect ? glm::vec2(view.x, view.x / pictureAspect)
                                                              : glm::vec2(view.y * pictureAspect, view.y);
    // Half the visible share on each axis, measured from the picture's middle. A 1 x 2 view with a
    // square picture enlarges it to 2 x 2, so shown is (0.25, 0.5): u runs from 0.25 to 0.75 and v
    // from 0 to 1.
    const glm::vec2 shown = view / picture * 0.5f;
    return {{-half, half, glm::vec2(0.5f) - shown, glm::vec2(0.5f) + shown}};
}

void BackgroundFit::Start() { Fit(); }

void BackgroundFit::Update() { Fit(); }

void BackgroundFit::Fit()
{
    // The scene's own camera wins, then the configuration's cached one; the main camera is asked
    // last, for when there is no configuration.
    Camera* camera = cam.Get();
    if (!camera)
        if (DataManager* data = DataManager::Instance())
            camera = data->camera();
    if (!camera)
        camera = Camera::main();
    MeshFilter* filter = gameObject()->GetComponent<MeshFilter>();
    MeshRenderer* renderer = gameObject()->GetComponent<MeshRenderer>();
    // Returns before anything is remembered, so the next frame tries again.
    if (!camera || !filter || !renderer || !renderer->material)
        return;
    const std::shared_ptr<Texture2D> picture = renderer->material->mainTexture();
    // Depth is taken along world z alone. At zero or less the height is not positive, Layout
    // returns no quads and the mesh is left empty.
    const float depth = transform()->position().z - camera->transform()->position().z;
    const float height = 2.0f * depth * std::tan(glm::radians(camera->fieldOfView) * 0.5f) * MARGIN;
    const glm::vec3 key(camera->aspect(), height, 0.0f);
    // Width in the upper 32 bits, height in the lower, so 1080 x 1920 and 1920 x 1080 differ. The
    // pointer alone would miss a new size behind the same address.
    const std::uint64_t size = picture ? (std::uint64_t(picture->width()) << 32) | std::uint64_t(picture->height()) : 0;
    if (made && key == madeFor && fit == madeFit && picture.get() == madePicture && size == madePictureSize)
        return;
    made = true;
    madeFor = key;
    madeFit = fit;
    madePicture = picture.get();
    madePictureSize = size;

    const float aspect = picture && picture->height() > 0 ? static_cast<float>(picture->width()) / picture->height()
                                                          : DEFAULT_ASPECT;
    const glm::vec3 centre = camera->transform()->position();
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec2> uv;
    std::vector<int> triangles;
    for (const Quad& q : Layout(fit, {height * key.x, height}, aspect)) {
        const int first = static_cast<int>(vertices.size());
        // From the lower left corner up and round clockwise; uvs must keep the same order.
        const glm::vec2 corners[] = {{q.min.x, q.min.y}, {q.min.x, q.max.y}, {q.max.x, q.max.y}, {q.max.x, q.min.y}};
        const glm::vec2 uvs[] = {{q.uvMin.x, q.uvMin.y}, {q.uvMin.x, q.uvMax.y}, {q.uvMax.x, q.uvMax.y}, {q.uvMax.x, q.uvMin.y}};
        for (int i = 0; i < 4; ++i) {
            const glm::vec3 world(centre.x + corners[i].x, centre.y + corners[i].y, transform()->position().z);
            // Undoes the object's own position, rotation and scale, so the drawn quad lands on the
            // computed world corners.
            vertices.push_back(transform()->InverseTransformPoint(world));
            uv.push_back(uvs[i]);
        }
        // Two triangles sharing the diagonal from corner 0 to corner 2; the second quad starts at
        // 4 and gets 4, 5, 6, 4, 6, 7.
        for (int i : {0, 1, 2, 0, 2, 3})
            triangles.push_back(first + i);
    }
    if (!filter->mesh)
        filter->mesh = std::make_shared<Mesh>();
    filter->mesh->SetData(std::move(vertices), std::move(triangles), std::move(uv));
}

} // namespace crease
