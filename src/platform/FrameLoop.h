#pragma once

#include <chrono>
#include <cstdint>

#include <glm/vec2.hpp>

namespace crease {

class Engine;
class Renderer;

// One frame of the played game, the same in the desktop window and in the browser: the real
// time since the last frame, the engine's frame at the screen's present size, then its picture
// into the default framebuffer. The caller presents it (a buffer swap; the browser does that
// by itself).
class FrameLoop {
public:
    enum class Result {
        Skipped, // no screen to draw on (a minimised window): nothing ran
        Stepped, // the game ran but nothing was drawn
        Drawn,
    };

    FrameLoop(Engine& engine, Renderer& renderer);

    Result Step(const glm::ivec2& framebufferSize, bool paused);
    std::uint64_t framesDrawn() const { return drawn; }
    // A scene the game moved to did not load: from that frame on the screen says so, and the
    // run ends with a failure when the player closes it.
    bool stopped() const { return stopShown; }

private:
    using Clock = std::chrono::steady_clock;
    Engine& engine;
    Renderer& renderer;
    Clock::time_point last;
    std::uint64_t drawn = 0;
    bool stopShown = false;
};

} // namespace crease
