#pragma once

#include "engine/GameObject.h"
#include "engine/Handle.h"
#include "engine/Scene.h"
#include "engine/WorldSlots.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace crease {

class FrameSystems;
class Resources;

// Where a per-frame system runs in Engine::Update.
enum class FramePhase {
    BeforeUpdate, // before the frame's Starts and Updates (clocks)
    AfterUpdate,  // after every component's Update (tweens, timed sequences)
};

// Owns the scenes and every object in them, its frame systems and the state of the game's
// singletons (world()), and runs frames: one engine is one world. Several engines may exist
// (tests make one each) and share nothing; the game's classes reach theirs through
// Engine::Current(), which is the most recently made engine still alive, or whichever was last
// made current. While an engine is being destroyed it is the current one.
//
// One frame (Update):
//   1. BeforeUpdate callbacks, in the order they were added.
//   2. Start of every component that is due one (see Component.h).
//   3. Update of every enabled component on an active object that was alive when the frame began.
//   4. AfterUpdate callbacks.
//   5. End of frame: deferred destroys that are due, then a scene load that was asked for during
//      the frame, then the memory of everything destroyed is freed.
class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current();
    void MakeCurrent();

    // ---- objects -----------------------------------------------------------------------------
    // A new active object, a root of the active scene or the last child of `parent`.
    GameObject* CreateGameObject(std::string name = "GameObject", Transform* parent = nullptr);
    // Destroy: at the end of the frame (or once `delaySeconds` of frame time have passed).
    // DestroyImmediate: at once, children with their parent: the hooks run (Component.h), the
    // object leaves its parent's children, and every handle to the tree reads null. The memory is
    // freed at the end of the frame, so both are safe inside Update and inside hooks.
    void Destroy(Object* object, float delaySeconds = 0.0f);
    void DestroyImmediate(Object* object);
    void DontDestroyOnLoad(GameObject* object);

    // Every live object of the loaded scenes (the active one first, then the survivors of scene
    // loads), depth first; inactive ones only when asked.
    std::vector<GameObject*> AllObjects(bool includeInactive = true) const;
    template <typename T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    GameObject* Find(std::string_view name) const;

    // ---- scenes ------------------------------------------------------------------------------
    Scene& activeScene() { return *active; }
    // Objects marked to survive scene loads.
    Scene& dontDestroyOnLoadScene() { return *survivors; }
    // Loads "scenes/NAME.json" from the resources root and replaces the active scene with it;
    // marked objects stay. Outside a frame this happens at once and the result tells whether it
    // worked; during a frame it happens at the end of the frame (true means it was accepted).
    // A file that cannot be read leaves the current scene as it is.
    bool LoadScene(std::string_view name);
    // The scene a load asked for during a frame could not give (its file said why in the log),
    // or empty. The game cannot go on from there: the runners stop on it.
    const std::string& failedScene() const { return failedSceneLoad; }
    // Replaces the active scene with an empty one of that name.
    void NewScene(std::string name);

    Resources& resources() { return *assets; }
    // The clocks, tweens, timed sequences, pointers and cameras (FrameSystems.h).
    FrameSystems& frameSystems() { return *systems; }
    // The values of the singletons and shared fields of this engine (WorldSlots.h).
    WorldSlots& world() { return *slots; }

    // ---- frames ------------------------------------------------------------------------------
    void Update(float deltaSeconds);
    bool inFrame() const { return frameDepth > 0; }
    std::int64_t frameCount() const { return frames; }

    using FrameCallback = std::function<void(float deltaSeconds)>;
    using CallbackId = std::uint64_t;
    CallbackId AddFrameCallback(FramePhase phase, FrameCallback callback);
    void RemoveFrameCallback(CallbackId id);

    // ---- tree walks --------------------------------------------------------------------------
    // While a walk is under way, re-parenting, destroying at once and adding objects or
    // components are refused: a walk must see the tree it started on.
    bool walking() const { return walkDepth > 0; }
    // Calls visit for the object and its descendants, parent before children, under a walk.
    void VisitTree(GameObject* root, const std::function<void(GameObject*)>& visit) const;
    class WalkGuard {
    public:
        explicit WalkGuard(const Engine& e) : engine(e) { ++engine.walkDepth; }
        ~WalkGuard() { --engine.walkDepth; }
        WalkGuard(const WalkGuard&) = delete;
        WalkGuard& operator=(const WalkGuard&) = delete;

    private:
        const Engine& engine;
    };

    // Problems with the object tree and the handle table, one line each; empty when sound.
    std::vector<std::string> CheckInvariants() const;
    // The same checks of the tree's links, for one object and its parent only: cheap enough to
    // run after every re-parenting.
    std::vector<std::string> CheckLinksOf(const GameObject* object) const;

    // Objects and components whose memory is still held after their destruction.
    std::size_t pendingFreeCount() const { return graveyardObjects.size() + graveyardComponents.size(); }

