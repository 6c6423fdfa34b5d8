#include "platform/web/DebugProbe.h"

#include <glm/geometric.hpp>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/LineRenderer.h"
#include "engine/Ray.h"
#include "engine/RectTransform.h"
#include "level/BaseLevel.h"
#include "level/FoldLines2D.h"
#include "level/LineRenderComponent.h"

namespace crease {

namespace {

// The level's pick for a tap at a screen point, found as the game's tap handlers find it: the
// camera's ray onto the paper.
int PickedAt(const BaseLevel& level, const Camera& camera, const glm::vec2& screen)
{
    const Ray ray = camera.ScreenPointToRay(screen);
    float enter = 0.0f;
    if (!Plane({0, 0, -1}, {0, 0, 0}).Raycast(ray, enter))
        return -1;
    const glm::vec3 hit = ray.GetPoint(enter);
    return level.GetClosetLine({hit.x, hit.y});
}

// A point is only worth giving when a tap a few pixels beside it picks the same line: the page
// turns it into CSS pixels and back, and a finger is not exact either.
constexpr float MARGIN_PIXELS = 4.0f;

bool PicksSteadily(const BaseLevel& level, const Camera& camera, const glm::vec2& screen, int foldlineIndex)
{
    for (const glm::vec2 offset : {glm::vec2(0, 0), glm::vec2(MARGIN_PIXELS, 0), glm::vec2(-MARGIN_PIXELS, 0),
                                   glm::vec2(0, MARGIN_PIXELS), glm::vec2(0, -MARGIN_PIXELS)})
        if (PickedAt(level, camera, screen + offset) != foldlineIndex)
            return false;
    return true;
}

} // namespace

std::vector<FoldLineTap> FoldLineTapPoints(Engine& engine)
{
    engine.MakeCurrent();
    std::vector<FoldLineTap> taps;
    Camera* camera = Camera::main();
    BaseLevel* level = engine.FindObjectOfType<BaseLevel>();
    if (camera == nullptr || level == nullptr || !level->lineRenderComponent)
        return taps;
    const std::vector<FoldLines2D>& lines = level->FoldLines();
    for (const auto& [index, renderer] : level->lineRenderComponent->lineRenderDict) {
        const LineRenderer* drawn = renderer.Get();
        if (drawn == nullptr || !drawn->gameObject()->activeInHierarchy() || index < 0 ||
            index >= static_cast<int>(lines.size()))
            continue;
        // Where the line is drawn: a tap is measured to that stretch.
        const std::vector<glm::vec3> ends = drawn->WorldPositions();
        if (ends.size() != 2)
            continue;
        const glm::vec2 a(ends[0].x, ends[0].y);
        const glm::vec2 b(ends[1].x, ends[1].y);
        const glm::vec2 middle = (a + b) * 0.5f;
        const float length = glm::length(b - a);
        const glm::vec2 along = length > 0.0f ? (b - a) / length : glm::vec2(1.0f, 0.0f);
        const glm::vec2 across(-along.y, along.x);
        // The middle itself first; where another line crosses there, a little along this one
        // or off to a side.
        std::optional<glm::vec2> found;
        for (float shift : {0.0f, 0.1f, -0.1f, 0.2f, -0.2f, 0.3f, -0.3f, 0.4f, -0.4f}) {
            for (float side : {0.0f, 0.05f, -0.05f, 0.1f, -0.1f}) {
                const glm::vec2 world = middle + shift * along + side * across;
                const glm::vec3 screen = camera->WorldToScreenPoint({world.x, world.y, 0.0f});
                if (PicksSteadily(*level, *camera, {screen.x, screen.y}, index)) {
                    found = glm::vec2(screen.x, screen.y);
                    break;
                }
            }
            if (found)
                break;
        }
        if (found)
            taps.push_back({index, *found});
    }
    return taps;
}

std::optional<glm::vec2> ScreenCentreOf(Engine& engine, std::string_view name)
{
    engine.MakeCurrent();
    for (GameObject* object : engine.AllObjects(false)) {
        if (object->name != name || !object->activeInHierarchy())
            continue;
        if (const std::optional<UIRect> rect = ScreenRectOf(*object))
            return rect->center();
    }
    return std::nullopt;
}

} // namespace crease
