/*
 * Owns the game objects, runs their hooks in frame order and swaps scenes. The owned list holds
 * the memory; scenes and transforms hold plain pointers to it, so both ends of a link are changed
 * together. Hooks may create, destroy or load in the middle of other work, which is handled with
 * snapshots, handles, queues for destruction and scene loads, and a graveyard that keeps destroyed
 * memory until the outermost frame ends. A frame runs early callbacks, Starts, Updates, late
 * callbacks, due destructions, a pending scene and then clean-up.
 */
#include "engine/Engine.h"
#include "engine/FrameSystems.h"

#include "core/Log.h"
#include "engine/Resources.h"
#include "engine/SceneFile.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace crease {

namespace {
std::vector<Engine*>& LiveEngines()
{
    static std::vector<Engine*> engines;
    return engines;
}
Engine*& CurrentEngine()
{
    static Engine* current = nullptr;
    return current;
}
} // namespace

Engine::Engine()
    : slots(std::make_unique<WorldSlots>()), active(new Scene(this, "Untitled")),
      survivors(new Scene(this, "DontDestroyOnLoad")), assets(std::make_unique<Resources>(*this))
{
    LiveEngines().push_back(this);
    CurrentEngine() = this;
    // Clocks, tweens and sequences exist from the first frame, so its delta is never lost.
    systems = std::make_unique<FrameSystems>(*this);
}

Engine::~Engine()
{
    // The objects' OnDestroy hooks reach their own engine's singletons, whichever engine is current.
    Engine* const previous = CurrentEngine();
    CurrentEngine() = this;
    ++frameDepth; // no scene loads from OnDestroy during shutdown
    assets->Clear();
    for (Scene* s : {active.get(), survivors.get()}) {
        // A copy, because DestroyObjectNow removes each root from the scene's own list.
        const std::vector<GameObject*> roots = s->roots;
        for (auto it = roots.rbegin(); it != roots.rend(); ++it)
            DestroyObjectNow(*it);
    }
    // Takes what no scene lists, such as detached trees, and objects that the OnDestroy hooks
    // above have just made. Going through the root removes a whole tree each time.
    while (!owned.empty())
        DestroyObjectNow(owned.back()->transform()->root()->gameObject());
    FreeGraveyard();
    systems.reset();
    slots->Clear();
    auto& engines = LiveEngines();
    engines.erase(std::remove(engines.begin(), engines.end(), this), engines.end());
    // If another engine was current before, it becomes current again; otherwise the newest living
    // engine takes over, or none.
    if (previous != this && previous != nullptr)
        CurrentEngine() = previous;
    else
        CurrentEngine() = engines.empty() ? nullptr : engines.back();
}

Engine* Engine::Current() { return CurrentEngine(); }

void Engine::MakeCurrent() { CurrentEngine() = this; }

// Logs and returns true during a walk. Callers must then leave the tree alone, because its child
// lists are being iterated.
bool Engine::RefuseWhileWalking(const char* what) const
{
    if (walkDepth == 0)
        return false;
    Log::Error(std::string(what) + ": refused while the object tree is being walked");
    return true;
}

// ---- objects ---------------------------------------------------------------------------------

GameObject* Engine::NewObject(std::string name, Scene* scene)
{
    std::unique_ptr<GameObject> object(new GameObject(this, std::move(name)));
    GameObject* o = object.get();
    // The index lets an object leave the owned list without a search; DestroyObjectNow updates it
    // for the object it moves into the gap.
    o->ownerIndex = owned.size();
    owned.push_back(std::move(object));
    o->ownerScene = scene;
    if (scene)
        scene->roots.push_back(o);
    return o;
}

GameObject* Engine::CreateGameObject(std::string name, Transform* parent)
{
    if (RefuseWhileWalking("CreateGameObject"))
        return nullptr;
    // A parent being destroyed has had its tree collected already, so a child added now would be
    // missed and outlive it.
    if (parent && (parent->IsDestroyed() || parent->gameObject()->destroying)) {
        Log::Error("CreateGameObject: the parent of " + name + " has been destroyed");
        return nullptr;
    }
    // With a parent, no scene is passed, which keeps the object out of the roots; it takes the
    // parent's scene just below.
    GameObject* o = NewObject(std::move(name), parent ? nullptr : active.get());
    if (parent) {
        o->ownerScene = parent->gameObject()->scene();
        o->ownTransform->parentLink = parent;
        parent->children.push_back(o->ownTransform);
    }
    return o;
}

