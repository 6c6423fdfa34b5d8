#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <glm/vec2.hpp>

namespace crease {

// A pointer (finger or mouse button) in screen pixels, origin at the bottom-left corner.
struct PointerEvent {
    int pointerId = 0;
    glm::vec2 position{0.0f};
};

struct Touch {
    enum class Phase { Began, Moved, Stationary, Ended };
    int fingerId = 0;
    glm::vec2 position{0.0f};
    Phase phase = Phase::Began;
};

// The pointers of one engine. The platform (window, browser or headless script) reports presses
// and releases; the user interface registers pointer-down and pointer-up handlers that hit-test
// from the top (a button is pressed by a release inside it). Handlers run at once, in the order
// they were added.
class Input {
public:
    using PointerHandler = std::function<void(const PointerEvent&)>;
    using HandlerId = std::uint64_t;

    HandlerId AddPointerDownHandler(PointerHandler handler);
    void RemovePointerDownHandler(HandlerId id);
    std::size_t pointerDownHandlerCount() const { return handlers.size(); }
    HandlerId AddPointerUpHandler(PointerHandler handler);
    void RemovePointerUpHandler(HandlerId id);

    void PointerDown(const PointerEvent& event);
    void PointerMove(const PointerEvent& event);
    void PointerUp(const PointerEvent& event);
    // Drops the touches that ended and marks the rest stationary; the frame loop calls it after
    // every frame.
    void EndFrame();

    const std::vector<Touch>& touches() const { return current; }
    int touchCount() const { return static_cast<int>(current.size()); }
    // A pointer-down handler that needs a position should take the event's, not the first touch.
    const Touch* GetTouch(int index) const;

private:
    struct Handler {
        HandlerId id;
        PointerHandler fn;
    };
    static void CallEach(std::vector<Handler>& list, const PointerEvent& event);
    std::vector<Handler> handlers;
    std::vector<Handler> upHandlers;
    HandlerId nextId = 1;
    std::vector<Touch> current;
};

} // namespace crease
