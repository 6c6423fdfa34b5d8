/*
 * Steps a seeded particle emitter through frames of a fixed length and checks how many particles
 * there are, where they are and when they end. MakeCelebration sets the emitter up but leaves it
 * idle; Play starts it, and from then on engine.Update moves it along. A second Engine replays the
 * first run, so the two can be compared particle by particle.
 */
#include "engine/ParticleSystem.h"

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/FrameSystems.h"
#include "engine/Transform.h"

namespace crease {
namespace {

constexpr float STEP = 1.0f / 60.0f;

ParticleSystem* MakeCelebration(Engine& engine)
{
    GameObject* object = engine.CreateGameObject("confetti");
    object->transform()->SetPosition({0, -3, -1});
    auto* particles = object->AddComponent<ParticleSystem>();
    particles->duration = 1.0f;
    particles->startLifetime = 0.5f;
    particles->rateOverTime = 30.0f;
    particles->bursts = {{0.0f, 20}, {0.5f, 10}};
    particles->seed = 7;
    return particles;
}

TEST(ParticleSystemTest, EmitsItsBurstsAndRateThenEndsAndRepeatsExactly)
{
    Engine engine;
    ParticleSystem* particles = MakeCelebration(engine);
    engine.Update(STEP);
    EXPECT_EQ(particles->particleCount(), 0); // waits for Play
    particles->Play();
    EXPECT_EQ(particles->particleCount(), 20); // the burst at 0 goes off with Play
    EXPECT_EQ(particles->particles()[0].position, glm::vec3(0, -3, -1));

    std::vector<ParticleSystem::Particle> trace;
    int peak = 0;
    // 120 frames are two seconds, past the last possible death: emission ends at 1.0 s and a
    // particle lives 0.5 s, so all are gone by about 1.5 s.
    for (int frame = 0; frame < 120; ++frame) {
        engine.Update(STEP);
        peak = std::max(peak, particles->particleCount());
        if (frame == 40) trace = particles->particles();
    }
    // 20 + 10 from bursts and about 30 from the rate over the second; each lives half a second.
    EXPECT_GT(peak, 20);
    EXPECT_FALSE(particles->isPlaying());
    EXPECT_EQ(particles->particleCount(), 0);
    EXPECT_FALSE(particles->isAlive());

    // The same seed gives the same particles.
    Engine again;
    ParticleSystem* replay = MakeCelebration(again);
    replay->Play();
    // Frames 0 to 40 make 41 updates after Play, as many as when trace was taken, about 0.68 s in.
    // The update before Play in the first run does not shift the sequence.
    for (int frame = 0; frame <= 40; ++frame) again.Update(STEP);
    ASSERT_EQ(replay->particles().size(), trace.size());
    for (size_t i = 0; i < trace.size(); ++i) EXPECT_EQ(replay->particles()[i].position, trace[i].position);
}

TEST(ParticleSystemTest, StopEndsEmissionButParticlesLiveOut)
{
    Engine engine;
    ParticleSystem* particles = MakeCelebration(engine);
    particles->gravity = {0, 0, 0};
    particles->spreadAngle = 0.0f;
    particles->Play();
    particles->Stop();
    engine.Update(STEP);
    EXPECT_EQ(particles->particleCount(), 20);
    // Straight up at startSpeed, fading as they age.
    const ParticleSystem::Particle& p = particles->particles()[0];
    EXPECT_NEAR(p.position.y, -3.0f + 3.0f * STEP, 1e-5f);
    EXPECT_NEAR(p.color.a, (0.5f - STEP) / 0.5f, 1e-5f);
    // With the update above this makes 31 frames, about 0.517 s, just past the 0.5 s lifetime.
    for (int frame = 0; frame < 30; ++frame) engine.Update(STEP);
    EXPECT_EQ(particles->particleCount(), 0);
}

} // namespace
} // namespace crease
