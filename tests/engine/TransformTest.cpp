/*
 * Checks rotation conversions and how transforms combine through a hierarchy. Euler angles in
 * degrees become quaternions and are read back, then positions, rotations and scales are followed
 * from local to world values and back through scaled and turned parents. Further tests cover
 * changing parents, refusing cycles and ordering siblings. Expected values are worked by hand and
 * compared within a small tolerance, and the fixture checks the engine's invariants after each
 * test.
 */
#include "engine/Engine.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

namespace crease {
namespace {

constexpr float EPS = 1e-4f;

// Compares each component on its own, so a failure names the axis that is off; what tells apart
// the several calls within one test.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, EPS) << what;
    EXPECT_NEAR(actual.y, expected.y, EPS) << what;
    EXPECT_NEAR(actual.z, expected.z, EPS) << what;
}

// Two quaternions name the same rotation when they agree up to sign.
bool SameRotation(const glm::quat& a, const glm::quat& b) { return std::fabs(std::fabs(glm::dot(a, b)) - 1.0f) < 1e-5f; }

class TransformTest : public ::testing::Test {
protected:
    // Runs while the engine is still alive, so a test that leaves a broken hierarchy fails even if
    // its own checks pass.
    void TearDown() override { EXPECT_TRUE(engine.CheckInvariants().empty()); }
    Engine engine;
};

TEST_F(TransformTest, EulerAnglesApplyZThenXThenY)
{
    struct Case {
        glm::vec3 euler;
        glm::vec3 axis;
        glm::vec3 image; // worked by hand with R = Ry * Rx * Rz
    };
    // The cases with two angles pin down the order. For {0, 90, 90}, turning about y first would
    // take x to (0, 0, -1), which z leaves alone, instead of (0, 1, 0).
    const Case cases[] = {
        {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
        {{90, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 90, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 90, 90}, {1, 0, 0}, {0, 1, 0}},   // z first takes x to y, which y leaves alone
        {{90, 90, 0}, {0, 1, 0}, {1, 0, 0}},   // x takes y to z, then y takes z to x
        {{90, 0, 90}, {1, 0, 0}, {0, 0, 1}},   // z: x to y; x: y to z
        {{180, 0, 0}, {0, 0, 1}, {0, 0, -1}},  // a half turn about x negates depth
        {{180, 0, 0}, {0, 1, 0}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        const glm::vec3 got = QuaternionFromEuler(c.euler) * c.axis;
        ExpectNear(got, c.image, "euler");
    }
}

TEST_F(TransformTest, EulerAnglesReadBackInZeroTo360AndRoundTrip)
{
    struct Case {
        glm::vec3 in;
        glm::vec3 out;
    };
    // With x within [-90, 90] the angles come back as given, apart from whole turns: -10 reads as
    // 350 and 370 as 10.
    const Case cases[] = {
        {{10, 20, 30}, {10, 20, 30}},   {{-10, 0, 0}, {350, 0, 0}},  {{0, 0, -90}, {0, 0, 270}},
        {{0, 370, 0}, {0, 10, 0}},      {{45, 200, 300}, {45, 200, 300}}, {{-45, -30, -60}, {315, 330, 300}},
        {{0, 0, 0}, {0, 0, 0}},         {{89, 10, 20}, {89, 10, 20}},
    };
    for (const Case& c : cases) {
        const glm::vec3 back = EulerFromQuaternion(QuaternionFromEuler(c.in));
        ExpectNear(back, c.out, "round trip");
        for (float a : {back.x, back.y, back.z}) {
            EXPECT_GE(a, 0.0f);
            // The upper bound is strict, so a full turn must read as 0 and not as 360.
            EXPECT_LT(a, 360.0f);
        }
    }
    // Angles outside x's [-90, 90] come back as another triple for the same rotation.
    for (glm::vec3 e : {glm::vec3(180, 0, 0), glm::vec3(120, 40, 10), glm::vec3(90, 30, 0), glm::vec3(270, 15, 5)}) {
        // For example (120, 40, 10) is the same rotation as (60, 220, 190). At x = 90 or 270, y
        // and z turn about the same line, so many triples fit, and only the rotations can be
        // compared.
        const glm::quat q = QuaternionFromEuler(e);
        EXPECT_TRUE(SameRotation(QuaternionFromEuler(EulerFromQuaternion(q)), q)) << e.x << " " << e.y << " " << e.z;
    }
}

TEST_F(TransformTest, WorldPlacementThroughParents)
{
    GameObject* parent = engine.CreateGameObject("parent");
    parent->transform()->SetLocalPosition({1, 2, 0});
    parent->transform()->SetLocalEulerAngles({0, 0, 90});
    parent->transform()->SetLocalScale({2, 2, 2});
    GameObject* child = engine.CreateGameObject("child", parent->transform());
    child->transform()->SetLocalPosition({1, 0, 0});

    // Scaled to (2, 0, 0), turned to (0, 2, 0), moved to (1, 4, 0).
    ExpectNear(child->transform()->position(), {1, 4, 0}, "position");
    // The child has no turn or scale of its own, so its world angles and scale are those of the
    // parent.
    ExpectNear(child->transform()->eulerAngles(), {0, 0, 90}, "euler");
    // (0, 1, 0) is scaled to (0, 2, 0), turned to (-2, 0, 0) and moved by (1, 2, 0) to (-1, 2, 0);
    // the inverse undoes these steps in reverse order.
    ExpectNear(parent->transform()->TransformPoint({0, 1, 0}), {-1, 2, 0}, "TransformPoint");
    ExpectNear(parent->transform()->InverseTransformPoint({-1, 2, 0}), {0, 1, 0}, "InverseTransformPoint");
    ExpectNear(child->transform()->lossyScale(), {2, 2, 2}, "scale");

    child->transform()->SetPosition({5, 5, 1});
    ExpectNear(child->transform()->position(), {5, 5, 1}, "set world position");
    // Less the parent's position this is (4, 3, 1); turned back by 90 it is (3, -4, 1), and halved
    // it is (1.5, -2, 0.5).
    ExpectNear(child->transform()->localPosition(), {1.5f, -2.0f, 0.5f}, "its local value");
    child->transform()->SetEulerAngles({0, 0, 30});
    // 30 in the world less the parent's 90 is -60, which reads back as 300.
    ExpectNear(child->transform()->localEulerAngles(), {0, 0, 300}, "local euler under a 90 parent");

    const glm::mat4 m = child->transform()->localToWorldMatrix();
    // The origin with w = 1 picks out the matrix's translation, which must agree with position().
    ExpectNear(glm::vec3(m * glm::vec4(0, 0, 0, 1)), {5, 5, 1}, "matrix origin");
}

TEST_F(TransformTest, HalfTurnOfAPivotMirrorsItsChildrenAcrossTheLine)
{
    // A fold: pivot on the line x = 1 (direction up, so angle 90 about z), inner pivot turned -180
    // about its local x. A child at world (0, 0.5, 0) lands at (2, 0.5, 0), and a child lifted
    // towards the viewer by 0.2 (z -0.2) lands 0.2 behind the plane.
    GameObject* outer = engine.CreateGameObject("foldObject1");
    outer->transform()->SetPosition({1, 0, 0});
    outer->transform()->SetLocalEulerAngles({0, 0, 90});
    GameObject* inner = engine.CreateGameObject("foldObject2", outer->transform());
    GameObject* flat = engine.CreateGameObject("flat");
    flat->transform()->SetPosition({0, 0.5f, 0});
    GameObject* lifted = engine.CreateGameObject("lifted");
    lifted->transform()->SetPosition({0, 0.5f, -0.2f});
    // Parented before the fold and with the world placement kept, so the pieces stay put now and
    // only the turn below moves them. In the other order they would join an already folded pivot
    // and not move.
    ASSERT_TRUE(flat->transform()->SetParent(inner->transform(), true));
    ASSERT_TRUE(lifted->transform()->SetParent(inner->transform(), true));

    inner->transform()->SetLocalEulerAngles({-180, 0, 0});
    // From the pivot the piece sits at (-1, 0.5, 0), which is (0.5, 1, 0) along the pivot's turned
    // axes. The half turn about x makes that (0.5, -1, 0), or (1, 0.5, 0) in the world, and adding
    // the pivot gives (2, 0.5, 0).
    ExpectNear(flat->transform()->position(), {2, 0.5f, 0}, "flat piece");
    ExpectNear(lifted->transform()->position(), {2, 0.5f, 0.2f}, "lifted piece");
    ExpectNear(lifted->transform()->forward(), {0, 0, -1}, "its depth axis is negated");
}

TEST_F(TransformTest, ReparentingKeepsOrResetsTheWorldPlacement)
{
    GameObject* a = engine.CreateGameObject("a");
    a->transform()->SetPosition({10, 0, 0});
    a->transform()->SetEulerAngles({0, 0, 90});
    a->transform()->SetLocalScale({2, 2, 2});
    struct Case {
        bool keep;
        glm::vec3 world;
        glm::vec3 local;
    };
    // Kept: (1, 2, 3) less (10, 0, 0) is (-9, 2, 3), turned back (2, 9, 3), halved (1, 4.5, 1.5).
    // Not kept: local (1, 2, 3) doubles to (2, 4, 6), turns to (-4, 2, 6) and moves to (6, 2, 6).
    for (const Case c : {Case{true, {1, 2, 3}, {1, 4.5f, 1.5f}}, Case{false, {6, 2, 6}, {1, 2, 3}}}) {
        GameObject* o = engine.CreateGameObject("o");
        o->transform()->SetPosition({1, 2, 3});
        o->transform()->SetEulerAngles({0, 0, 10});
        ASSERT_TRUE(o->transform()->SetParent(a->transform(), c.keep));
        ExpectNear(o->transform()->position(), c.world, c.keep ? "kept world" : "kept local");
        ExpectNear(o->transform()->localPosition(), c.local, "local");
        // Without keeping, the object's own 10 degrees add to the parent's 90, and its scale of 1
        // is doubled.
        ExpectNear(o->transform()->eulerAngles(), c.keep ? glm::vec3(0, 0, 10) : glm::vec3(0, 0, 100), "world euler");
        ExpectNear(o->transform()->lossyScale(), c.keep ? glm::vec3(1) : glm::vec3(2), "world scale");
        // A newly attached child goes to the end of the parent's list, and an object made a root
        // again goes to the end of the scene's roots.
        EXPECT_EQ(a->transform()->GetChild(a->transform()->childCount() - 1), o->transform());
        ASSERT_TRUE(o->transform()->SetParent(nullptr, true));
        ExpectNear(o->transform()->position(), c.world, "back to a root, kept");
        EXPECT_EQ(engine.activeScene().rootObjects().back(), o);
        EXPECT_TRUE(engine.CheckInvariants().empty());
    }
}

TEST_F(TransformTest, ParentingIntoItsOwnSubtreeIsRefused)
{
    GameObject* a = engine.CreateGameObject("a");
    GameObject* b = engine.CreateGameObject("b", a->transform());
    GameObject* c = engine.CreateGameObject("c", b->transform());
    // Accepting this would close a loop a, b, c, a with no root. The refusal is reported by the
    // return value, and the checks below show that the chain is unchanged.
    EXPECT_FALSE(a->transform()->SetParent(c->transform()));
    EXPECT_FALSE(a->transform()->SetParent(a->transform()));
    EXPECT_EQ(c->transform()->root(), a->transform());
    EXPECT_TRUE(c->transform()->IsChildOf(a->transform()));
}

TEST_F(TransformTest, SiblingOrder)
{
    GameObject* p = engine.CreateGameObject("p");
    GameObject* kids[3];
    for (int i = 0; i < 3; ++i)
        kids[i] = engine.CreateGameObject(std::string(1, char('a' + i)), p->transform());
    // From a, b, c this gives c, a, b, and moving a to the end then gives c, b, a.
    kids[2]->transform()->SetSiblingIndex(0);
    kids[0]->transform()->SetAsLastSibling();
    std::string order;
    for (std::size_t i = 0; i < p->transform()->childCount(); ++i)
        order += p->transform()->GetChild(i)->gameObject()->name;
    EXPECT_EQ(order, "cba");
    EXPECT_EQ(kids[1]->transform()->GetSiblingIndex(), 1u);
    EXPECT_EQ(p->transform()->Find("b"), kids[1]->transform());
    // The search begins with the object itself, so p's own transform is found first, and the full
    // list has four entries: p and its three children.
    EXPECT_EQ(p->GetComponentInChildren<Transform>(), p->transform());
    EXPECT_EQ(p->GetComponentsInChildren<Transform>().size(), 4u);
}

} // namespace
} // namespace crease
