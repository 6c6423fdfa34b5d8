/*
 * Tests the engine's invariant checker on the object tree from both sides: links broken on purpose
 * must be reported with an exact message, and a long mix of ordinary operations must leave nothing
 * to report. The breaks write straight into the links of Transform, Scene and GameObject, past the
 * operations that keep both ends in step. Each break is mended before its engine is destroyed. The
 * last test expects a validating build to stop the process at the very operation that meets a
 * broken link.
 */
#include "core/Log.h"
#include "crease/ValidateConfig.h"
#include "engine/Engine.h"
#include "engine/Instantiate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace crease {

// Breaks links on purpose, to show that the checker notices.
struct EngineTestAccess {
    // These return references to the engine's own links, so an assignment changes one end of a
    // relation and leaves the other end as it was. The struct stands outside the unnamed namespace
    // so that engine code can name it as a friend.
    static std::vector<Transform*>& Children(Transform* t) { return t->children; }
    static Transform*& Parent(Transform* t) { return t->parentLink; }
    static std::vector<GameObject*>& Roots(Scene& s) { return s.roots; }
    static Scene*& SceneOf(GameObject* o) { return o->ownerScene; }
};

namespace {

using Access = EngineTestAccess;

class Counter : public Component {
public:
    // A net count: properly paired hooks keep it at 0 or 1, while 2 or -1 shows a doubled or
    // missing call.
    int enables = 0;

protected:
    void OnEnable() override { ++enables; }
    void OnDisable() override { --enables; }
};

TEST(InvariantChecker, CatchesEachKindOfBrokenLink)
{
    struct Case {
        const char* what;
        std::function<void(Engine&, GameObject* parent, GameObject* child, GameObject* other)> breakIt;
        // Must undo breakIt exactly, both for the second check to come back empty and to give the
        // engine a whole tree to tear down.
        std::function<void(Engine&, GameObject* parent, GameObject* child, GameObject* other)> mendIt;
        const char* problem;
    };
    const Case cases[] = {
        {"a parent forgets its child",
         [](Engine&, GameObject* p, GameObject*, GameObject*) { Access::Children(p->transform()).clear(); },
         [](Engine&, GameObject* p, GameObject* c, GameObject*) { Access::Children(p->transform()).push_back(c->transform()); },
         "object 'child': its parent 'parent' does not list it exactly once"},
        {"a child is listed twice",
         [](Engine&, GameObject* p, GameObject* c, GameObject*) { Access::Children(p->transform()).push_back(c->transform()); },
         [](Engine&, GameObject* p, GameObject*, GameObject*) { Access::Children(p->transform()).pop_back(); },
         "object 'child': its parent 'parent' does not list it exactly once"},
        {"a child points at another parent",
         [](Engine&, GameObject*, GameObject* c, GameObject* o) { Access::Parent(c->transform()) = o->transform(); },
         [](Engine&, GameObject* p, GameObject* c, GameObject*) { Access::Parent(c->transform()) = p->transform(); },
         "object 'parent': lists a child whose parent link points elsewhere"},
        {"a root missing from its scene",
         [](Engine& e, GameObject*, GameObject*, GameObject* o) {
             // The object has no parent, so the search finds it among the roots; erasing end()
             // would be undefined.
             auto& roots = Access::Roots(e.activeScene());
             roots.erase(std::find(roots.begin(), roots.end(), o));
         },
         [](Engine& e, GameObject*, GameObject*, GameObject* o) { Access::Roots(e.activeScene()).push_back(o); },
         "object 'other': a root that its scene does not list exactly once"},
        {"a child in another scene than its parent",
         [](Engine& e, GameObject*, GameObject* c, GameObject*) { Access::SceneOf(c) = &e.dontDestroyOnLoadScene(); },
         [](Engine& e, GameObject*, GameObject* c, GameObject*) { Access::SceneOf(c) = &e.activeScene(); },
         "object 'child': it is in another scene than its parent"},
        {"a loop of parents",
         [](Engine&, GameObject* p, GameObject* c, GameObject*) { Access::Parent(p->transform()) = c->transform(); },
         [](Engine&, GameObject* p, GameObject*, GameObject*) { Access::Parent(p->transform()) = nullptr; },
         "object 'parent': its chain of parents loops"},
    };
    for (const Case& c : cases) {
        Engine engine;
        GameObject* parent = engine.CreateGameObject("parent");
        GameObject* child = engine.CreateGameObject("child", parent->transform());
        GameObject* other = engine.CreateGameObject("other");
        // Checked before the break, so that a problem found afterwards can only come from breakIt.
        ASSERT_TRUE(engine.CheckInvariants().empty()) << c.what;
        c.breakIt(engine, parent, child, other);
        const std::vector<std::string> problems = engine.CheckInvariants();
        // The list is searched, not compared, because one break can offend several rules: when the
        // child points at 'other', 'parent' still lists it and 'other' does not. EXPECT lets the
        // test go on to mendIt after a failure, where ASSERT would leave the tree broken.
        EXPECT_NE(std::find(problems.begin(), problems.end(), c.problem), problems.end())
            << c.what << "; found: " << (problems.empty() ? "nothing" : problems[0]);
        c.mendIt(engine, parent, child, other);
        EXPECT_TRUE(engine.CheckInvariants().empty()) << c.what << " mended";
    }
}

TEST(InvariantChecker, HoldsThroughAChurnOfTreeOperations)
{
    Engine engine;
    LogCapture refusals; // re-parenting into a loop is refused with a line each time
    // Handles, because an entry must test false once its object is destroyed. Entries are never
    // removed, so live objects are collected anew at each step.
    std::vector<Handle<GameObject>> objects;
    // A fixed sequence of creations, re-parentings, activations and destructions.
    unsigned state = 12345;
    auto next = [&](unsigned n) {
        // Unsigned overflow wraps, which keeps the sequence repeatable. The upper bits are used
        // because the low bits of such a generator repeat after short cycles. The first draw has
        // 54236 in its upper bits, so next(8) gives 54236 % 8 = 4.
        state = state * 1103515245u + 12345u;
        return (state >> 16) % n;
    };
    for (int step = 0; step < 400; ++step) {
        std::vector<GameObject*> live;
        for (auto& r : objects)
            if (r)
                live.push_back(r.Get());
        // With nothing alive the step must create an object, so the other cases can use a and b
        // without a null check. It also keeps next from being called with 0, a division by zero.
        // Both may be the same object.
        const unsigned op = live.empty() ? 0 : next(8);
        GameObject* a = live.empty() ? nullptr : live[next(static_cast<unsigned>(live.size()))];
        GameObject* b = live.empty() ? nullptr : live[next(static_cast<unsigned>(live.size()))];
        switch (op) {
        case 0: objects.emplace_back(engine.CreateGameObject("o", a && next(2) ? a->transform() : nullptr)); break;
        case 1: a->transform()->SetParent(b->transform(), next(2) == 0); break; // may be refused: a loop
        case 2: a->transform()->SetParent(nullptr); break;
        case 3: a->SetActive(!a->activeSelf()); break;
        case 4: DestroyImmediate(a); break;
        case 5:
            Destroy(a);
            // One frame runs at once, so a destruction that waits for the end of the frame is done
            // before the checks below.
            engine.Update(1.0f / 60.0f);
            break;
        // May hit the same object again, so an object can carry several Counters; case 7 toggles
        // just the one GetComponent returns, while the check below visits all of them.
        case 6: a->AddComponent<Counter>(); break;
        case 7:
            if (auto* c = a->GetComponent<Counter>())
                c->SetEnabled(!c->enabled());
            break;
        }
        // OnEnable and OnDisable pair up: a component counts as on exactly while it is running.
        for (auto& r : objects) {
            if (!r)
                continue;
            for (Counter* c : r->GetComponents<Counter>()) {
                ASSERT_EQ(c->enables, c->isActiveAndEnabled() ? 1 : 0) << "step " << step;
            }
        }
        const std::vector<std::string> problems = engine.CheckInvariants();
        // The message is evaluated only when the assertion fails, so problems[0] is not read from
        // an empty list.
        ASSERT_TRUE(problems.empty()) << "step " << step << ": " << problems[0];
    }
}

// With the validating build, a broken link stops the run at the operation that meets it, with
// the fault named, instead of surfacing in a teardown.
TEST(InvariantCheckerDeathTest, ValidatingBuildsStopAtTheOperationThatMeetsABrokenLink)
{
    // Used as a value, so the macro has to be defined in both kinds of build, as 0 when validation
    // is off.
    if (!CREASE_VALIDATE)
        GTEST_SKIP() << "built without CREASE_VALIDATE";
    struct Case {
        const char* what;
        std::function<void(GameObject* parent, GameObject* child, GameObject* other)> operate;
        // EXPECT_DEATH searches the error output of the dying process for this text, read as a
        // regular expression.
        const char* message;
    };
    const Case cases[] = {
        {"re-parenting under an object its parent does not list",
         [](GameObject*, GameObject* child, GameObject* other) { child->transform()->SetParent(other->transform()); },
         "invariant broken after SetParent: object 'other': its parent 'parent' does not list it exactly once"},
        {"copying into a broken tree",
         [](GameObject*, GameObject* child, GameObject*) { Instantiate(child); },
         "invariant broken after Instantiate: object 'other': its parent 'parent' does not list it exactly once"},
    };
    for (const Case& c : cases) {
        Engine engine;
        GameObject* parent = engine.CreateGameObject("parent");
        GameObject* child = engine.CreateGameObject("child", parent->transform());
        GameObject* other = engine.CreateGameObject("other");
        // Two valid moves come first. A validating build must let them pass, which leaves the
        // broken link below as the only cause of a stop.
        child->transform()->SetParent(other->transform());
        child->transform()->SetParent(parent->transform());
        // Sets one end only: 'other' now names 'parent' as its parent, while 'parent' does not
        // list it.
        Access::Parent(other->transform()) = parent->transform();
        // The operation runs in a separate process, so in this one the tree is unchanged and only
        // the parent link needs mending before teardown.
        EXPECT_DEATH(c.operate(parent, child, other), c.message) << c.what;
        Access::Parent(other->transform()) = nullptr;
    }
}

} // namespace
} // namespace crease
