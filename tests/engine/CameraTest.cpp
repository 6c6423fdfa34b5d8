/*
 * Checks that a perspective camera turns screen points into rays and world points into screen
 * points in a way that agrees with plain geometry, and that the static lookup of the main camera
 * follows the enabled and active state. Each test starts with a new engine and one camera ten
 * units in front of the plane z = 0, looking along +z. The conversion tests follow a ray to that
 * plane and compare the hit with a worked or known world point.
 */
#include "engine/Camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/Engine.h"
#include "engine/FrameSystems.h"
#include "engine/Transform.h"

namespace crease {
namespace {

class CameraTest : public ::testing::Test {
protected:
    Engine engine;
    Camera* camera = nullptr;

    void SetUp() override
    {
        GameObject* object = engine.CreateGameObject("Main Camera");
        object->transform()->SetPosition({0, 0, -10});
        camera = object->AddComponent<Camera>();
    }

    // Where the ray through a screen point meets the paper plane z = 0.
    bool HitPaper(const glm::vec2& screen, glm::vec3& hit) const
    {
        const Ray ray = camera->ScreenPointToRay(screen);
        float enter = 0.0f;
        const bool hits = Plane({0, 0, -1}, {0, 0, 0}).Raycast(ray, enter);
        // Filled in on a miss too, so it means something only when the result is true.
        hit = ray.GetPoint(enter);
        return hits;
    }
};

TEST_F(CameraTest, ScreenPointsLandOnThePaperWhereThePerspectivePutsThem)
{
    // From 10 units away, half the visible height is 10 * tan(30°), about 5.77, and the aspect
    // 1080 / 1920 = 0.5625 makes half the width about 3.25.
    const float halfHeight = 10.0f * std::tan(glm::radians(30.0f)); // 60 degrees vertical view
    struct Case {
        glm::vec2 screen;
        glm::vec2 paper;
    };
    const Case cases[] = {
        {{540, 960}, {0, 0}},
        {{540, 1920}, {0, halfHeight}},
        {{1080, 960}, {halfHeight * 0.5625f, 0}},
        {{0, 0}, {-halfHeight * 0.5625f, -halfHeight}},
    };
    EXPECT_FLOAT_EQ(camera->aspect(), 0.5625f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << ", " << c.screen.y);
        glm::vec3 hit;
        ASSERT_TRUE(HitPaper(c.screen, hit));
        EXPECT_NEAR(hit.x, c.paper.x, 1e-4f);
        EXPECT_NEAR(hit.y, c.paper.y, 1e-4f);
        EXPECT_NEAR(hit.z, 0.0f, 1e-5f);
    }
}

TEST_F(CameraTest, WorldToScreenAndBackThroughAMovedTurnedCamera)
{
    camera->transform()->SetPosition({1.5f, -2, -12});
    camera->transform()->SetEulerAngles({10, -5, 3});
    // Both directions must use the aspect set here; if one kept 0.5625, x would not come back.
    camera->SetAspect(0.75f);
    for (const glm::vec3 world : {glm::vec3(0, 0, 0), glm::vec3(2.5f, 3, 0), glm::vec3(-1, -4.25f, 0)}) {
        const glm::vec3 screen = camera->WorldToScreenPoint(world);
        EXPECT_GT(screen.z, 0.0f); // in front of the camera
        glm::vec3 hit;
        ASSERT_TRUE(HitPaper({screen.x, screen.y}, hit));
        EXPECT_NEAR(hit.x, world.x, 1e-3f);
        EXPECT_NEAR(hit.y, world.y, 1e-3f);
    }
}

TEST_F(CameraTest, APlaneBehindTheCameraOrAlongTheRayIsMissed)
{
    camera->transform()->SetPosition({0, 0, 10}); // past the paper, still looking along +z
    glm::vec3 hit;
    EXPECT_FALSE(HitPaper({540, 960}, hit));

    Ray along;
    along.direction = {1, 0, 0};
    // Starts at 1 so that the check for 0 shows Raycast writes it even for a ray parallel to the
    // plane.
    float enter = 1.0f;
    EXPECT_FALSE(Plane({0, 0, -1}, {0, 0, 0}).Raycast(along, enter));
    EXPECT_EQ(enter, 0.0f);
}

TEST_F(CameraTest, MainIsTheFirstEnabledMainCameraOnAnActiveObject)
{
    Camera* second = engine.CreateGameObject("Second")->AddComponent<Camera>();
    Camera* overlay = engine.CreateGameObject("Overlay")->AddComponent<Camera>();
    // This camera stays enabled and active to the end, so only the flag keeps it from being found
    // when nullptr is expected.
    overlay->isMainCamera = false;
    EXPECT_EQ(Camera::main(), camera);
    camera->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), second);
    second->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    engine.DestroyImmediate(second->gameObject());
    camera->gameObject()->SetActive(true);
    EXPECT_EQ(Camera::main(), camera);
}

} // namespace
} // namespace crease
