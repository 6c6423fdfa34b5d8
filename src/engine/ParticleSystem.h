#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/Component.h"
#include "engine/FieldList.h"
#include "engine/StateReporter.h"

namespace crease {

// A simple emitter. Playing, it emits `rateOverTime` particles a second and its bursts at their
// times for `duration` seconds (again and again when looping). Particles start at the object's
// world position (within `radius`), fly in a cone of `spreadAngle` degrees about `direction`
// at `startSpeed`, fall with `gravity` and fade out over their life. Randomness comes from
// `seed`, restarted by every Play, so a run is repeatable. It advances with scaled time.
class ParticleSystem : public Component, public StateReporter {
public:
    struct Burst {
        float time = 0.0f;
        int count = 0;
        static void DescribeFields(FieldList& f);
    };
    struct Particle {
        glm::vec3 position{0.0f};
        glm::vec3 velocity{0.0f};
        glm::vec4 color{1.0f};
        float size = 0.1f;
        float life = 0.0f;      // seconds left
        float startLife = 0.0f;
    };

    float duration = 1.0f;
    bool looping = false;
    bool playOnAwake = false;
    float startLifetime = 1.0f;
    float startSpeed = 3.0f;
    float startSize = 0.1f;
    glm::vec4 startColor{1.0f};
    // When not empty, the particles take their colours from these in turn (the alpha stays
    // startColor's): confetti of several colours from one emitter.
    std::vector<glm::vec4> startColors;
    glm::vec3 direction{0.0f, 1.0f, 0.0f};
    float spreadAngle = 30.0f;
    float radius = 0.0f;
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
    float rateOverTime = 0.0f;
    std::vector<Burst> bursts;
    int maxParticles = 1000;
    std::uint32_t seed = 1;

    // Restarts emission from the beginning of the duration; live particles stay.
    void Play();
    // Stops emitting; live particles live out their lives.
    void Stop();
    void Clear() { live.clear(); }
    // Emits `count` particles at once (within maxParticles).
    void Emit(int count);
    bool isPlaying() const { return playing; }
    // Playing, or particles still alive.
    bool isAlive() const { return playing || !live.empty(); }
    int particleCount() const { return static_cast<int>(live.size()); }
    const std::vector<Particle>& particles() const { return live; }

    // One step of the simulation; Update calls it with the frame's scaled delta.
    void Simulate(float deltaSeconds);

    void ReportState(nlohmann::json& out) const override;
    static void DescribeFields(FieldList& f);

protected:
    void Awake() override;
    void Update() override;

private:
    float NextUnit(); // [0, 1)
    void EmitOne();

    std::vector<Particle> live;
    bool playing = false;
    float clock = 0.0f;        // seconds into the current duration
    float emissionDebt = 0.0f; // fractional particles owed by the rate
    std::size_t nextBurst = 0;
    std::size_t emitted = 0;
    std::uint64_t random = 1;
};

} // namespace crease
