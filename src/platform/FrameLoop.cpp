/*
 * Advances the game by the real time since the previous call, then draws it. The clock and the
 * audio come before the size check, so while a minimised window is still stepped its sound is fed
 * and the skipped time stays out of the next delta.
 */
#include "platform/FrameLoop.h"

#include <algorithm>

#include "engine/AudioBackend.h"
#include "engine/Engine.h"
#include "engine/FrameSystems.h"
#include "platform/CannotGoOn.h"
#include "platform/GL.h"
#include "platform/Renderer.h"

namespace crease {

FrameLoop::FrameLoop(Engine& e, Renderer& r) : engine(e), renderer(r), last(Clock::now()) {}

FrameLoop::Result FrameLoop::Step(const glm::ivec2& size, bool paused)
{
    const Clock::time_point now = Clock::now();
    // A long stall (a dragged window, a debugger, a hidden browser tab) must not become one
    // giant step.
    const float delta = std::min(static_cast<float>(std::chrono::duration<double>(now - last).count()), 0.1f);
    last = now;
    AudioBackend::Current().Update();
    if (size.x <= 0 || size.y <= 0) return Result::Skipped;
    FrameSystems& systems = FrameSystems::Of(engine);
    systems.screenSize = glm::vec2(size);
    systems.RunFrame(delta);
    // The flag latches, so the notice goes up once even if failedScene() stays set.
    if (!stopShown && !engine.failedScene().empty()) {
        stopShown = true;
        ShowCannotGoOn(engine);
    }
    if (paused && size.x <= 1) return Result::Stepped;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    renderer.Render(engine, size);
    ++drawn;
    return Result::Drawn;
}

} // namespace crease
