#include "engine/FrameSystems.h"


#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Resources.h"

namespace crease {

FrameSystems::FrameSystems(Engine& engine) : owner(engine)
{
    engine.AddFrameCallback(FramePhase::BeforeUpdate, [this](float delta) {
        // The engine hands the step over as a float; the fixed step is kept exact so that
        // headless clocks read 0.5 after 30 frames, not 0.50000002.
        time.Advance(delta == static_cast<float>(Time::FIXED_STEP) ? Time::FIXED_STEP : static_cast<double>(delta));
        // Assets read ahead of their use take a slice a frame, so no frame carries all of one.
        owner.resources().StepPreparations();
    });
    engine.AddFrameCallback(FramePhase::AfterUpdate, [this](float) {
        sequences.Tick();
        tweens.Tick();
    });
}

FrameSystems::~FrameSystems() = default;

FrameSystems& FrameSystems::Of(Engine& engine) { return engine.frameSystems(); }

FrameSystems& FrameSystems::Current()
{
    CurrentWorld(); // says how to fix a missing engine
    return Engine::Current()->frameSystems();
}

void FrameSystems::RunFrame(float deltaSeconds)
{
    owner.Update(deltaSeconds);
    input.EndFrame();
}

void FrameSystems::AddCamera(Camera* camera)
{
    RemoveCamera(camera);
    cameras.emplace_back(camera);
}

void FrameSystems::RemoveCamera(Camera* camera)
{
    std::erase_if(cameras, [camera](const Handle<Camera>& c) { return c.Get() == nullptr || c.Get() == camera; });
}

Camera* FrameSystems::mainCamera() const
{
    for (const Handle<Camera>& ref : cameras) {
        Camera* camera = ref.Get();
        if (camera != nullptr && camera->isMainCamera && camera->isActiveAndEnabled()) return camera;
    }
    return nullptr;
}

Time& GameTime()
{
    return FrameSystems::Current().time;
}

TweenManager& Tweens()
{
    return FrameSystems::Current().tweens;
}

SequenceHandle StartSequence(Component* owner, TimedSequence sequence)
{
    FrameSystems& systems = owner != nullptr && owner->engine() != nullptr ? FrameSystems::Of(*owner->engine())
                                                                           : FrameSystems::Current();
    return systems.sequences.Start(owner, std::move(sequence));
}

int StopSequences(Component* owner)
{
    if (owner == nullptr || owner->engine() == nullptr) return 0;
    return FrameSystems::Of(*owner->engine()).sequences.StopAll(owner);
}

} // namespace crease
