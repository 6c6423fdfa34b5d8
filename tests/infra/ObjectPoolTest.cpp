/*
 * Checks pooling from the template's side and from the pool's. A template makes its own pool, idle
 * copies wait in that pool's queue, a request takes the front entry and places it, and a return
 * switches it off and queues it again. The fixture gives each test a fresh engine and log, and the
 * tests then upset one link at a time: an empty queue, a busy or destroyed entry, a destroyed
 * pool, a wrong type.
 */
#include "core/Log.h"
#include "engine/Engine.h"
#include "engine/TypeRegistry.h"
#include "infra/ObjectPool.h"
#include "infra/PooledObject.h"

#include <gtest/gtest.h>

namespace crease {
namespace {

class Spark : public PooledObject {
public:
    int power = 0;
    // The base's fields are added first, so a Spark lists power as well as what every PooledObject
    // has.
    static void DescribeFields(FieldList& f)
    {
        PooledObject::DescribeFields(f);
        f.Add("power", &Spark::power);
    }
};

// Shares only the base with Spark, so a Spark copy can never be cast to it.
class Ember : public PooledObject {};

struct Pools : ::testing::Test {
    Pools() { TypeRegistry::RegisterComponent<Spark>("Spark"); }
    Engine engine;
    LogCapture log;

    Spark* MakeTemplate()
    {
        GameObject* object = engine.CreateGameObject("Spark");
        Spark* spark = object->AddComponent<Spark>();
        // Differs from the default 0, so a copy that was only constructed and not filled from the
        // template shows up.
        spark->power = 7;
        return spark;
    }
    // Idle copies have to count too: the reuse test compares a total taken while copies are idle
    // with totals taken while they are out.
    size_t ObjectCount() const { return engine.AllObjects(true).size(); }
};

TEST_F(Pools, InitPoolMakesIdleCopiesUnderThePoolObject)
{
    Spark* spark = MakeTemplate();
    spark->InitPool(3);
    ObjectPool* pool = spark->poolInstanceForTemplate.Get();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->gameObject()->name, "Spark Pool");
    EXPECT_EQ(pool->template_.Get(), spark);
    ASSERT_EQ(pool->availableObjects.size(), 3u);
    EXPECT_EQ(pool->transform()->childCount(), 3u);
    for (const auto& idle : pool->availableObjects) {
        ASSERT_TRUE(idle);
        EXPECT_NE(idle.Get(), spark);
        EXPECT_FALSE(idle->gameObject()->activeSelf());
        EXPECT_EQ(idle->pool.Get(), pool);
        ASSERT_NE(dynamic_cast<Spark*>(idle.Get()), nullptr);
        EXPECT_EQ(static_cast<Spark*>(idle.Get())->power, 7) << "copies carry the template's values";
    }
    EXPECT_TRUE(engine.CheckInvariants().empty());
}

TEST_F(Pools, HandedOutAndReturnedObjectsAreReused)
{
    Spark* spark = MakeTemplate();
    spark->InitPool(2);
    ObjectPool* pool = spark->poolInstanceForTemplate.Get();
    // Taken with both copies idle, so it already includes them and any rise means a new object.
    const size_t objects = ObjectCount();

    const glm::quat turn = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
    Spark* a = spark->GetPooledInstance<Spark>(glm::vec3(1, 2, 3), turn, true);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->gameObject()->activeInHierarchy());
    EXPECT_EQ(a->transform()->parent(), pool->transform());
    EXPECT_NEAR(glm::distance(a->transform()->position(), glm::vec3(1, 2, 3)), 0.0f, 1e-5f);
    // A quaternion and its negative are the same turn, so the dot product may be 1 or -1.
    EXPECT_NEAR(glm::abs(glm::dot(a->transform()->rotation(), turn)), 1.0f, 1e-5f);
    Spark* b = spark->GetPooledInstance<Spark>(glm::vec3(5, 0, 0));
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_TRUE(pool->availableObjects.empty());

    a->ReturnToPool();
    EXPECT_FALSE(a->gameObject()->activeSelf());
    // The queue was empty before the return, so a is its only entry and must be the one handed
    // out.
    EXPECT_EQ(spark->GetPooledInstance<Spark>(), a);
    EXPECT_EQ(ObjectCount(), objects) << "nothing new was made";

    // Empty: a new copy, and the pool grows when it comes back.
    Spark* c = spark->GetPooledInstance<Spark>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(ObjectCount(), objects + 1);
    for (Spark* s : {a, b, c})
        s->ReturnToPool();
    EXPECT_EQ(pool->availableObjects.size(), 3u);
    EXPECT_TRUE(engine.CheckInvariants().empty());
}

TEST_F(Pools, FrontEntryStillInUseOrGoneGivesANewCopy)
{
    enum class Front { Idle, StillActive, Destroyed };
    struct Case { Front front; bool reused; };
    // Every round makes its own template and pool, so what one round destroys or moves does not
    // reach the next.
    for (const Case c : {Case{Front::Idle, true}, Case{Front::StillActive, false}, Case{Front::Destroyed, false}}) {
        Spark* spark = MakeTemplate();
        ObjectPool* pool = ObjectPool::InitPool(spark, 1);
        // A handle, since the Destroyed round deletes this copy; it then reads as null and cannot
        // equal the new one.
        Handle<Spark> front(static_cast<Spark*>(pool->availableObjects.front().Get()));
        GameObject* elsewhere = engine.CreateGameObject("Elsewhere");
        if (c.front == Front::StillActive) {
            front->gameObject()->SetActive(true);
            front->transform()->SetParent(elsewhere->transform());
        } else if (c.front == Front::Destroyed) {
            DestroyImmediate(front->gameObject());
        }
        PooledObject* got = pool->GetObject();
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got == front.Get(), c.reused);
        EXPECT_TRUE(pool->availableObjects.empty()) << "the taken entry leaves the queue either way";
        EXPECT_EQ(got->pool.Get(), pool);
        EXPECT_EQ(got->transform()->parent(), pool->transform());
        if (c.front == Front::StillActive) {
            EXPECT_EQ(front->transform()->parent(), elsewhere->transform()) << "the one in use is left alone";
        }
    }
    EXPECT_TRUE(log.Texts().empty());
}

TEST_F(Pools, ReturningToAGonePoolLeavesTheObjectWhereItIs)
{
    Spark* spark = MakeTemplate();
    spark->InitPool(1);
    Spark* used = spark->GetPooledInstance<Spark>();
    ASSERT_NE(used, nullptr);
    GameObject* holder = engine.CreateGameObject("Holder");
    // Moved out from under the pool object first, so that it outlives the pool's destruction
    // below.
    used->transform()->SetParent(holder->transform());
    DestroyImmediate(spark->poolInstanceForTemplate->gameObject());
    used->ReturnToPool();
    EXPECT_TRUE(used->gameObject()->activeSelf());
    EXPECT_EQ(used->transform()->parent(), holder->transform());

    // The template makes itself a new pool on the next request.
    Spark* fresh = spark->GetPooledInstance<Spark>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->transform()->parent(), spark->poolInstanceForTemplate->transform());
}

TEST_F(Pools, AskingForTheWrongTypeIsAnError)
{
    Spark* spark = MakeTemplate();
    EXPECT_EQ(spark->GetPooledInstance<Ember>(), nullptr);
    EXPECT_EQ(log.Lines(), (std::vector<LogLine>{{LogLevel::Error, "PooledObject Spark: the pooled copy is not of the type asked for"}}));
}

} // namespace
} // namespace crease