// Removes the object from its parent's children or, for a root, from its scene's roots. ownerScene
// stays as it was, so a caller that moves the object must link it again and call SetTreeScene.
void Engine::Unlink(GameObject* object)
{
    Transform* t = object->ownTransform;
    if (t->parentLink) {
        auto& list = t->parentLink->children;
        list.erase(std::remove(list.begin(), list.end(), t), list.end());
        t->parentLink = nullptr;
    } else if (object->ownerScene) {
        auto& list = object->ownerScene->roots;
        list.erase(std::remove(list.begin(), list.end(), object), list.end());
    }
}

// An index past the end appends: with 3 roots, the -1 that callers cast to an unsigned size is cut
// to 3. With a null scene the object stays unlisted.
void Engine::LinkRoot(GameObject* object, Scene* scene, std::size_t index)
{
    object->ownTransform->parentLink = nullptr;
    if (!scene)
        return;
    auto& list = scene->roots;
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(index, list.size())), object);
}

// Lists the tree depth first, parent before children. Children are pushed in reverse because the
// stack returns the last one first: for A with children B and C, C goes on before B and the result
// is A, B, C.
void Engine::CollectTree(GameObject* root, std::vector<GameObject*>& out) const
{
    WalkGuard guard(*this);
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        out.push_back(o);
        const auto& kids = o->ownTransform->children;
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            stack.push_back((*it)->gameObject());
    }
}

// Runs visit on the live tree, not on a copied list. The guard makes CreateGameObject and
// DestroyImmediate refuse meanwhile, so visit must use the queued Destroy instead.
void Engine::VisitTree(GameObject* root, const std::function<void(GameObject*)>& visit) const
{
    if (!root || root->IsDestroyed())
        return;
    WalkGuard guard(*this);
    visit(root);
    for (std::size_t i = 0; i < root->ownTransform->children.size(); ++i)
        VisitTree(root->ownTransform->children[i]->gameObject(), visit);
}

// Each object stores its scene itself, so moving a tree means rewriting all of them, not just the
// root.
void Engine::SetTreeScene(GameObject* root, Scene* scene)
{
    std::vector<GameObject*> tree;
    CollectTree(root, tree);
    for (GameObject* o : tree)
        o->ownerScene = scene;
}

// Attaches a detached tree to a parent or, without one, at the end of the scene's roots. A
// parent's scene overrides the scene argument. Hooks run only in the final RefreshTree, when links
// and scenes already agree.
void Engine::AdoptTree(GameObject* root, Scene* scene, Transform* parent, bool keepWorldPlacement)
{
    Transform* t = root->ownTransform;
    if (parent) {
        // Without a parent, local values are also world values. They are saved before linking
        // gives them a new meaning, so that the placement can be restored under the new parent.
        const glm::vec3 p = t->localPos;
        const glm::quat r = t->localRot;
        const glm::vec3 s = t->localScl;
        t->parentLink = parent;
        parent->children.push_back(t);
        if (keepWorldPlacement) {
            t->SetPosition(p);
            t->SetRotation(r);
            const glm::vec3 ps = parent->lossyScale();
            // A scale of 2 under a parent of scale 4 becomes 0.5; a parent axis of 0 gives 0
            // instead of a division by zero.
            t->localScl = {ps.x != 0 ? s.x / ps.x : 0.0f, ps.y != 0 ? s.y / ps.y : 0.0f, ps.z != 0 ? s.z / ps.z : 0.0f};
        }
        scene = parent->gameObject()->scene();
    } else {
        LinkRoot(root, scene, static_cast<std::size_t>(-1));
    }
    SetTreeScene(root, scene);
    RefreshTree(root);
}

// Components outside a scene are not awoken, so no OnDisable or OnDestroy runs for a tree that
// never joined one.
void Engine::DiscardDetached(GameObject* root) { DestroyObjectNow(root); }

