/*
 * Checks that a screen of another shape neither cuts the reference view nor leaves bare edges.
 * CameraFit's field of view is tested first as plain arithmetic and then on a live camera,
 * BackgroundFit first as a list of quads and then as the mesh it builds. ViewAt is the yardstick:
 * it gives the visible rectangle that the computed field of view and the built mesh are measured
 * against. The live tests change the camera or the picture, step one frame with Engine::Update and
 * then look at the result.
 */
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/MeshRenderer.h"
#include "engine/Texture2D.h"
#include "engine/Transform.h"
#include "infra/BackgroundFit.h"
#include "infra/CameraFit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <glm/trigonometric.hpp>

namespace crease {
namespace {

// What a camera of vertical view `fov` shows `depth` units in front of it, at `aspect`.
glm::vec2 ViewAt(float fov, float aspect, float depth)
{
    // Half the angle and the depth form a right triangle, so half the height is depth * tan(fov /
    // 2). For 60 degrees at depth 10 the height is 11.55, and at aspect 0.5625 the width is 6.50.
    const float height = 2.0f * depth * std::tan(glm::radians(fov) * 0.5f);
    return {height * aspect, height};
}

TEST(CameraFit, KeepsTheReferenceWidthOnNarrowerScreensAndTheHeightOnWiderOnes)
{
    const glm::vec2 reference = ViewAt(60.0f, 0.5625f, 10.0f);
    // The last three are narrower than the reference. At 0.45 the width of 6.50 needs a height of
    // 14.43, so the angle grows from 60 to about 71.6 degrees; at 1.0 the height of 11.55 stays
    // and the width grows to match it.
    for (const float aspect : {0.5625f, 0.75f, 1.0f, 16.0f / 9.0f, 844.0f / 390.0f, 0.45f, 9.0f / 19.5f, 390.0f / 844.0f}) {
        const float fov = CameraFit::FieldOfViewFor(60.0f, 0.5625f, aspect);
        const glm::vec2 view = ViewAt(fov, aspect, 10.0f);
        EXPECT_GE(view.x, reference.x * 0.9999f) << aspect;
        EXPECT_GE(view.y, reference.y * 0.9999f) << aspect;
        // The tighter side is the reference's: nothing of the 9 : 16 view is lost, nothing shrinks more than needed.
        EXPECT_NEAR(std::min(view.x / reference.x, view.y / reference.y), 1.0f, 1e-4f) << aspect;
    }
    EXPECT_EQ(CameraFit::FieldOfViewFor(60.0f, 0.5625f, 0.0f), 60.0f) << "a screen of no size keeps the view";
}

TEST(CameraFit, FollowsTheScreenAsItChangesShape)
{
    Engine engine;
    GameObject* object = engine.CreateGameObject("Main Camera");
    Camera* camera = object->AddComponent<Camera>();
    // Set before CameraFit is added, because the fit takes its reference from the camera.
    camera->fieldOfView = 50.0f;
    camera->SetAspect(0.5625f);
    CameraFit* fit = object->AddComponent<CameraFit>();
    engine.Update(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(fit->referenceFieldOfView, 50.0f) << "the camera's own view is the reference";
    EXPECT_FLOAT_EQ(camera->fieldOfView, 50.0f);
    camera->SetAspect(0.45f);
    engine.Update(1.0f / 60.0f);
    // Worked out from the reference of 50, not from the angle of the last frame, so repeated
    // changes do not add up.
    EXPECT_FLOAT_EQ(camera->fieldOfView, CameraFit::FieldOfViewFor(50.0f, 0.5625f, 0.45f));
    EXPECT_GT(camera->fieldOfView, 50.0f);
    // Wider than the reference, so the angle must come back to 50 after having been widened.
    camera->SetAspect(1.5f);
    engine.Update(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 50.0f);
}

// The picture's proportions on every quad: world size over picture share, the same both ways.
void ExpectUnstretched(const BackgroundFit::Quad& q, float pictureAspect, const std::string& what)
{
    const glm::vec2 size = q.max - q.min;
    const glm::vec2 share = q.uvMax - q.uvMin;
    ASSERT_GT(share.x, 0.0f) << what;
    ASSERT_GT(share.y, 0.0f) << what;
    // Dividing by the share gives the size the whole picture would have. A 16 by 9 quad showing
    // the full width and 0.3164 of the height stands for 16 by 28.44, which is 0.5625.
    EXPECT_NEAR((size.x / share.x) / (size.y / share.y), pictureAspect, 1e-4f) << what;
    EXPECT_GE(q.uvMin.x, -1e-6f) << what;
    EXPECT_GE(q.uvMin.y, -1e-6f) << what;
    EXPECT_LE(q.uvMax.x, 1.0f + 1e-6f) << what;
    EXPECT_LE(q.uvMax.y, 1.0f + 1e-6f) << what;
}

TEST(BackgroundFitLayout, CoversTheWholeViewWithoutStretchingThePicture)
{
    struct Case {
        BackgroundFitMode fit;
        glm::vec2 view;
        std::size_t quads;
    };
    const float picture = 9.0f / 16.0f;
    // Tile counts follow from whole copies as high as the view, with one centred. A view of 16 by
    // 9 has copies 5.06 wide and spans 3.16 of them, which takes 5. For 12 by 16 the span is 1.33
    // and so 3, for 30 by 8 it is 6.67 and so 7.
    const Case cases[] = {
        {BackgroundFitMode::Cover, {9, 16}, 1},     {BackgroundFitMode::Cover, {16, 9}, 1},
        {BackgroundFitMode::Cover, {6, 16}, 1},     {BackgroundFitMode::Cover, {30, 8}, 1},
        {BackgroundFitMode::Tile, {9, 16}, 1},      {BackgroundFitMode::Tile, {6, 16}, 1},
        {BackgroundFitMode::Tile, {16, 9}, 5},      {BackgroundFitMode::Tile, {12, 16}, 3},
        {BackgroundFitMode::Tile, {30, 8}, 7},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.fit == BackgroundFitMode::Tile ? "tile " : "cover ") +
                                 std::to_string(c.view.x) + " x " + std::to_string(c.view.y);
        const std::vector<BackgroundFit::Quad> quads = BackgroundFit::Layout(c.fit, c.view, picture);
        ASSERT_EQ(quads.size(), c.quads) << what;
        glm::vec2 low(1e9f), high(-1e9f);
        for (const BackgroundFit::Quad& q : quads) {
            ExpectUnstretched(q, picture, what);
            low = glm::min(low, q.min);
            high = glm::max(high, q.max);
        }
        EXPECT_LE(low.x, -c.view.x / 2 + 1e-4f) << what;
        EXPECT_LE(low.y, -c.view.y / 2 + 1e-4f) << what;
        EXPECT_GE(high.x, c.view.x / 2 - 1e-4f) << what;
        EXPECT_GE(high.y, c.view.y / 2 - 1e-4f) << what;
        if (c.fit == BackgroundFitMode::Tile && quads.size() > 1) {
            // Whole copies edge to edge, the middle one centred, as the picture sits on a phone.
            for (std::size_t i = 0; i < quads.size(); ++i) {
                EXPECT_EQ(quads[i].uvMin, glm::vec2(0.0f)) << what;
                EXPECT_EQ(quads[i].uvMax, glm::vec2(1.0f)) << what;
                if (i > 0) {
                    EXPECT_NEAR(quads[i].min.x, quads[i - 1].max.x, 1e-4f) << what;
                }
            }
            // The counts above 1 are odd, so this is the true middle: index 2 of 5. Its edges
            // cancel out when it is centred on 0.
            const BackgroundFit::Quad& middle = quads[quads.size() / 2];
            EXPECT_NEAR(middle.min.x + middle.max.x, 0.0f, 1e-4f) << what;
        }
    }
    EXPECT_TRUE(BackgroundFit::Layout(BackgroundFitMode::Cover, {0, 9}, picture).empty());
}

// A camera 10 before the paper and a background 2 behind it, as in the gameplay scene.
struct Background : ::testing::Test {
    Background()
    {
        GameObject* cameraObject = engine.CreateGameObject("Main Camera");
        // The background stands at z 2, so it is 12 from the camera, the depth the mesh test hands
        // to ViewAt.
        cameraObject->transform()->SetPosition({0, 0, -10});
        camera = cameraObject->AddComponent<Camera>();
        GameObject* object = engine.CreateGameObject("Background");
        object->transform()->SetPosition({0, 0, 2});
        filter = object->AddComponent<MeshFilter>();
        renderer = object->AddComponent<MeshRenderer>();
        renderer->material = std::make_shared<Material>();
        renderer->material->SetMainTexture(std::make_shared<Texture2D>(9, 16));
        fit = object->AddComponent<BackgroundFit>();
        fit->cam = camera;
    }
    // The mesh's extent in the plane of the background, relative to the camera's axis.
    std::pair<glm::vec2, glm::vec2> Extent() const
    {
        glm::vec2 low(1e9f), high(-1e9f);
        for (const glm::vec3& v : filter->mesh->vertices()) {
            const glm::vec3 world = renderer->transform()->TransformPoint(v);
            EXPECT_NEAR(world.z, 2.0f, 1e-5f);
            low = glm::min(low, glm::vec2(world));
            high = glm::max(high, glm::vec2(world));
        }
        return {low, high};
    }
    Engine engine;
    Camera* camera = nullptr;
    MeshFilter* filter = nullptr;
    MeshRenderer* renderer = nullptr;
    BackgroundFit* fit = nullptr;
};

TEST_F(Background, ItsMeshCoversWhatTheCameraSeesAndIsRemadeOnlyWhenThatChanges)
{
    // One fixture goes through all three shapes, so the later two also test that an existing mesh
    // is remade.
    for (const float aspect : {0.5625f, 16.0f / 9.0f, 0.45f}) {
        camera->SetAspect(aspect);
        engine.Update(1.0f / 60.0f);
        ASSERT_TRUE(filter->mesh);
        const glm::vec2 view = ViewAt(camera->fieldOfView, aspect, 12.0f);
        const auto [low, high] = Extent();
        EXPECT_LE(low.x, -view.x / 2) << aspect;
        EXPECT_LE(low.y, -view.y / 2) << aspect;
        EXPECT_GE(high.x, view.x / 2) << aspect;
        EXPECT_GE(high.y, view.y / 2) << aspect;
        EXPECT_LT(high.y, view.y / 2 * 1.05f) << aspect << ": covering, not much more";
    }
    const std::uint64_t version = filter->mesh->version();
    engine.Update(1.0f / 60.0f);
    EXPECT_EQ(filter->mesh->version(), version) << "nothing changed, nothing remade";
    fit->fit = BackgroundFitMode::Tile;
    engine.Update(1.0f / 60.0f);
    EXPECT_NE(filter->mesh->version(), version) << "a new fit is a new mesh";
    const std::uint64_t tiled = filter->mesh->version();
    // Square instead of 9 by 16, so the old layout would stretch it.
    renderer->material->SetMainTexture(std::make_shared<Texture2D>(16, 16));
    engine.Update(1.0f / 60.0f);
    EXPECT_NE(filter->mesh->version(), tiled) << "a new picture is a new mesh";
}

} // namespace
} // namespace crease
