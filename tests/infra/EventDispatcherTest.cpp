/*
 * Checks the event bus and the singleton base it is built on. Listeners register a callback, made
 * of receiver, handler and lifetime, under an event id; a post then calls the listeners of that id
 * in registration order. Each listener writes its name to a shared journal, so one comparison
 * shows who was called, how often and in what order. The cases cover changes to the list during a
 * post, listeners that throw, and receivers that die without removing themselves. The last tests
 * cover creation of singletons across threads and after a failed constructor.
 */
#include "infra/EventDispatcher.h"

#include "engine/Engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

namespace crease {
namespace {

using Calls = std::vector<std::string>;

// A listener that writes its name into a shared journal; `action` lets a case act mid-post.
struct Listener : LifetimeTracked {
    // Keeps a reference to the journal, so the journal must outlive the listener; the tests
    // declare it first.
    Listener(Calls& calls, std::string name) : calls(calls), name(std::move(name)) {}
    void OnEvent(const EventParam&)
    {
        // The name is written before the action runs, so a call is recorded even if the action
        // throws or posts another event.
        calls.push_back(name);
        if (action)
            action();
    }
    void OnOther(const EventParam&) { calls.push_back(name + ".other"); }
    // Ends the lifetime without freeing the memory, so a test can separate a dead receiver from a
    // freed one.
    void Die() { EndLifetime(); }

    // Builds a new callback each time. Removal with such a callback works only because callbacks
    // compare by content.
    EventCallback Callback() { return EventCallback(this, &Listener::OnEvent); }

