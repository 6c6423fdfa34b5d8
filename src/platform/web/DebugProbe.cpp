#include "platform/web/DebugProbe.h"

#include <glm/geometric.hpp>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/LineRenderer.h"
#include "engine/RectTransform.h"
#include "level/BaseLevel.h"
#include "level/FoldLines2D.h"
#include "level/LineRenderComponent.h"

namespace crease {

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
        const Pair2D& line = lines[static_cast<std::size_t>(index)].line;
        const glm::vec2 a(static_cast<float>(line.A->x), static_cast<float>(line.A->y));
        const glm::vec2 b(static_cast<float>(line.B->x), static_cast<float>(line.B->y));
        const glm::vec2 middle = (a + b) * 0.5f;
        const float length = glm::length(b - a);
        const glm::vec2 along = length > 0.0f ? (b - a) / length : glm::vec2(1.0f, 0.0f);
        const glm::vec2 across(-along.y, along.x);
        // The middle itself first; where another line crosses there, a little along this one
        // (a tap is measured to the line's unit segment about its middle) or off to a side.
        std::optional<glm::vec2> found;
        for (float shift : {0.0f, 0.1f, -0.1f, 0.2f, -0.2f, 0.3f, -0.3f, 0.4f, -0.4f}) {
            for (float side : {0.0f, 0.05f, -0.05f, 0.1f, -0.1f}) {
                const glm::vec2 p = middle + shift * along + side * across;
                if (level->GetClosetLine(p) == index) {
                    found = p;
                    break;
                }
            }
            if (found)
                break;
        }
        if (!found)
            continue;
        const glm::vec3 screen = camera->WorldToScreenPoint({found->x, found->y, 0.0f});
        taps.push_back({index, {screen.x, screen.y}});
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