private:
    friend class GameObject;
    friend struct EngineInternals;
    friend class Component;
    friend class Transform;
    friend struct EngineTestAccess;

    GameObject* NewObject(std::string name, Scene* scene);
    // Links a detached tree (made by a reader) into a scene and brings it to life.
    void AdoptTree(GameObject* root, Scene* scene, Transform* parent, bool keepWorldPlacement);
    void SetTreeScene(GameObject* root, Scene* scene);
    void DiscardDetached(GameObject* root);
    void Unlink(GameObject* object);
    void LinkRoot(GameObject* object, Scene* scene, std::size_t index);
    // Brings the components of the tree in line with their objects' active state.
    void RefreshTree(GameObject* root);
    void RefreshComponent(Component* component);
    void Awaken(Component* component);
    void DestroyComponentNow(Component* component);
    void DestroyObjectNow(GameObject* object);
    void RunDeferredDestroys(float deltaSeconds);
    void FreeGraveyard();
    bool LoadSceneNow(const std::string& name);
    void CollectTree(GameObject* root, std::vector<GameObject*>& out) const;
    bool RefuseWhileWalking(const char* what) const;
    // `timesListed(t)`: how often t's parent lists t among its children.
    void CheckLinks(const GameObject* object, const std::function<bool(const GameObject*)>& live,
                    const std::function<std::size_t(const Transform*)>& timesListed,
                    std::vector<std::string>& problems) const;

    // First, so they are still there while the objects go.
    std::unique_ptr<WorldSlots> slots;
    std::unique_ptr<FrameSystems> systems;
    std::unique_ptr<Scene> active;
    std::unique_ptr<Scene> survivors;
    std::unique_ptr<Resources> assets;
    std::vector<std::unique_ptr<GameObject>> owned;
    std::vector<std::unique_ptr<GameObject>> graveyardObjects;
    std::vector<std::unique_ptr<Component>> graveyardComponents;
    std::vector<Handle<Component>> awake; // in the order they were awoken
    struct PendingDestroy {
        Handle<Object> target;
        float remaining;
    };
    std::vector<PendingDestroy> pendingDestroys;
    struct Callback {
        CallbackId id;
        FramePhase phase;
        FrameCallback fn;
    };
    std::vector<Callback> callbacks;
    CallbackId nextCallbackId = 1;
    std::string pendingScene;
    std::string failedSceneLoad;
    bool scenePending = false;
    int frameDepth = 0;
    int loadDepth = 0;
    mutable int walkDepth = 0;
    std::int64_t frames = 0;
};

template <typename T>
T* Engine::FindObjectOfType(bool includeInactive) const
{
    for (GameObject* o : AllObjects(includeInactive))
        if (T* found = o->GetComponent<T>())
            if (includeInactive || found->isActiveAndEnabled())
                return found;
    return nullptr;
}

template <typename T>
std::vector<T*> Engine::FindObjectsOfType(bool includeInactive) const
{
    std::vector<T*> found;
    for (GameObject* o : AllObjects(includeInactive))
        for (T* t : o->GetComponents<T>())
            if (includeInactive || t->isActiveAndEnabled())
                found.push_back(t);
    return found;
}

} // namespace crease
