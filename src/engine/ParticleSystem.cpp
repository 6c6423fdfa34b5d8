/*
 * Simulates a particle emitter on the CPU, driven each frame by Update with scaled time. Play
 * resets the emission state and the random sequence, then Simulate ages the live particles and
 * turns the elapsed time into bursts and rate-based emission. Both go through Emit, which enforces
 * the particle limit, and EmitOne, which draws each particle's start from the seeded generator.
 * Stopping ends only the emission, so Simulate must keep running for the remaining particles to
 * fade and disappear.
 */
#include "engine/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/FrameSystems.h"
#include "engine/Transform.h"

namespace crease {

void ParticleSystem::Burst::DescribeFields(FieldList& f)
{
    f.Add("time", &Burst::time);
    f.Add("count", &Burst::count);
}

void ParticleSystem::Awake()
{
    // The clocks must be running before the first Update reads them.
    if (engine() != nullptr) FrameSystems::Of(*engine());
    if (playOnAwake) Play();
}

void ParticleSystem::Update()
{
    Engine* e = engine();
    if (e == nullptr) return;
    Simulate(FrameSystems::Of(*e).time.deltaTime());
}

void ParticleSystem::Play()
{
    playing = true;
    clock = 0.0f;
    emissionDebt = 0.0f;
    nextBurst = 0;
    emitted = 0;
    // Seed 0 starts from a fixed constant, so that run is repeatable too.
    random = seed == 0 ? 0x9E3779B97F4A7C15ull : seed;
    // Emission walks the bursts with an index that only moves forward, so an unsorted early burst
    // would be held up behind a later one.
    std::sort(bursts.begin(), bursts.end(), [](const Burst& a, const Burst& b) { return a.time < b.time; });
    // Bursts at time 0 go off with Play, so they are there in the very frame the system starts.
    while (nextBurst < bursts.size() && bursts[nextBurst].time <= 0.0f) Emit(bursts[nextBurst++].count);
}

void ParticleSystem::Stop()
{
    playing = false;
}

float ParticleSystem::NextUnit()
{
    // SplitMix64: small, fast and the same on every platform.
    random += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = random;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Keeps the top 24 bits, which a float holds exactly: the largest result is (2^24 - 1) / 2^24,
    // so rounding never yields 1.
    return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
}

void ParticleSystem::EmitOne()
{
    Particle p;
    const glm::vec3 origin = transform() != nullptr ? transform()->position() : glm::vec3(0.0f);
    // A point in a disc of `radius` across the direction, and a direction within the cone.
    glm::vec3 axis = glm::length(direction) > 0.0f ? glm::normalize(direction) : glm::vec3(0, 1, 0);
    // The helper must not be parallel to the axis, or the cross product would be zero and could
    // not be normalized. An axis near z therefore uses x instead.
    const glm::vec3 helper = std::abs(axis.z) < 0.9f ? glm::vec3(0, 0, 1) : glm::vec3(1, 0, 0);
    const glm::vec3 u = glm::normalize(glm::cross(axis, helper));
    const glm::vec3 v = glm::cross(axis, u);
    // Each particle takes four draws in this order: around, tilt, reach, where. Adding or
    // reordering draws changes what every seed produces.
    const float around = NextUnit() * 2.0f * 3.14159265f;
    const float tilt = glm::radians(spreadAngle) * NextUnit();
    const glm::vec3 flight = axis * std::cos(tilt) + (u * std::cos(around) + v * std::sin(around)) * std::sin(tilt);
    // The square root spreads the points evenly over the disc's area. With radius 2, a draw of
    // 0.25 gives a reach of 1, so a quarter of the particles land in the inner quarter of the
    // area.
    const float reach = radius * std::sqrt(NextUnit());
    const float where = NextUnit() * 2.0f * 3.14159265f;
    p.position = origin + (u * std::cos(where) + v * std::sin(where)) * reach;
    p.velocity = flight * startSpeed;
    p.color = startColor;
    if (!startColors.empty())
        p.color = glm::vec4(glm::vec3(startColors[emitted++ % startColors.size()]), startColor.a);
    p.size = startSize;
    p.life = p.startLife = std::max(startLifetime, 0.0f);
    live.push_back(p);
}

// Particles beyond maxParticles are dropped, not postponed; a count of zero or less emits nothing.
void ParticleSystem::Emit(int count)
{
    for (int i = 0; i < count && static_cast<int>(live.size()) < maxParticles; ++i) EmitOne();
}

void ParticleSystem::Simulate(float dt)
{
    if (dt < 0.0f) dt = 0.0f;
    // Age and move what is there first, so newborn particles start exactly at the emitter.
    for (Particle& p : live) {
        p.life -= dt;
        // Velocity is updated before position, so the new velocity already carries this step's
        // gravity.
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        // Alpha falls linearly with the life left: a start alpha of 0.8 with 0.5 of 2 seconds left
        // gives 0.2.
        p.color.a = p.startLife > 0.0f ? startColor.a * std::max(p.life, 0.0f) / p.startLife : 0.0f;
    }
    // Runs before the playing check, so a stopped system still loses its expired particles.
    std::erase_if(live, [](const Particle& p) { return p.life <= 0.0f; });
    if (!playing) return;

    float remaining = dt;
    while (remaining > 0.0f && playing) {
        // A step never crosses the end of the duration; the loop spends the rest of the frame in
        // the next round. With duration 1, clock 0.75 and a delta of 0.5, it takes 0.25 before the
        // wrap and 0.25 after.
        const float step = std::min(remaining, std::max(duration - clock, 0.0f));
        emissionDebt += rateOverTime * step;
        const float end = clock + step;
        while (nextBurst < bursts.size() && bursts[nextBurst].time <= end) Emit(bursts[nextBurst++].count);
        // Only whole particles are emitted and the fraction is carried over: at rate 10 and steps
        // of 0.25 the debt is 2.5, so 2 go out and 0.5 stays, and the next step emits 3.
        const int due = static_cast<int>(emissionDebt);
        emissionDebt -= static_cast<float>(due);
        Emit(due);
        clock = end;
        remaining -= step;
        if (clock >= duration) {
            if (!looping) {
                playing = false;
                break;
            }
            clock = 0.0f;
            nextBurst = 0;
            // With no duration each step is zero and the remaining time never shrinks, so a
            // looping system would spin here forever.
            if (duration <= 0.0f) break;
        } else if (step <= 0.0f) {
            break;
        }
    }
}

void ParticleSystem::ReportState(nlohmann::json& out) const
{
    out["playing"] = playing;
    out["particles"] = particleCount();
}

void ParticleSystem::DescribeFields(FieldList& f)
{
    f.Add("duration", &ParticleSystem::duration).Optional();
    f.Add("looping", &ParticleSystem::looping).Optional();
    f.Add("playOnAwake", &ParticleSystem::playOnAwake).Optional();
    f.Add("startLifetime", &ParticleSystem::startLifetime).Optional();
    f.Add("startSpeed", &ParticleSystem::startSpeed).Optional();
    f.Add("startSize", &ParticleSystem::startSize).Optional();
    f.Add("startColor", &ParticleSystem::startColor).Optional();
    f.Add("startColors", &ParticleSystem::startColors).Optional();
    f.Add("direction", &ParticleSystem::direction).Optional();
    f.Add("spreadAngle", &ParticleSystem::spreadAngle).Optional();
    f.Add("radius", &ParticleSystem::radius).Optional();
    f.Add("gravity", &ParticleSystem::gravity).Optional();
    f.Add("rateOverTime", &ParticleSystem::rateOverTime).Optional();
    f.Add("bursts", &ParticleSystem::bursts).Optional();
    f.Add("maxParticles", &ParticleSystem::maxParticles).Optional();
    f.Add("seed", &ParticleSystem::seed).Optional();
}

} // namespace crease
