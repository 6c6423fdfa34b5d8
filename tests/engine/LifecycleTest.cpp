/*
 * Checks the order in which the engine calls component hooks, and what can still be reached once
 * objects are switched off or destroyed, including from inside a hook or a tree walk. A Probe
 * appends its hooks to the list that the shared journal pointer names; the fixture points it at
 * its own list before a test and resets it afterwards. Tests change the tree, step frames with
 * Update, then compare the result of Take(), which also empties the list, with the expected lines.
 */
#include "core/Log.h"
#include "engine/Engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace crease {
namespace {

std::vector<std::string>* journal = nullptr;

// Writes every hook it receives, as "name:Hook".
class Probe : public Component {
public:
    std::string tag = "probe";
    std::function<void(Probe&)> onUpdate;
    std::function<void(Probe&)> onAwake;

protected:
    void Note(const char* hook)
    {
        if (journal) // the fixture's engine shuts down after the journal is gone
            journal->push_back(tag + ":" + hook);
    }
    void Awake() override
    {
        // Noted before the callback runs, so hooks that the callback triggers are listed after
        // this one.
        Note("Awake");
        if (onAwake)
            onAwake(*this);
    }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override
    {
        Note("Update");
        if (onUpdate)
            onUpdate(*this);
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { journal = &lines; }
    void TearDown() override
    {
        // Runs while the test's objects still exist, so a test that leaves the tree inconsistent
        // fails here even if its own checks passed.
        EXPECT_TRUE(engine.CheckInvariants().empty());
        journal = nullptr;
    }
    // On an active object Awake and OnEnable have already run when the tag is set, so they are
    // listed under "probe"; tests that don't want them call Take() afterwards. AddComponent must
    // succeed here, so this can't be used during a tree walk, where it returns null.
    Probe* AddProbe(GameObject* o, const std::string& tag)
    {
        auto* p = o->AddComponent<Probe>();
        p->tag = tag;
        return p;
    }
    std::vector<std::string> Take()
    {
        auto taken = lines;
        lines.clear();
        return taken;
    }
    // Declared before engine, so it is destroyed after it and outlives frame callbacks that hold a
    // reference to it.
    std::vector<std::string> lines;
    Engine engine;
};

using Lines = std::vector<std::string>;

TEST_F(LifecycleTest, HooksRunInTheDocumentedOrder)
{
    GameObject* o = engine.CreateGameObject("A");
    Probe* p = o->AddComponent<Probe>(); // Awake/OnEnable run inside AddComponent, before the tag is set
    EXPECT_EQ(Take(), (Lines{"probe:Awake", "probe:OnEnable"}));
    p->tag = "a";
    engine.Update(0.1f);
    engine.Update(0.1f);
    EXPECT_EQ(Take(), (Lines{"a:Start", "a:Update", "a:Update"}));
    p->SetEnabled(false);
    // Leaves no line in the journal: a disabled component gets no Update.
    engine.Update(0.1f);
    p->SetEnabled(true);
    engine.Update(0.1f);
    EXPECT_EQ(Take(), (Lines{"a:OnDisable", "a:OnEnable", "a:Update"})) << "Start runs once only";
    Destroy(o);
    EXPECT_TRUE(Take().empty()) << "Destroy waits for the end of the frame";
    // The object still gets this frame's Update; OnDisable and OnDestroy follow at the end of the
    // frame.
    engine.Update(0.1f);
    EXPECT_EQ(Take(), (Lines{"a:Update", "a:OnDisable", "a:OnDestroy"}));
}

TEST_F(LifecycleTest, InactiveObjectsWakeWhenFirstActivated)
{
    GameObject* parent = engine.CreateGameObject("P");
    parent->SetActive(false);
    GameObject* child = engine.CreateGameObject("C", parent->transform());
    AddProbe(parent, "p"); // added while inactive: no hook yet
    AddProbe(child, "c");
    Take();
    engine.Update(0.1f);
    EXPECT_TRUE(Take().empty());
    parent->SetActive(true);
    // Activation finishes one object before going down to the next: both of p's hooks come before
    // c's.
    EXPECT_EQ(Take(), (Lines{"p:Awake", "p:OnEnable", "c:Awake", "c:OnEnable"}));
    parent->SetActive(false);
    EXPECT_EQ(Take(), (Lines{"p:OnDisable", "c:OnDisable"}));
    // No hook results, since the child was already inactive through its parent; only its own flag
    // changes.
    child->SetActive(false);
    parent->SetActive(true);
    EXPECT_EQ(Take(), (Lines{"p:OnEnable"})) << "the child's own flag keeps it off";
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(parent->activeInHierarchy());
}

TEST_F(LifecycleTest, ComponentsAddedDuringUpdateStartNextFrame)
{
    GameObject* o = engine.CreateGameObject("A");
    Probe* p = AddProbe(o, "a");
    p->onUpdate = [&](Probe& self) {
        // Holds in the first frame only, so a single late probe is added.
        if (engine.frameCount() == 1) {
            Probe* late = self.gameObject()->AddComponent<Probe>();
            late->tag = "late";
        }
    };
    engine.Update(0.1f);
    engine.Update(0.1f);
    // The first six entries belong to frame one, where the late probe wakes at once but gets
    // neither Start nor Update. Frame two runs its Start before any Update.
    EXPECT_EQ(Take(), (Lines{"probe:Awake", "probe:OnEnable", "a:Start", "a:Update", "probe:Awake", "probe:OnEnable",
                             "late:Start", "a:Update", "late:Update"}));
}

TEST_F(LifecycleTest, DestroyingATreeDisablesAllThenDestroysAllAndNullsHandles)
{
    GameObject* root = engine.CreateGameObject("R");
    GameObject* kid = engine.CreateGameObject("K", root->transform());
    Probe* rp = AddProbe(root, "r");
    Probe* kp = AddProbe(kid, "k");
    Take();
    Handle<GameObject> rootRef(root), kidRef(kid);
    Handle<Probe> kidProbe(kp);
    std::weak_ptr<const void> token = kp->LifetimeToken();
    EXPECT_TRUE(rootRef == root);
    EXPECT_TRUE(kidProbe == kp);
    DestroyImmediate(root);
    // Two passes over the tree: every OnDisable comes before the first OnDestroy, parent before
    // child in both.
    EXPECT_EQ(Take(), (Lines{"r:OnDisable", "k:OnDisable", "r:OnDestroy", "k:OnDestroy"}));
    EXPECT_FALSE(rootRef);
    EXPECT_FALSE(kidRef);
    EXPECT_FALSE(kidProbe);
    EXPECT_TRUE(kidProbe == nullptr);
    // The handle now reads as null, so it no longer equals the raw pointer it was made from,
    // although that address is still readable.
    EXPECT_FALSE(kidProbe == kp);
    EXPECT_TRUE(kp->IsDestroyed()) << "the memory stays readable until the end of the frame";
    EXPECT_TRUE(token.expired());
    EXPECT_EQ(engine.activeScene().rootCount(), 0u);
    EXPECT_GT(engine.pendingFreeCount(), 0u);
    engine.Update(0.1f);
    EXPECT_EQ(engine.pendingFreeCount(), 0u);
    (void)rp;
}

TEST_F(LifecycleTest, DestroyImmediateOfChildrenLeavesTheListAtOnce)
{
    GameObject* parent = engine.CreateGameObject("P");
    for (const char* n : {"a", "b", "c"})
        engine.CreateGameObject(n, parent->transform());
    // Taken before the loop because the list shrinks with each destroy. Testing childCount() in
    // the condition would stop early: with three children, i = 2 would meet a count of 1 and leave
    // one behind.
    const std::size_t n = parent->transform()->childCount();
    for (std::size_t i = 0; i < n; ++i)
        DestroyImmediate(parent->transform()->GetChild(0)->gameObject());
    EXPECT_EQ(parent->transform()->childCount(), 0u);
}

TEST_F(LifecycleTest, DeferredAndDelayedDestroy)
{
    GameObject* o = engine.CreateGameObject("A");
    GameObject* later = engine.CreateGameObject("B");
    Probe* p = AddProbe(o, "a");
    Handle<GameObject> a(o), b(later);
    Destroy(p); // a component alone
    // Steps of 0.1 bring the elapsed time to 0.1, 0.2 and 0.3, so the object outlives two updates
    // and goes in the third.
    Destroy(later, 0.25f);
    engine.Update(0.1f);
    EXPECT_TRUE(a);
    EXPECT_EQ(o->GetComponent<Probe>(), nullptr);
    EXPECT_TRUE(b);
    engine.Update(0.1f);
    EXPECT_TRUE(b);
    engine.Update(0.1f);
    EXPECT_FALSE(b);
}

TEST_F(LifecycleTest, StaleHandlesStayNullWhenTheSlotIsReused)
{
    Handle<GameObject> old(engine.CreateGameObject("old"));
    DestroyImmediate(old.Get());
    // Ending a frame releases the destroyed object, which has to happen before its slot can be
    // reused.
    engine.Update(0.0f);
    GameObject* fresh = nullptr;
    // Several creations give the vacated slot a chance to be taken again; the old handle must not
    // pick up the newcomer.
    for (int i = 0; i < 8; ++i)
        fresh = engine.CreateGameObject("new");
    EXPECT_FALSE(old);
    EXPECT_EQ(old.Get(), nullptr);
    EXPECT_TRUE(Handle<GameObject>(fresh));
    EXPECT_TRUE(Handle<GameObject>().IsUnset());
}

TEST_F(LifecycleTest, SurgeryDuringAWalkIsRefused)
{
    GameObject* root = engine.CreateGameObject("R");
    GameObject* kid = engine.CreateGameObject("K", root->transform());
    GameObject* other = engine.CreateGameObject("O");
    LogCapture log;
    // Each of the four calls is refused with one logged error, in call order. SetParent reports it
    // by returning false and the two creating calls by returning null, while DestroyImmediate
    // shows it only in the log.
    engine.VisitTree(root, [&](GameObject* o) {
        if (o == kid) {
            EXPECT_FALSE(kid->transform()->SetParent(other->transform()));
            DestroyImmediate(root);
            EXPECT_EQ(engine.CreateGameObject("X"), nullptr);
            EXPECT_EQ(kid->AddComponent<Probe>(), nullptr);
        }
    });
    EXPECT_EQ(log.Texts(LogLevel::Error),
              (std::vector<std::string>{"SetParent: refused while the object tree is being walked",
                                        "DestroyImmediate: refused while the object tree is being walked",
                                        "CreateGameObject: refused while the object tree is being walked",
                                        "AddComponent: refused while the object tree is being walked"}));
    EXPECT_FALSE(root->IsDestroyed());
    EXPECT_EQ(kid->transform()->parent(), root->transform());
}

TEST_F(LifecycleTest, DestroyInsideUpdateIsSafeForLaterComponents)
{
    GameObject* a = engine.CreateGameObject("A");
    GameObject* b = engine.CreateGameObject("B");
    Probe* pa = AddProbe(a, "a");
    AddProbe(b, "b");
    pa->onUpdate = [&](Probe&) { DestroyImmediate(b); };
    Take();
    engine.Update(0.1f);
    // Both Starts run before any Update, so b has started, but it is destroyed before its turn and
    // "b:Update" is missing.
    EXPECT_EQ(Take(), (Lines{"a:Start", "b:Start", "a:Update", "b:OnDisable", "b:OnDestroy"}));
}

TEST_F(LifecycleTest, HooksThatDestroyMoreDuringADestroyLeaveASoundTree)
{
    // The child's OnDisable destroys the grandparent, which is outside the tree being destroyed.
    class Wrecker : public Component {
    public:
        GameObject* victim = nullptr;

    protected:
        void OnDisable() override
        {
            // The victim is an ancestor of the tree already being destroyed, so a second destroy
            // begins inside the first and covers the same objects again.
            DestroyImmediate(victim);
            EXPECT_EQ(engine()->CreateGameObject("late", transform()), nullptr) << "no new child under a dying object";
        }
    };
    GameObject* top = engine.CreateGameObject("top");
    GameObject* mid = engine.CreateGameObject("mid", top->transform());
    GameObject* low = engine.CreateGameObject("low", mid->transform());
    GameObject* bystander = engine.CreateGameObject("bystander");
    AddProbe(low, "low");
    low->AddComponent<Wrecker>()->victim = top;
    Take();
    LogCapture log;
    DestroyImmediate(mid);
    EXPECT_TRUE(top->IsDestroyed());
    EXPECT_TRUE(low->IsDestroyed());
    EXPECT_FALSE(bystander->IsDestroyed());
    EXPECT_EQ(engine.activeScene().rootObjects(), std::vector<GameObject*>{bystander});
    EXPECT_EQ(engine.CheckInvariants(), std::vector<std::string>{});
    // Both destroys reach low, yet each of its hooks runs once.
    EXPECT_EQ(Take(), (Lines{"low:OnDisable", "low:OnDestroy"}));
    engine.Update(0.1f);
    EXPECT_EQ(engine.pendingFreeCount(), 0u);
}

TEST_F(LifecycleTest, ComponentLookupsHonourActivityAndTypes)
{
    // Derives from Probe, so a lookup for Probe finds it too, while a lookup for Special skips
    // plain probes.
    class Special : public Probe {};
    GameObject* root = engine.CreateGameObject("root");
    GameObject* hidden = engine.CreateGameObject("hidden", root->transform());
    GameObject* shown = engine.CreateGameObject("shown", root->transform());
    hidden->SetActive(false);
    Probe* inHidden = hidden->AddComponent<Special>();
    Probe* inShown = shown->AddComponent<Probe>();
    Probe* second = shown->AddComponent<Special>();

    EXPECT_EQ(root->GetComponentInChildren<Probe>(), inShown) << "inactive objects are skipped";
    EXPECT_EQ(root->GetComponentInChildren<Probe>(true), inHidden);
    EXPECT_EQ(root->GetComponentsInChildren<Probe>(), (std::vector<Probe*>{inShown, second}));
    EXPECT_EQ(root->GetComponentsInChildren<Special>(true), (std::vector<Special*>{static_cast<Special*>(inHidden),
                                                                                    static_cast<Special*>(second)}));
    EXPECT_EQ(shown->GetComponent<Special>(), second);
    EXPECT_EQ(shown->GetComponents<Probe>().size(), 2u);
    // The search starts at the object itself, so it returns hidden's own Transform and not the
    // root's.
    EXPECT_EQ(hidden->GetComponentInParent<Transform>(), hidden->transform());
    EXPECT_EQ(engine.FindObjectOfType<Special>(), second) << "only active and enabled ones";
    // Passing true also counts the probe on the inactive object: inHidden, inShown and second.
    EXPECT_EQ(engine.FindObjectsOfType<Probe>(true).size(), 3u);
    second->SetEnabled(false);
    EXPECT_EQ(engine.FindObjectOfType<Special>(), nullptr);
    DestroyImmediate(inShown);
    // GetComponent still returns second although it was disabled above; being disabled hides it
    // only from FindObjectOfType.
    EXPECT_EQ(shown->GetComponent<Probe>(), second) << "a destroyed component is gone from its object at once";
    EXPECT_EQ(engine.Find("shown"), shown);
    EXPECT_EQ(engine.Find("hidden"), nullptr);
}

TEST_F(LifecycleTest, FrameCallbacksRunAroundTheUpdates)
{
    GameObject* a = engine.CreateGameObject("A");
    AddProbe(a, "a");
    Take();
    engine.AddFrameCallback(FramePhase::AfterUpdate, [&](float dt) { lines.push_back("after " + std::to_string(dt)); });
    // Declared ahead of the call because the callback captures it by reference: the id is assigned
    // when AddFrameCallback returns, before the first frame runs the callback.
    Engine::CallbackId once = 0;
    once = engine.AddFrameCallback(FramePhase::BeforeUpdate, [&](float) {
        lines.push_back("before");
        // Removes itself while it is running, so "before" appears in the first frame only.
        engine.RemoveFrameCallback(once);
    });
    engine.Update(0.5f);
    engine.Update(0.5f);
    // std::to_string prints six decimals, hence 0.500000 for a step of 0.5.
    EXPECT_EQ(Take(), (Lines{"before", "a:Start", "a:Update", "after 0.500000", "a:Update", "after 0.500000"}));
}

} // namespace
} // namespace crease