void Engine::DontDestroyOnLoad(GameObject* object)
{
    if (!object || object->IsDestroyed() || object->destroying)
        return;
    // Whole trees survive: a call on a child moves its root and everything below it.
    GameObject* root = object->ownTransform->root()->gameObject();
    if (root->ownerScene == nullptr) {
        Log::Error("DontDestroyOnLoad: " + root->name + " is not in a scene");
        return;
    }
    root->dontDestroyOnLoad = true;
    if (root->ownerScene == survivors.get())
        return;
    Unlink(root);
    LinkRoot(root, survivors.get(), static_cast<std::size_t>(-1));
    SetTreeScene(root, survivors.get());
}

std::vector<GameObject*> Engine::AllObjects(bool includeInactive) const
{
    std::vector<GameObject*> all;
    for (const Scene* s : {active.get(), survivors.get()})
        for (GameObject* root : s->roots) {
            std::vector<GameObject*> tree;
            CollectTree(root, tree);
            for (GameObject* o : tree)
                if (includeInactive || o->activeInHierarchy())
                    all.push_back(o);
        }
    return all;
}

// Searches the active scene before the survivors, depth first, skipping inactive objects; among
// equal names the first in that order wins. Each call lists every object anew, so it is costly to
// repeat per frame.
GameObject* Engine::Find(std::string_view name) const
{
    for (GameObject* o : AllObjects(false))
        if (o->name == name)
            return o;
    return nullptr;
}

// ---- lifecycle -------------------------------------------------------------------------------

void Engine::Awaken(Component* c)
{
    // Marked and listed before the hook runs, so a refresh from inside Awake cannot awaken it
    // twice, and it keeps its place in the Start and Update order ahead of anything its Awake
    // creates.
    c->awoken = true;
    awake.emplace_back(c);
    c->Awake();
}

// Brings one component in line with its enabled flag and its object's active state. It compares
// the wanted state with enableCalled, so a repeated call with nothing changed does nothing.
// Transforms and components outside a scene get no hooks.
void Engine::RefreshComponent(Component* c)
{
    if (c->IsDestroyed() || c->destroying)
        return;
    GameObject* o = c->owner;
    if (o->ownerScene == nullptr || o->destroying || c == o->ownTransform)
        return;
    if (!c->awoken && o->activeInHierarchy()) {
        Awaken(c);
        // Awake may have destroyed the component or its object. The memory is still in the
        // graveyard, but no further hook may run.
        if (c->IsDestroyed() || c->destroying || o->destroying)
            return;
    }
    const bool shouldRun = c->awoken && c->enabledFlag && o->activeInHierarchy();
    if (shouldRun && !c->enableCalled) {
        // Set before the call, so an OnEnable that disables its own component gets the matching
        // OnDisable from the nested refresh.
        c->enableCalled = true;
        c->OnEnable();
    } else if (!shouldRun && c->enableCalled) {
        c->enableCalled = false;
        c->OnDisable();
    }
}

void Engine::RefreshTree(GameObject* root)
{
    std::vector<GameObject*> tree;
    CollectTree(root, tree);
    // The Transform sits at index 0 and has no hooks, so the inner loop starts at 1. Components
    // added by a hook during the pass are not in this list.
    std::vector<Handle<Component>> comps;
    for (GameObject* o : tree)
        for (std::size_t i = 1; i < o->components.size(); ++i)
            comps.emplace_back(o->components[i].get());
    // Each call may change the tree; the handles keep us off anything that died meanwhile.
    for (const Handle<Component>& ref : comps)
        if (Component* c = ref.Get())
            RefreshComponent(c);
}

// ---- destruction -----------------------------------------------------------------------------

void Engine::Destroy(Object* object, float delaySeconds)
{
    if (!object || object->IsDestroyed())
        return;
    if (dynamic_cast<Transform*>(object)) {
        Log::Error("Destroy: a Transform cannot be destroyed on its own; destroy its GameObject");
        return;
    }
    // Only queued: the target keeps running until RunDeferredDestroys, where a delay of 0 is due
    // in the next pass. The handle allows for the target dying earlier.
    pendingDestroys.push_back({Handle<Object>(object), delaySeconds});
}

