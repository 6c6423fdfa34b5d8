/*
 * Checks that state which looks global, such as singletons, cached assets, world statics, event
 * listeners and game time, belongs to the engine that is current. The tests switch between
 * engines, drop one before making the next, or drop one while another is current, and then read
 * the same static names again. The last test covers access with no engine at all, which ends the
 * process with a message.
 */
#include "core/Log.h"
#include "engine/Engine.h"
#include "engine/FrameSystems.h"
#include "infra/EventDispatcher.h"
#include "infra/Singleton.h"
#include "infra/SingletonAsset.h"

#include <gtest/gtest.h>

#include <memory>

namespace crease {
namespace {

class Board : public Singleton<Board> {};

struct Tuning : SingletonAsset<Tuning> {
    int strength = 0;
};

struct Shared {
    // One declaration serves all engines: 5 is what a new engine reads until the counter is
    // assigned while that engine is current.
    static inline WorldStatic<int> counter = 5;
};

struct Ear : LifetimeTracked {
    int heard = 0;
    void OnEvent(const EventParam&) { ++heard; }
    // The callback is bound to this object, so the Ear has to stay where it is while registered.
    EventCallback Callback() { return EventCallback(this, &Ear::OnEvent); }
};

// Records, as it goes, which Board its engine's singleton resolved to.
class Witness : public Component {
public:
    // Points at a variable of the test, since the component itself is gone when the result is
    // read. It has to be set before the object is destroyed.
    Board** seen = nullptr;

protected:
    void OnDestroy() override { *seen = Board::I(); }
};

// Two engines made current in turn: every kind of shared state is each engine's own.
TEST(World, TwoEnginesAlternatelyCurrentShareNothing)
{
    LogCapture log;
    Engine a;
    Engine b;

    a.MakeCurrent();
    Board* boardA = a.CreateGameObject("Board")->AddComponent<Board>();
    Shared::counter = 7;
    Tuning::cachedInstance = std::make_shared<Tuning>();
    Tuning::Instance()->strength = 3;
    Ear ear;
    EventDispatcher::Instance().RegisterListener(EventID::Win, ear.Callback());
    // Moves a's clock to 0.5 s; b's clock must still read 0 below.
    FrameSystems::Current().RunFrame(0.5f);

    b.MakeCurrent();
    EXPECT_EQ(Board::I(), nullptr);
    Board* boardB = b.CreateGameObject("Board")->AddComponent<Board>();
    EXPECT_EQ(Board::I(), boardB);
    EXPECT_EQ(Shared::counter, 5) << "the declared initial value, not a's";
    EXPECT_FALSE(Tuning::cachedInstance);
    // The ear is registered with a's dispatcher, so a post on b's must not reach it.
    EventDispatcher::Instance().PostEvent(EventID::Win);
    EXPECT_EQ(ear.heard, 0);
    EXPECT_EQ(GameTime().time(), 0.0);

    a.MakeCurrent();
    EXPECT_EQ(Board::I(), boardA);
    EXPECT_EQ(Shared::counter, 7);
    EXPECT_EQ(Tuning::Instance()->strength, 3);
    EventDispatcher::Instance().PostEvent(EventID::Win);
    EXPECT_EQ(ear.heard, 1);
    EXPECT_EQ(GameTime().time(), 0.5);
    EXPECT_TRUE(log.Lines().empty()) << "two boards in two engines are not two instances";
}

TEST(World, ADroppedEngineLeavesNothingForTheNext)
{
    Ear ear;
    {
        // No MakeCurrent is needed here: with no other engine alive, the new one is used by the
        // statics below.
        Engine first;
        Shared::counter = 9;
        first.CreateGameObject("Board")->AddComponent<Board>();
        EventDispatcher::Instance().RegisterListener(EventID::Win, ear.Callback());
    }
    Engine next;
    EXPECT_EQ(Shared::counter, 5);
    EXPECT_EQ(Board::I(), nullptr);
    // Checked before the post, so that the entry cannot owe its existence to posting.
    EXPECT_FALSE(EventDispatcher::Instance().HasEntry(EventID::Win));
    EventDispatcher::Instance().PostEvent(EventID::Win);
    EXPECT_EQ(ear.heard, 0);
}

// An engine's objects see their own engine's singletons as it goes, whichever engine is current.
TEST(World, AnEngineBeingDroppedIsCurrentForItsObjects)
{
    auto doomed = std::make_unique<Engine>();
    Board* own = doomed->CreateGameObject("Board")->AddComponent<Board>();
    Board* seen = nullptr;
    doomed->CreateGameObject("Witness")->AddComponent<Witness>()->seen = &seen;

    Engine other;
    other.CreateGameObject("Board")->AddComponent<Board>();
    // The Witness writes seen during this call. The engine being dropped is current for that time,
    // and other is current again afterwards.
    doomed.reset();
    EXPECT_EQ(seen, own);
    EXPECT_EQ(Engine::Current(), &other);
}

TEST(WorldDeathTest, WithoutAnEngineTheGameSaysHowToMakeOne)
{
    // The death checks mean something only if no earlier test left an engine current.
    ASSERT_EQ(Engine::Current(), nullptr);
    EXPECT_DEATH(EventDispatcher::Instance(), "no current engine.*make one first");
    // The cast to int& forces the counter to be looked up in the current engine, which is the step
    // that must fail.
    EXPECT_DEATH((void)static_cast<int&>(Shared::counter), "no current engine");
}

} // namespace
} // namespace crease
