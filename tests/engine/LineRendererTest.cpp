#include "engine/LineRenderer.h"

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Transform.h"

namespace crease {
namespace {

TEST(LineRendererTest, DashesRunAlongThePolylineAcrossCorners)
{
    Engine engine;
    LineRenderer* line = engine.CreateGameObject("line")->AddComponent<LineRenderer>();
    line->SetPositionCount(3);
    line->SetPosition(0, {0, 0, 0});
    line->SetPosition(1, {1, 0, 0});
    line->SetPosition(2, {1, 0.5f, 0});
    line->SetPosition(3, {9, 9, 9}); // past the end: ignored
    EXPECT_EQ(line->GetPosition(3), glm::vec3(0.0f));

    EXPECT_EQ(line->DrawnSegments().size(), 2u); // solid: one stretch per edge

    line->dashed = true;
    line->dashLength = 0.4f;
    line->gapLength = 0.2f;
    // Dashes [0, 0.4], [0.6, 1.0], then [1.2, 1.5] turns the corner at 1.0 into the second edge.
    const auto dashes = line->DrawnSegments();
    ASSERT_EQ(dashes.size(), 3u);
    EXPECT_NEAR(dashes[1].first.x, 0.6f, 1e-5f);
    EXPECT_NEAR(dashes[1].second.x, 1.0f, 1e-5f);
    EXPECT_NEAR(dashes[2].first.y, 0.2f, 1e-5f);
    EXPECT_NEAR(dashes[2].second.y, 0.5f, 1e-5f);

    // Local positions follow the object.
    line->useWorldSpace = false;
    line->transform()->SetPosition({0, 0, -0.003f});
    EXPECT_NEAR(line->WorldPositions()[2].z, -0.003f, 1e-7f);
}

} // namespace
} // namespace crease