// The hooks have run when this returns, but the memory waits for FreeGraveyard, so a hook that
// destroys its own object can still return into it.
void Engine::DestroyImmediate(Object* object)
{
    if (!object || object->IsDestroyed())
        return;
    if (RefuseWhileWalking("DestroyImmediate"))
        return;
    if (auto* o = dynamic_cast<GameObject*>(object))
        DestroyObjectNow(o);
    else if (dynamic_cast<Transform*>(object))
        Log::Error("DestroyImmediate: a Transform cannot be destroyed on its own; destroy its GameObject");
    else if (auto* c = dynamic_cast<Component*>(object))
        DestroyComponentNow(c);
}

void Engine::DestroyComponentNow(Component* c)
{
    if (c->destroying || c->IsDestroyed())
        return;
    // Set before the hooks, so one that destroys the same component again returns at the top.
    c->destroying = true;
    if (c->enableCalled) {
        c->enableCalled = false;
        c->OnDisable();
    }
    if (c->awoken)
        c->OnDestroy();
    // Invalidated after the hooks, so handles to the component still resolve while they run.
    c->Invalidate();
    auto& list = c->owner->components;
    // Searched only now, because the hooks may have changed the list and shifted this component's
    // place.
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == c) {
            graveyardComponents.push_back(std::move(*it));
            list.erase(it);
            break;
        }
}

// Destroys a tree in passes: mark, OnDisable, OnDestroy, unlink, then move to the graveyard.
// Because the passes are separate, the OnDestroy pass finds the tree's components already switched
// off.
void Engine::DestroyObjectNow(GameObject* root)
{
    if (root->destroying || root->IsDestroyed())
        return;
    std::vector<GameObject*> tree;
    CollectTree(root, tree);
    // Marked before the first hook, so repeated requests for parts of this tree return early and
    // CreateGameObject adds no children to it.
    for (GameObject* o : tree)
        o->destroying = true;
    for (GameObject* o : tree)
        for (std::size_t i = 1; i < o->components.size(); ++i) {
            Component* c = o->components[i].get();
            if (c->enableCalled) {
                c->enableCalled = false;
                c->OnDisable();
            }
        }
    for (GameObject* o : tree)
        for (std::size_t i = 1; i < o->components.size(); ++i) {
            Component* c = o->components[i].get();
            // A component already being destroyed on its own gets its OnDestroy from
            // DestroyComponentNow, not a second one here.
            if (c->awoken && !c->destroying)
                c->OnDestroy();
            c->destroying = true;
        }
    // A hook may have destroyed an ancestor meanwhile, and with it part of this tree.
    if (!root->IsDestroyed())
        Unlink(root);
    for (GameObject* o : tree) {
        if (o->IsDestroyed())
            continue;
        for (auto& c : o->components)
            c->Invalidate();
        o->Invalidate();
        // Swap-remove from the owned list; the memory waits in the graveyard.
        const std::size_t i = o->ownerIndex;
        graveyardObjects.push_back(std::move(owned[i]));
        // Removing index 1 from A, B, C moves C from 2 to 1 and sets its ownerIndex to 1; the last
        // element needs no move.
        if (i + 1 != owned.size()) {
            owned[i] = std::move(owned.back());
            owned[i]->ownerIndex = i;
        }
        owned.pop_back();
    }
}

void Engine::RunDeferredDestroys(float deltaSeconds)
{
    // A request made during this frame loses this frame's delta too: 0.5 s asked for in a frame of
    // 0.1 s has 0.4 s left afterwards.
    for (auto& p : pendingDestroys)
        p.remaining -= deltaSeconds;
    // OnDestroy may ask for more destruction; what is due by now goes in this same frame.
    for (int round = 0; round < 16; ++round) {
        std::vector<PendingDestroy> due;
        std::vector<PendingDestroy> later;
        for (auto& p : pendingDestroys)
            (p.remaining <= 0.0f ? due : later).push_back(p);
        if (due.empty())
            break;
        // Stored before any hook runs, so requests made by OnDestroy join this list and the next
        // round finds them. A chain still going after 16 rounds continues next frame.
        pendingDestroys = std::move(later);
        for (const auto& p : due)
            DestroyImmediate(p.target.Get());
    }
    // Drops delayed requests whose target has died some other way, such as together with its
    // parent.
    pendingDestroys.erase(std::remove_if(pendingDestroys.begin(), pendingDestroys.end(),
                                         [](const PendingDestroy& p) { return !p.target; }),
                          pendingDestroys.end());
}

