/*
 * Creates canvases and laid-out elements in the caller's engine and compares screen rectangles
 * within a tolerance. The canvas comes first, since an element is created directly under its
 * parent's transform.
 */
#pragma once

// Small builders for user-interface tests: a canvas and elements placed by their layout fields.

#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/FrameSystems.h"
#include "engine/RectTransform.h"

#include <gtest/gtest.h>

namespace crease::test {

inline GameObject* MakeCanvas(Engine& engine, const std::string& name = "Canvas", int sortingOrder = 0)
{
    GameObject* o = engine.CreateGameObject(name);
    o->AddComponent<Canvas>()->sortingOrder = sortingOrder;
    return o;
}

// The defaults give a 100 x 100 element centred on its parent, so a test sets only what it is
// about.
struct Layout {
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 position{0.0f};
    glm::vec2 size{100.0f};
};

inline GameObject* MakeElement(Engine& engine, GameObject* parent, const std::string& name, const Layout& l)
{
    GameObject* o = engine.CreateGameObject(name, parent->transform());
    RectTransform* r = o->AddComponent<RectTransform>();
    r->anchorMin = l.anchorMin;
    r->anchorMax = l.anchorMax;
    r->pivot = l.pivot;
    r->anchoredPosition = l.position;
    r->sizeDelta = l.size;
    return o;
}

// Stretched over the whole parent.
inline Layout Stretch()
{
    // With the anchors in opposite corners the size is added to the parent's own, so zero means
    // exactly as large.
    return {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}};
}

// The fatal check guards the dereferences below but leaves only this helper; the calling test goes
// on.
inline void ExpectRect(const std::optional<UIRect>& got, const UIRect& want, const std::string& what)
{
    ASSERT_TRUE(got.has_value()) << what << ": not on a canvas";
    constexpr float tol = 1e-3f;
    EXPECT_NEAR(got->min.x, want.min.x, tol) << what;
    EXPECT_NEAR(got->min.y, want.min.y, tol) << what;
    EXPECT_NEAR(got->max.x, want.max.x, tol) << what;
    EXPECT_NEAR(got->max.y, want.max.y, tol) << what;
}

} // namespace crease::test
