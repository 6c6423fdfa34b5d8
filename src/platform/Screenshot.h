#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/GL.h"

namespace crease {

// A framebuffer of its own (colour texture and depth), so a screenshot has exactly the asked
// size whatever the window manager does with the window.
class OffscreenTarget {
public:
    OffscreenTarget() = default;
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    bool Create(const glm::ivec2& size, std::string& error);
    void Bind() const;
    glm::ivec2 size() const { return extent; }

private:
    GLuint framebuffer = 0;
    GLuint colour = 0;
    GLuint depth = 0;
    glm::ivec2 extent{0};
};

// The bound framebuffer's pixels, RGBA, top row first (as images are stored).
std::vector<std::uint8_t> ReadPixels(const glm::ivec2& size);
// Writes them as a PNG; false with `error` naming the file otherwise.
bool WritePNG(const std::string& path, const glm::ivec2& size, const std::vector<std::uint8_t>& rgbaTopFirst,
              std::string& error);

} // namespace crease