void Engine::FreeGraveyard()
{
    // Freeing may not run game code, so nothing can join the graveyard while we clear it.
    graveyardComponents.clear();
    graveyardObjects.clear();
}

// ---- scenes ----------------------------------------------------------------------------------

bool Engine::LoadScene(std::string_view name)
{
    // During a frame or another load the name is only stored, so true means accepted, not loaded;
    // a later failure goes to failedSceneLoad. A second request replaces the first.
    if (inFrame() || loadDepth > 0) {
        pendingScene = std::string(name);
        scenePending = true;
        return true;
    }
    return LoadSceneNow(std::string(name));
}

// Reads the new scene fully before touching the old one, so a failed read returns false with the
// old scene still in place. Only adoption awakens the new objects.
bool Engine::LoadSceneNow(const std::string& name)
{
    const std::string file = "scenes/" + name + ".json";
    std::vector<GameObject*> roots;
    if (!SceneReader(*this).ReadFile(file, roots))
        return false;
    // A load asked for by a hook while this one runs comes after it.
    ++loadDepth;
    // Copied because destruction edits the roots; one root's hook may also destroy another, hence
    // the test in the loop.
    const std::vector<GameObject*> old = active->roots;
    for (auto it = old.rbegin(); it != old.rend(); ++it)
        if (!(*it)->IsDestroyed())
            DestroyObjectNow(*it);
    // OnDestroy may have made new objects; they go with the old scene.
    while (!active->roots.empty())
        DestroyObjectNow(active->roots.back());
    active->sceneName = name;
    // Roots join one at a time, so hooks of the first run before the later ones are in the scene,
    // and Find does not see those yet.
    for (GameObject* root : roots)
        if (!root->IsDestroyed())
            AdoptTree(root, active.get(), nullptr, false);
    --loadDepth;
    // Outside a frame nothing else would pick up a load that a hook queued, so it runs here;
    // within one it is left to Update.
    if (loadDepth == 0 && !inFrame() && scenePending) {
        scenePending = false;
        if (!LoadSceneNow(pendingScene))
            failedSceneLoad = pendingScene;
    }
    return true;
}

// Empties the active scene at once and renames it, without reading a file; objects in the
// survivors' scene stay.
void Engine::NewScene(std::string name)
{
    const std::vector<GameObject*> old = active->roots;
    for (auto it = old.rbegin(); it != old.rend(); ++it)
        DestroyObjectNow(*it);
    active->sceneName = std::move(name);
}

// ---- frames ----------------------------------------------------------------------------------

Engine::CallbackId Engine::AddFrameCallback(FramePhase phase, FrameCallback callback)
{
    // Ids count upwards and are not reissued, so an old id cannot remove a newer callback.
    const CallbackId id = nextCallbackId++;
    callbacks.push_back({id, phase, std::move(callback)});
    return id;
}

void Engine::RemoveFrameCallback(CallbackId id)
{
    for (auto& c : callbacks)
        if (c.id == id)
            c.fn = nullptr; // compacted after the frame, so a running loop is not disturbed
}