    Calls& calls;
    std::string name;
    std::function<void()> action;
};

TEST(EventBus, AnEntryLivesFromRegistrationUntilThePostAfterItEmptied)
{
    EventDispatcher bus;
    Calls calls;
    Listener a(calls, "a");

    // Posting an id that nobody registered must not create an entry for it.
    bus.PostEvent(EventID::Win);
    EXPECT_FALSE(bus.HasEntry(EventID::Win));

    bus.RegisterListener(EventID::Win, a.Callback());
    bus.RegisterListener(EventID::Win, a.Callback());
    bus.PostEvent(EventID::Win);
    EXPECT_EQ(calls, (Calls{"a", "a"})) << "a duplicate registration is called once per registration";

    calls.clear();
    // Two equal registrations exist at this point, and one of them must survive.
    bus.RemoveListener(EventID::Win, a.Callback());
    bus.PostEvent(EventID::Win);
    EXPECT_EQ(calls, (Calls{"a"})) << "one removal takes away one registration";

    calls.clear();
    bus.RemoveListener(EventID::Win, a.Callback());
    // Removing the last listener leaves an empty entry behind; only the next post of this id
    // clears it away.
    EXPECT_TRUE(bus.HasEntry(EventID::Win));
    EXPECT_EQ(bus.ListenerCount(EventID::Win), 0);
    bus.PostEvent(EventID::Win);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(bus.HasEntry(EventID::Win)) << "the post of an empty entry removes it";

    bus.PostEvent(EventID::Lose);
    EXPECT_TRUE(calls.empty()) << "ids are independent";
}

TEST(EventBus, RemovalMatchesAFreshCallbackForTheSameReceiverAndHandlerOnly)
{
    Calls calls;
    Listener a(calls, "a"), b(calls, "b");
    struct Case {
        const char* name;
        EventCallback removal;
        Calls after;
    };
    const Case cases[] = {
        {"same receiver and handler", EventCallback(&a, &Listener::OnEvent), {"b"}},
        {"same receiver, other handler", EventCallback(&a, &Listener::OnOther), {"a", "b"}},
        {"other receiver, same handler", EventCallback(&b, &Listener::OnOther), {"a", "b"}},
        {"null callback", EventCallback(), {"a", "b"}},
    };
    for (const auto& c : cases) {
        // A new bus for each case, so every removal starts from the same two listeners, a then b.
        EventDispatcher bus;
        bus.RegisterListener(EventID::OnMusicVolumnChange, a.Callback());
        bus.RegisterListener(EventID::OnMusicVolumnChange, b.Callback());
        bus.RemoveListener(EventID::OnMusicVolumnChange, c.removal);
        bus.RemoveListener(EventID::OnSoundVolumnChange, a.Callback()); // other id: no effect
        calls.clear();
        bus.PostEvent(EventID::OnMusicVolumnChange);
        EXPECT_EQ(calls, c.after) << c.name;
    }
}

TEST(EventBus, RemovalTakesTheLastOfEqualRegistrations)
{
    EventDispatcher bus;
    Calls calls;
    Listener a(calls, "a"), b(calls, "b");
    bus.RegisterListener(EventID::Win, a.Callback());
    bus.RegisterListener(EventID::Win, b.Callback());
    bus.RegisterListener(EventID::Win, a.Callback());
    bus.RemoveListener(EventID::Win, a.Callback());
    bus.PostEvent(EventID::Win);
    // From a, b, a the last a goes. Removing the first one instead would leave b, a.
    EXPECT_EQ(calls, (Calls{"a", "b"}));
}

TEST(EventBus, RefusesTheNoneIdAndNullCallbacks)
{
    EventDispatcher bus;
    Calls calls;
    Listener a(calls, "a");
    // None is no usable id: the registration is dropped and creates no entry.
    bus.RegisterListener(EventID::None, a.Callback());
    bus.RegisterListener(EventID::Win, EventCallback());
    // A handler without a receiver counts as a null callback too. The cast gives the null pointer
    // the type that the member function needs.
    bus.RegisterListener(EventID::Win, EventCallback(static_cast<Listener*>(nullptr), &Listener::OnEvent));
    bus.PostEvent(EventID::None);
    bus.PostEvent(EventID::Win);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(bus.HasEntry(EventID::None));
    EXPECT_EQ(bus.ListenerCount(EventID::Win), 0);
}

TEST(EventBus, DeliversInRegistrationOrderWithThePayload)
{
    EventDispatcher bus;
    Calls calls;
    Listener a(calls, "a"), b(calls, "b"), c(calls, "c");
    std::string seen;
    // The payload is passed by address and lives on this stack frame, which is enough because the
    // post calls its listeners before it returns.
    struct Icon { std::string name; } icon{"forest"};
    struct Reader : LifetimeTracked {
        std::string* seen;
        void OnTheme(const EventParam& p)
        {
            // Reading the payload as a type checks what was posted: the Icon comes back as Icon,
            // while the same payload read as int gives null, so "+int" is never added.
            const Icon* got = p.As<Icon>();
            *seen += got ? got->name : "none";
            *seen += p.As<int>() ? "+int" : ""; // a wrong type reads as null
        }
    } reader;
    reader.seen = &seen;

    // Registered as b, a, c so that registration order differs from both declaration and
    // alphabetical order.
    for (Listener* l : {&b, &a, &c})
        bus.RegisterListener(EventID::ChangeTheme, l->Callback());
    bus.RegisterListener(EventID::ChangeTheme, EventCallback(&reader, &Reader::OnTheme));
    bus.PostEvent(EventID::ChangeTheme, &icon);
    EXPECT_EQ(calls, (Calls{"b", "a", "c"}));
    EXPECT_EQ(seen, "forest");

    seen.clear();
    // A post without payload still reaches the listener, which then reads null for the type it
    // wants.
    bus.PostEvent(EventID::ChangeTheme, nullptr);
    EXPECT_EQ(seen, "none");
}

TEST(EventBus, TheListOfAPostIsFixedWhenItBegins)
{
    EventDispatcher bus;
    Calls calls;
    Listener a(calls, "a"), b(calls, "b"), c(calls, "c"), late(calls, "late");
    // a removes itself and b, and adds `late`: this post still calls b, and not late.
    a.action = [&] {
        bus.RemoveListener(EventID::Win, a.Callback());
        bus.RemoveListener(EventID::Win, b.Callback());
        bus.RegisterListener(EventID::Win, late.Callback());
    };
    for (Listener* l : {&a, &b, &c})
        bus.RegisterListener(EventID::Win, l->Callback());

    // Works on the list a, b, c as it stood at the start, so b is called although a has just
    // removed it, and late has to wait.
    bus.PostEvent(EventID::Win);
    EXPECT_EQ(calls, (Calls{"a", "b", "c"}));
    calls.clear();
    // Now the changes count: a and b are gone and late follows c. As a is no longer called, its
    // action does not add late a second time.
    bus.PostEvent(EventID::Win);
    EXPECT_EQ(calls, (Calls{"c", "late"}));
}

TEST(EventBus, AListenerMayPostFromInsideAPost)
{
    EventDispatcher bus;
    Calls calls;
    Listener winner(calls, "win"), sound(calls, "sound");
    // Posts another id while the post of Win is still running its listeners, so the bus must
    // accept being entered again from a callback.
    winner.action = [&] { bus.PostEvent(EventID::OnSoundVolumnChange); };
    bus.RegisterListener(EventID::Win, winner.Callback());
    bus.RegisterListener(EventID::OnSoundVolumnChange, sound.Callback());
    bus.PostEvent(EventID::Win);
    EXPECT_EQ(calls, (Calls{"win", "sound"}));
}

TEST(EventBus, AFailingListenerStopsThePostAndReachesThePoster)
{
    EventDispatcher bus;
    Calls calls;
    Listener a(calls, "a"), b(calls, "b");
    a.action = [] { throw std::runtime_error("listener failed"); };
    bus.RegisterListener(EventID::Win, a.Callback());
    bus.RegisterListener(EventID::Win, b.Callback());
    // The exception passes through the bus to the caller, and b, registered after a, is not
    // reached.
    EXPECT_THROW(bus.PostEvent(EventID::Win), std::runtime_error);
    EXPECT_EQ(calls, (Calls{"a"}));
}

// Under the sanitizers a call into a dead receiver is a use-after-free report, so these cases
// fail loudly if the bus ever calls one.
TEST(EventBusStaleReceivers, ADeadReceiverIsSkippedAndDropped)
{
    EventDispatcher bus;
    Calls calls;
    Listener kept(calls, "kept");
    auto destroyed = std::make_unique<Listener>(calls, "destroyed");
    Listener ended(calls, "ended");
    // kept is registered last, so it is only called if the post gets past both dead receivers.
    for (Listener* l : {destroyed.get(), &ended, &kept})
        bus.RegisterListener(EventID::OnThemeValueChange, l->Callback());

    destroyed.reset(); // freed without removing itself
    ended.Die();       // lifetime over, memory still there (a destroyed component)
    bus.PostEvent(EventID::OnThemeValueChange);
    EXPECT_EQ(calls, (Calls{"kept"}));
    // The post also removes the two dead registrations, taking the count from 3 to 1.
    EXPECT_EQ(bus.ListenerCount(EventID::OnThemeValueChange), 1);

    // Building this callback is allowed because the memory of ended still exists; only its
    // lifetime is over.
    bus.RegisterListener(EventID::Win, ended.Callback());
    EXPECT_EQ(bus.ListenerCount(EventID::Win), 0) << "a dead receiver cannot register";
}

TEST(EventBusStaleReceivers, AReceiverDestroyedByAnEarlierListenerIsNotCalled)
{
    EventDispatcher bus;
    Calls calls;
    Listener first(calls, "first");
    auto victim = std::make_unique<Listener>(calls, "victim");
    // The victim is alive when the post begins and dies during it, so liveness has to be tested
    // right before each call. A removed listener still gets the running post, a destroyed one does
    // not.
    first.action = [&] { victim.reset(); };
    bus.RegisterListener(EventID::Win, first.Callback());
    bus.RegisterListener(EventID::Win, victim->Callback());
    bus.PostEvent(EventID::Win);
    EXPECT_EQ(calls, (Calls{"first"}));
}

TEST(EventBusStaleReceivers, ANewObjectAtADeadOnesAddressIsAnotherReceiver)
{
    Calls calls;
    // Storage with the right size and alignment for one listener, so that two can be built in turn
    // at exactly the same address.
    alignas(Listener) unsigned char storage[sizeof(Listener)];
    auto* old = new (storage) Listener(calls, "old");
    EventCallback oldCallback = old->Callback();
    EXPECT_EQ(oldCallback, old->Callback());
    // Placement new has no matching delete, so the destructor is called by hand before the storage
    // is used again.
    old->~Listener();

    auto* reborn = new (storage) Listener(calls, "reborn");
    // A live listener now occupies the old address, so the answer cannot come from the receiver's
    // memory; it has to depend on which lifetime the callback was made for.
    EXPECT_TRUE(oldCallback.IsStale());
    EXPECT_FALSE(reborn->Callback().IsStale());
    EXPECT_NE(oldCallback, reborn->Callback()) << "same address and handler, but another lifetime";
    reborn->~Listener();
}

// Counts constructions and OnCreated calls separately. The counters are static and never reset, so
// the expected value of 1 holds only while a single test uses this type.
struct Counted : SingletonObject<Counted> {
    static inline int created = 0;
    static inline int onCreated = 0;
    Counted() { ++created; }
    void OnCreated() override { ++onCreated; }
};

// The flag is static and is set before the throw, so the first construction fails and every later
// one succeeds.
struct FailsOnce : SingletonObject<FailsOnce> {
    static inline bool failed = false;
    FailsOnce()
    {
        if (!failed) {
            failed = true;
            throw std::runtime_error("first construction fails");
        }
    }
};

TEST(Singleton, IsCreatedOnceEvenWhenThreadsAskAtOnce)
{
    Engine engine;
    // Sized before the threads start, so the slot references stay valid and each thread writes
    // only to its own element.
    std::vector<Counted*> seen(8);
    std::vector<std::thread> threads;
    for (auto& slot : seen)
        threads.emplace_back([&slot] { slot = &Counted::Instance(); });
    // Joining first makes the slots readable here without a data race.
    for (auto& t : threads)
        t.join();
    for (auto* p : seen)
        EXPECT_EQ(p, &Counted::Instance());
    EXPECT_EQ(Counted::created, 1);
    EXPECT_EQ(Counted::onCreated, 1);
}

TEST(Singleton, AFailedConstructionLeavesNoInstanceAndReleasesTheLock)
{
    Engine engine;
    EXPECT_THROW(FailsOnce::Instance(), std::runtime_error);
    FailsOnce* second = nullptr;
    // Asks from another thread because a recursive lock still held by this one would let this
    // thread in again and hide the problem.
    std::thread other([&] { second = &FailsOnce::Instance(); }); // would block on a held lock
    other.join();
    EXPECT_EQ(second, &FailsOnce::Instance());
}

TEST(Singleton, TheEnginesBusIsOneObjectThatStartsEmpty)
{
    Engine engine;
    EventDispatcher& bus = EventDispatcher::Instance();
    // Repeated calls give the same bus, and asking whether it has an entry must not create one.
    EXPECT_EQ(&bus, &EventDispatcher::Instance());
    EXPECT_FALSE(bus.HasEntry(EventID::Win));
}

} // namespace
} // namespace crease
