#pragma once

#include <string>

#include <glm/vec2.hpp>

namespace crease {

// A pointer event as the user interface hands it on: which pointer, and where on the screen
// (pixels from the bottom-left corner). This is the pointer that raised the event, never
// "the first touch".
struct PointerEventData {
    int pointerId = 0;
    glm::vec2 position{0.0f};

    // "PointerEventData(pointer 0 at 540.0, 960.0)", for log lines.
    std::string ToString() const;
};

// What an element does with pointers; the event system finds the first component implementing
// one of these on the hit object or above it.
class IPointerDownHandler {
public:
    virtual void OnPointerDown(const PointerEventData& data) = 0;

protected:
    ~IPointerDownHandler() = default;
};

// A press and a release on the same element.
class IPointerClickHandler {
public:
    virtual void OnPointerClick(const PointerEventData& data) = 0;

protected:
    ~IPointerClickHandler() = default;
};

} // namespace crease
