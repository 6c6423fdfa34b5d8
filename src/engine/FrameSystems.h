#pragma once

#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/Input.h"
#include "engine/Handle.h"
#include "engine/Time.h"
#include "engine/TimedSequence.h"
#include "engine/Tween.h"

namespace crease {

class Camera;
class Component;
class Engine;

// The per-frame services that sit beside an engine's object tree: the clocks, the tweens, the
// timed sequences, the pointers, the screen and the cameras. The engine makes them with itself
// (its first frame callbacks) and drops them with itself. In each frame the clocks advance and
// the resources' preparations take a slice before any Start or Update; after the updates the
// timed sequences resume, then the tweens step.
class FrameSystems {
public:
    // Made by the engine only.
    explicit FrameSystems(Engine& engine);
    ~FrameSystems();
    FrameSystems(const FrameSystems&) = delete;
    FrameSystems& operator=(const FrameSystems&) = delete;

    static FrameSystems& Of(Engine& engine);
    // Those of Engine::Current(); there must be one.
    static FrameSystems& Current();

    Engine& engine() const { return owner; }

    // One frame of the loop: the engine's frame with `deltaSeconds` of real time, then the
    // pointers' end of frame. The window, the browser and the headless runner all step this way.
    void RunFrame(float deltaSeconds);

    Time time;
    TweenManager tweens{time};
    TimedSequenceRunner sequences{time};
    Input input;
    // The screen in pixels; headless runs use the reference portrait size.
    glm::vec2 screenSize{1080.0f, 1920.0f};

    // Cameras register themselves while enabled, in the order they were enabled.
    void AddCamera(Camera* camera);
    void RemoveCamera(Camera* camera);
    Camera* mainCamera() const;

private:
    Engine& owner;
    std::vector<Handle<Camera>> cameras;
};

// The current engine's services, in the game's vocabulary.
Time& GameTime();
TweenManager& Tweens();
// Starts a timed sequence owned by `owner` (it stops when the owner is destroyed), in the
// owner's engine; a null owner uses the current engine's runner and owns nothing.
SequenceHandle StartSequence(Component* owner, TimedSequence sequence);
int StopSequences(Component* owner);

} // namespace crease
