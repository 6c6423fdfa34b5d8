#include "engine/FrameSystems.h"

#include <cassert>
#include <map>

#include "engine/Camera.h"
#include "engine/Engine.h"

namespace crease {

namespace {
// Keyed by engine address; an entry whose systems are gone (their engine died) is replaced.
std::map<const Engine*, std::weak_ptr<FrameSystems>>& Registry()
{
    static std::map<const Engine*, std::weak_ptr<FrameSystems>> registry;
    return registry;
}
} // namespace

FrameSystems::FrameSystems(Engine& engine) : owner(engine) {}

FrameSystems::~FrameSystems() = default;

FrameSystems& FrameSystems::Of(Engine& engine)
{
    auto& registry = Registry();
    auto it = registry.find(&engine);
    if (it != registry.end()) {
        if (auto systems = it->second.lock()) return *systems;
    }
    std::erase_if(registry, [](const auto& entry) { return entry.second.expired(); });
    auto systems = std::make_shared<FrameSystems>(engine);
    registry[&engine] = systems;
    // The engine's frame callbacks keep the systems alive exactly as long as the engine.
    engine.AddFrameCallback(FramePhase::BeforeUpdate, [systems](float delta) {
        // The engine hands the step over as a float; the fixed step is kept exact so that
        // headless clocks read 0.5 after 30 frames, not 0.50000002.
        systems->time.Advance(delta == static_cast<float>(Time::FIXED_STEP) ? Time::FIXED_STEP : static_cast<double>(delta));
    });
    std::weak_ptr<FrameSystems> weak = systems;
    engine.AddFrameCallback(FramePhase::AfterUpdate, [weak](float) {
        auto self = weak.lock();
        if (!self) return;
        self->sequences.Tick();
        self->tweens.Tick();
    });
    return *systems;
}

FrameSystems& FrameSystems::Current()
{
    Engine* engine = Engine::Current();
    assert(engine != nullptr && "the game's services need a running engine");
    return Of(*engine);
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
