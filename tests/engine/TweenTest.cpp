#include "engine/Tween.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/Engine.h"
#include "engine/FrameSystems.h"
#include "engine/Material.h"
#include "engine/Transform.h"

namespace crease {
namespace {

constexpr float STEP = 1.0f / 60.0f;

class TweenTest : public ::testing::Test {
protected:
    Engine engine;
    FrameSystems& systems = FrameSystems::Of(engine);
    TweenManager& tweens = systems.tweens;

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i) engine.Update(STEP);
    }
    Transform* Make(const std::string& name) { return engine.CreateGameObject(name)->transform(); }
};

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(EaseTest, CurvesStartAtZeroEndAtOneAndHaveTheirShape)
{
    struct Case {
        Ease ease;
        float atHalf;
    };
    const Case cases[] = {
        {Ease::OutQuad, 0.75f}, {Ease::InCubic, 0.125f}, {Ease::Linear, 0.5f}, {Ease::OutBack, 1.0876975f},
        {Ease::OutElastic, 1.0156250f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EaseName(c.ease));
        EXPECT_EQ(Evaluate(c.ease, 0.0f), 0.0f);
        EXPECT_EQ(Evaluate(c.ease, 1.0f), 1.0f);
        EXPECT_NEAR(Evaluate(c.ease, 0.5f), c.atHalf, 1e-4f);
    }
    // Back and elastic overshoot on the way; the others stay within [0, 1].
    float backPeak = 0.0f, elasticPeak = 0.0f;
    for (int i = 1; i < 100; ++i) {
        backPeak = std::max(backPeak, Evaluate(Ease::OutBack, i / 100.0f));
        elasticPeak = std::max(elasticPeak, Evaluate(Ease::OutElastic, i / 100.0f));
        EXPECT_LE(Evaluate(Ease::OutQuad, i / 100.0f), 1.0f);
    }
    EXPECT_GT(backPeak, 1.05f);
    EXPECT_GT(elasticPeak, 1.2f);
}