void Engine::Update(float deltaSeconds)
{
    // Raised for the whole frame, so that LoadScene queues and destroyed memory outlives every
    // hook that may still be running on it.
    ++frameDepth;
    ++frames;
    auto runCallbacks = [&](FramePhase phase) {
        // The count is fixed first, so callbacks added during the pass wait for a later one.
        // Access by index survives the list growing meanwhile.
        const std::size_t n = callbacks.size();
        for (std::size_t i = 0; i < n; ++i)
            if (callbacks[i].phase == phase && callbacks[i].fn) {
                FrameCallback fn = callbacks[i].fn; // the callback may remove itself
                fn(deltaSeconds);
            }
    };
    runCallbacks(FramePhase::BeforeUpdate);

    // Only components awoken by now take part; one awoken during a Start or Update gets its own
    // Start in a later frame. All Starts finish before the first Update.
    const std::size_t n = awake.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = awake[i].Get();
        if (c && c->enableCalled && !c->started && c->isActiveAndEnabled()) {
            c->started = true;
            c->Start();
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = awake[i].Get();
        // A component switched on by a later one's Start has missed its turn in the loop above;
        // testing started keeps it from updating before it has started.
        if (c && c->enableCalled && c->started && c->isActiveAndEnabled())
            c->Update();
    }

    runCallbacks(FramePhase::AfterUpdate);

    RunDeferredDestroys(deltaSeconds);
    // Waits until the loops are done, so that no scene is replaced in the middle of an update.
    if (scenePending) {
        scenePending = false;
        if (!LoadSceneNow(pendingScene))
            failedSceneLoad = pendingScene;
    }
    awake.erase(std::remove_if(awake.begin(), awake.end(), [](const Handle<Component>& r) { return !r; }),
                awake.end());
    callbacks.erase(std::remove_if(callbacks.begin(), callbacks.end(), [](const Callback& c) { return !c.fn; }),
                    callbacks.end());
    --frameDepth;
    if (frameDepth == 0)
        FreeGraveyard();
}

// ---- invariants ------------------------------------------------------------------------------

void Engine::CheckLinks(const GameObject* o, const std::function<bool(const GameObject*)>& live,
                        const std::function<std::size_t(const Transform*)>& timesListed,
                        std::vector<std::string>& problems) const
{
    // Checks the links of one object from both ends. The two look-ups are passed in, so
    // CheckInvariants can answer from tables built once and CheckLinksOf by looking directly.
    auto fail = [&](const std::string& text) { problems.push_back(text); };
    const std::string who = "object '" + o->name + "'";
    const Transform* t = o->ownTransform;
    if (const Transform* p = t->parentLink) {
        if (!live(p->gameObject()))
            fail(who + ": its parent is not a live object");
        else if (timesListed(t) != 1)
            fail(who + ": its parent '" + p->gameObject()->name + "' does not list it exactly once");
        else if (p->gameObject()->ownerScene != o->ownerScene)
            fail(who + ": it is in another scene than its parent");
    } else if (o->ownerScene) {
        const auto& roots = o->ownerScene->roots;
        if (std::count(roots.begin(), roots.end(), o) != 1)
            fail(who + ": a root that its scene does not list exactly once");
    }
    for (const Transform* c : t->children)
        if (!live(c->gameObject()) || c->parentLink != t)
            fail(who + ": lists a child whose parent link points elsewhere");
    std::size_t depth = 0;
    // A chain without a loop is no longer than the number of objects: with 5 objects, counting a
    // sixth link proves a loop, and the bound also ends the walk.
    for (const Transform* a = t; a && depth <= owned.size(); a = a->parentLink)
        ++depth;
    if (depth > owned.size())
        fail(who + ": its chain of parents loops");
}

// Checks just the object and its live parent, without the tables over all objects that
// CheckInvariants builds.
std::vector<std::string> Engine::CheckLinksOf(const GameObject* object) const
{
    std::vector<std::string> problems;
    auto live = [this](const GameObject* x) {
        // Live means not destroyed and found at its own index in the owned list; the range test
        // must come before the indexing.
        return x != nullptr && !x->IsDestroyed() && x->ownerIndex < owned.size() && owned[x->ownerIndex].get() == x;
    };
    auto timesListed = [](const Transform* t) {
        const std::vector<Transform*>& siblings = t->parentLink->children;
        return static_cast<std::size_t>(std::count(siblings.begin(), siblings.end(), t));
    };
    CheckLinks(object, live, timesListed, problems);
    if (const Transform* p = object->ownTransform->parentLink; p && live(p->gameObject()))
        CheckLinks(p->gameObject(), live, timesListed, problems);
    return problems;
}