// Every transform tween lands exactly on its target after its duration, runs its completion once
// in that frame, and not a frame earlier.
TEST_F(TweenTest, EachKindLandsOnItsTargetAndCompletesOnTime)
{
    struct Case {
        std::string name;
        std::function<Tween(TweenManager&, Transform*)> start;
        std::function<void(Transform*)> check;
    };
    const std::vector<Case> cases = {
        {"Move", [](TweenManager& m, Transform* t) { return m.Move(t, {1, 2, 3}, 0.3f); },
         [](Transform* t) { ExpectNear(t->position(), {1, 2, 3}); }},
        {"MoveY keeps x and z", [](TweenManager& m, Transform* t) { return m.MoveY(t, -8, 0.3f); },
         [](Transform* t) { ExpectNear(t->position(), {5, -8, 0.5f}); }},
        {"LocalMoveY", [](TweenManager& m, Transform* t) { return m.LocalMoveY(t, 4, 0.3f); },
         [](Transform* t) { ExpectNear(t->localPosition(), {5, 4, 0.5f}); }},
        {"Scale", [](TweenManager& m, Transform* t) { return m.Scale(t, {1.5f, 1.5f, 1.5f}, 0.3f); },
         [](Transform* t) { ExpectNear(t->localScale(), {1.5f, 1.5f, 1.5f}); }},
        {"Rotate", [](TweenManager& m, Transform* t) { return m.Rotate(t, {0, 0, 170}, 0.3f); },
         [](Transform* t) { ExpectNear(t->eulerAngles(), {0, 0, 170}, 1e-3f); }},
        {"LocalRotateQuaternion",
         [](TweenManager& m, Transform* t) { return m.LocalRotateQuaternion(t, QuaternionFromEuler({0, 90, 0}), 0.3f); },
         [](Transform* t) { ExpectNear(t->localEulerAngles(), {0, 90, 0}, 1e-3f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transform* t = Make(c.name);
        t->SetPosition({5, 1, 0.5f});
        int completions = 0;
        c.start(tweens, t).OnComplete([&] { ++completions; });
        Frames(17);
        EXPECT_EQ(completions, 0);
        Frames(1);
        EXPECT_EQ(completions, 1);
        c.check(t);
        Frames(5);
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(tweens.ActiveCount(), 0u);
    }
}

TEST_F(TweenTest, StartValueIsReadOnTheFirstStepAndTheEaseShapesTheWay)
{
    Transform* t = Make("picture");
    Tween tween = tweens.Move(t, {10, 0, 0}, 1.0f);
    t->SetPosition({-10, 0, 0}); // set after starting, as a panel does before fading in
    tween.SetEase(Ease::Linear);
    Frames(30);
    EXPECT_NEAR(t->position().x, 0.0f, 1e-3f);

    Transform* u = Make("quad");
    tweens.Move(u, {1, 0, 0}, 1.0f); // the default ease: quadratic ease-out
    Frames(30);
    EXPECT_NEAR(u->position().x, 0.75f, 1e-3f);
}

// A fold turns the pivot to (-180, 0, 0) by Euler angles: the flap must rise towards the viewer
// (negative z) on the way, not sink through the sheet.
TEST_F(TweenTest, EulerRotationByMinusHalfTurnGoesTheNegativeWay)
{
    Transform* pivot = Make("foldObject2");
    tweens.LocalRotate(pivot, {-180, 0, 0}, 0.3f).SetEase(Ease::Linear);
    Frames(9);
    ExpectNear(pivot->TransformPoint({0, 1, 0}), {0, 0, -1}, 1e-3f);
    Frames(9);
    ExpectNear(pivot->TransformPoint({0, 1, 0}), {0, -1, 0}, 1e-3f);

    // From 350 to 10 degrees about z is a turn of +20, through 0.
    Transform* t = Make("wrap");
    t->SetLocalEulerAngles({0, 0, 350});
    tweens.LocalRotate(t, {0, 0, 10}, 1.0f).SetEase(Ease::Linear);
    Frames(30);
    EXPECT_NEAR(t->localEulerAngles().z, 0.0f, 1e-2f);
}

TEST_F(TweenTest, QuaternionRotationTakesTheShorterWay)
{
    Transform* t = Make("spin");
    t->SetLocalEulerAngles({0, 0, 350});
    tweens.LocalRotateQuaternion(t, QuaternionFromEuler({0, 0, 10}), 1.0f).SetEase(Ease::Linear);
    Frames(30);
    const float z = t->localEulerAngles().z;
    EXPECT_TRUE(z < 1e-2f || z > 360.0f - 1e-2f) << z;

    // An unfold turns the pivot back from (180, 0, 0) to no rotation: the flap it carries
    // (local +y) passes in front of the sheet, the way the fold came.
    Transform* pivot = Make("unfoldObject2");
    pivot->SetLocalEulerAngles({180, 0, 0});
    tweens.LocalRotateQuaternion(pivot, glm::quat(1, 0, 0, 0), 0.3f).SetEase(Ease::Linear);
    Frames(9);
    EXPECT_LT(pivot->TransformPoint({0, 1, 0}).z, -0.9f);
}

TEST_F(TweenTest, FloatAndFadeReadTheirStartAndWriteThroughTheSetter)
{
    Transform* owner = Make("panel");
    float alpha = 0.0f;
    std::vector<float> seen;
    tweens.Fade(owner, [&] { return alpha; }, [&](float a) { alpha = a; }, 1.0f, 0.3f).OnComplete([&] { seen.push_back(-1); });
    Frames(18);
    EXPECT_EQ(alpha, 1.0f);
    auto material = std::make_shared<Material>("Paper");
    material->SetColor({0.2f, 0.4f, 0.6f, 1.0f});
    tweens.Fade(owner, material, 0.0f, 0.1f);
    tweens.Float(nullptr, 2.0f, 4.0f, 0.1f, [&](float v) { seen.push_back(v); }).SetEase(Ease::Linear);
    Frames(6);
    ASSERT_EQ(seen.size(), 7u);
    EXPECT_EQ(seen[0], -1.0f);
    EXPECT_NEAR(seen[1], 2.0f + 2.0f / 6.0f, 1e-4f);
    EXPECT_EQ(seen.back(), 4.0f);
    EXPECT_EQ(material->color(), glm::vec4(0.2f, 0.4f, 0.6f, 0.0f)); // only the alpha moved
}

// A tween whose target is destroyed dies silently, whether the target goes at once or at the end
// of the frame; its handle reads as finished.
TEST_F(TweenTest, DestroyedTargetEndsTheTweenWithoutItsCompletion)
{
    for (bool immediate : {true, false}) {
        SCOPED_TRACE(immediate ? "DestroyImmediate" : "Destroy");
        Transform* t = Make("level");
        bool completed = false;
        Tween tween = tweens.MoveY(t, -8, 0.3f).OnComplete([&] { completed = true; });
        Frames(5);
        if (immediate)
            engine.DestroyImmediate(t->gameObject());
        else
            engine.Destroy(t->gameObject());
        Frames(30);
        EXPECT_FALSE(completed);
        EXPECT_FALSE(tween.IsActive());
        EXPECT_EQ(tweens.ActiveCount(), 0u);
    }
}

TEST_F(TweenTest, KillStopsWhereItIsOrCompletesWhenAsked)
{
    Transform* a = Make("a");
    Transform* b = Make("b");
    int completions = 0;
    Tween killed = tweens.Move(a, {1, 0, 0}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
    Tween finished = tweens.Move(b, {1, 0, 0}, 1.0f).OnComplete([&] { completions += 10; });
    Frames(30);
    killed.Kill();
    finished.Kill(true);
    EXPECT_EQ(completions, 10);
    EXPECT_NEAR(a->position().x, 0.5f, 1e-3f);
    EXPECT_EQ(b->position().x, 1.0f);
    Frames(60);
    EXPECT_NEAR(a->position().x, 0.5f, 1e-3f);
    EXPECT_EQ(completions, 10);

    // A stale handle never reaches the tween that reuses its slot.
    Tween next = tweens.Move(a, {2, 0, 0}, 0.1f);
    const Tween& stale = next.slotIndex() == killed.slotIndex() ? killed : finished;
    ASSERT_EQ(next.slotIndex(), stale.slotIndex());
    Tween(stale).Kill();
    Tween(stale).SetEase(Ease::InCubic);
    EXPECT_TRUE(next.IsActive());
    Frames(6);
    EXPECT_EQ(a->position().x, 2.0f);

    EXPECT_EQ(tweens.KillTweensOf(a), 0);
    tweens.Scale(a, {2, 2, 2}, 1.0f);
    tweens.Move(a, {0, 0, 0}, 1.0f);
    tweens.Move(b, {0, 0, 0}, 1.0f);
    EXPECT_EQ(tweens.KillTweensOf(a), 2);
    EXPECT_EQ(tweens.ActiveCount(), 1u);
}

// Completions of one frame run in start order; a tween started from a completion (a chain of
// unfolds) takes its first step in the next frame.
TEST_F(TweenTest, CompletionsRunInStartOrderAndChainedTweensStartNextFrame)
{
    Transform* t = Make("pivot");
    std::vector<std::string> log;
    tweens.Move(t, {0, 1, 0}, 0.1f).OnComplete([&] {
        log.push_back("first");
        tweens.Move(t, {0, 2, 0}, 0.1f).SetEase(Ease::Linear).OnComplete([&] { log.push_back("chained"); });
    });
    tweens.Scale(t, {2, 2, 2}, 0.1f).OnComplete([&] { log.push_back("second"); });
    Frames(6);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(t->position().y, 1.0f);
    Frames(1);
    EXPECT_NEAR(t->position().y, 1.0f + 1.0f / 6.0f, 1e-4f);
    Frames(5);
    EXPECT_EQ(log.back(), "chained");
}

struct StartsATween : Component {
    std::int64_t completedInFrame = 0;
    void Start() override
    {
        Tweens().Move(transform(), {1, 0, 0}, 0.3f).OnComplete([this] { completedInFrame = GameTime().frameCount(); });
    }
};

// Started in the first frame's Start, a 0.3 s tween ends 18 frames later, not 17.
TEST_F(TweenTest, ATweenStartedInAFrameTakesItsFullDurationFromThen)
{
    auto* starter = engine.CreateGameObject("starter")->AddComponent<StartsATween>();
    Frames(30);
    EXPECT_EQ(starter->completedInFrame, 19);
}

TEST_F(TweenTest, ScaledTweensPauseWithTimeUnscaledOnesRunOn)
{
    Transform* a = Make("scaled");
    Transform* b = Make("unscaled");
    tweens.Move(a, {1, 0, 0}, 0.5f);
    tweens.Move(b, {1, 0, 0}, 0.5f).SetUpdateUnscaled();
    systems.time.SetTimeScale(0.0f);
    Frames(30);
    EXPECT_EQ(a->position().x, 0.0f);
    EXPECT_EQ(b->position().x, 1.0f);
    systems.time.SetTimeScale(1.0f);
    Frames(30);
    EXPECT_EQ(a->position().x, 1.0f);
}

} // namespace
} // namespace crease