// Returns one line per broken rule and an empty list when all hold; it changes nothing.
std::vector<std::string> Engine::CheckInvariants() const
{
    std::vector<std::string> problems;
    auto fail = [&](const std::string& text) { problems.push_back(text); };
    std::unordered_set<const GameObject*> live;
    for (const auto& o : owned)
        live.insert(o.get());

    // How often each object is listed by its own parent, counted in one pass: counting per
    // object would cost the square of a layer's pieces.
    std::unordered_map<const Transform*, std::size_t> listed;
    for (const auto& o : owned)
        for (const Transform* c : o->ownTransform->children)
            if (c->parentLink == o->ownTransform)
                ++listed[c];

    for (std::size_t i = 0; i < owned.size(); ++i) {
        const GameObject* o = owned[i].get();
        const std::string who = "object '" + o->name + "'";
        if (o->ownerIndex != i)
            fail(who + ": its owner index is " + std::to_string(o->ownerIndex) + ", it sits at " + std::to_string(i));
        if (o->IsDestroyed())
            fail(who + ": destroyed but still owned");
        // Handles go through slot index and generation, so a mismatch would make them miss this
        // object or reach another.
        if (ObjectSlots::Resolve(o->slotIndex(), o->slotGeneration()) != o)
            fail(who + ": its handle slot does not lead back to it");
        if (o->components.empty() || o->components[0].get() != o->ownTransform)
            fail(who + ": its first component is not its Transform");
        for (const auto& c : o->components) {
            if (c->owner != o)
                fail(who + ": a component belongs to another object");
            if (ObjectSlots::Resolve(c->slotIndex(), c->slotGeneration()) != c.get())
                fail(who + ": a component's handle slot does not lead back to it");
            if (c.get() == o->ownTransform)
                continue;
            if (c->enableCalled && !c->awoken)
                fail(who + ": a component was enabled without being awoken");
            if (c->enableCalled && (!c->enabledFlag || !o->activeInHierarchy()))
                fail(who + ": a component counts as enabled, but it or its object is off");
            // Holds between refreshes, not during one: while RefreshTree works through a
            // reactivated tree, components it has not reached yet would be reported.
            if (!c->enableCalled && c->awoken && c->enabledFlag && o->activeInHierarchy() && o->ownerScene)
                fail(who + ": a component is on and active, but its OnEnable has not run");
            if (c->awoken && !o->ownerScene)
                fail(who + ": a component outside every scene was awoken");
        }
        CheckLinks(
            o, [&](const GameObject* x) { return live.count(x) > 0; },
            [&](const Transform* t) {
                auto it = listed.find(t);
                return it == listed.end() ? std::size_t{0} : it->second;
            },
            problems);
    }
    for (const Scene* s : {active.get(), survivors.get()})
        for (const GameObject* r : s->roots) {
            if (!live.count(r))
                fail("scene '" + s->name() + "': lists a root that is not a live object");
            else if (r->ownTransform->parentLink || r->ownerScene != s)
                fail("scene '" + s->name() + "': lists '" + r->name + "' as a root, but it has a parent or another scene");
        }
    // A destroyed object must have given up its slot, or a handle could lead to memory about to be
    // freed.
    for (const auto& o : graveyardObjects)
        if (o->slotIndex() != Object::NO_SLOT)
            fail("object '" + o->name + "': destroyed but still holds a handle slot");
    return problems;
}

// ---- free functions --------------------------------------------------------------------------

void Destroy(Object* object, float delaySeconds)
{
    // The engine is found through the object itself. Null, or a component without an owner, passes
    // neither test and nothing happens.
    if (auto* o = dynamic_cast<GameObject*>(object))
        o->engine()->Destroy(object, delaySeconds);
    else if (auto* c = dynamic_cast<Component*>(object); c && c->engine())
        c->engine()->Destroy(object, delaySeconds);
}

void DestroyImmediate(Object* object)
{
    if (auto* o = dynamic_cast<GameObject*>(object))
        o->engine()->DestroyImmediate(object);
    else if (auto* c = dynamic_cast<Component*>(object); c && c->engine())
        c->engine()->DestroyImmediate(object);
}

void DontDestroyOnLoad(GameObject* object)
{
    if (object)
        object->engine()->DontDestroyOnLoad(object);
}

} // namespace crease
