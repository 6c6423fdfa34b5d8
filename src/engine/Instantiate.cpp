/*
 * Copies an object with its whole subtree. All the checks run before anything is made, so a
 * refusal leaves the scene untouched. The copy is then built in stages: detached objects and
 * components first, field values next with references redirected into the copy, then the root's
 * placement, and finally adoption into the engine under the requested parent.
 */
#include "engine/Instantiate.h"

#include "core/Log.h"
#include "core/Validate.h"
#include "engine/EngineInternals.h"
#include "engine/TypeRegistry.h"

#include <unordered_map>

namespace crease {

GameObject* Instantiate(GameObject* original, Transform* parent, bool worldPositionStays)
{
    if (!original || original->IsDestroyed()) {
        Log::Error("Instantiate: the original has been destroyed");
        return nullptr;
    }
    Engine& engine = *original->engine();
    if (engine.walking()) {
        Log::Error("Instantiate: refused while the object tree is being walked");
        return nullptr;
    }
    if (parent && EngineInternals::Dying(parent->gameObject())) {
        Log::Error("Instantiate: the parent for the copy of " + original->name + " has been destroyed");
        return nullptr;
    }

    std::vector<GameObject*> tree;
    EngineInternals::CollectTree(engine, original, tree);
    // Every type must be copyable before anything is made.
    for (GameObject* o : tree)
        for (Component* c : o->GetAllComponents())
            if (c != o->transform() && !TypeRegistry::Find(typeid(*c))) {
                Log::Error("Instantiate: " + o->name + " has a component of type " + TypeNameOf(typeid(*c)) +
                           ", which is not registered, so it cannot be copied");
                return nullptr;
            }

    // Maps each original object, Transform and component to its copy. It serves first to find the
    // copied parent, later to redirect references.
    std::unordered_map<const Object*, Object*> copies;
    struct Pair {
        Component* from;
        Component* to;
        const TypeInfo* info;
    };
    std::vector<Pair> pairs;
    GameObject* root = nullptr;
    for (GameObject* o : tree) {
        GameObject* c = EngineInternals::NewDetached(engine, o->name);
        EngineInternals::SetActiveFlag(c, o->activeSelf());
        Transform* from = o->transform();
        Transform* to = c->transform();
        to->SetLocalPosition(from->localPosition());
        to->SetLocalRotation(from->localRotation());
        to->SetLocalScale(from->localScale());
        if (o == original) {
            root = c;
        } else {
            // Relies on the tree listing parents before their children: `at` throws if the parent
            // has no copy yet.
            EngineInternals::LinkChild(static_cast<Transform*>(copies.at(from->parent())), to);
        }
        copies[o] = c;
        copies[from] = to;
        for (Component* comp : o->GetAllComponents()) {
            if (comp == from)
                continue;
            // Not checked for null, because the loop above has already found every type in the
            // tree.
            const TypeInfo* info = TypeRegistry::Find(typeid(*comp));
            Component* made = info->addComponent(*c);
            EngineInternals::SetEnabledFlag(made, comp->enabled());
            copies[comp] = made;
            pairs.push_back({comp, made, info});
        }
    }
    // A reference to something inside the copied tree becomes a reference to its copy; one to
    // anything outside keeps its target. A button pointing at its own label gets the copied label,
    // but still shares a manager elsewhere in the scene.
    const RemapFn map = [&](Object* o) -> Object* {
        auto it = copies.find(o);
        return it == copies.end() ? o : it->second;
    };
    // A separate pass, because a field may refer to a component that comes later in the tree and
    // must already be in `copies`.
    for (const Pair& p : pairs)
        p.info->fields.CopyAll(static_cast<Object*>(p.to), static_cast<Object*>(p.from), map);

    Transform* t = root->transform();
    // Otherwise the root keeps the local values copied above, and so sits under the new parent as
    // the original sits under its own. Here the root still has no parent, so world values can be
    // written as local ones.
    if (!parent || worldPositionStays) {
        // The copy starts where the original is in the world.
        t->SetLocalPosition(original->transform()->position());
        t->SetLocalRotation(original->transform()->rotation());
        t->SetLocalScale(original->transform()->lossyScale());
    }
    // Comes last, so the tree joins the engine with its fields and placement already filled in.
    EngineInternals::AdoptTree(engine, root, parent, worldPositionStays);
#if CREASE_VALIDATE
    ValidateOrAbort("Instantiate", engine.CheckInvariants());
#endif
    return root;
}

GameObject* Instantiate(GameObject* original, const glm::vec3& position, const glm::quat& rotation, Transform* parent)
{
    // The pose is replaced only after the copy has been adopted. Scale is left as the other
    // overload set it: the original's local scale under a parent, its world scale without one. A
    // refusal comes back as null.
    GameObject* copy = Instantiate(original, parent, false);
    if (copy) {
        copy->transform()->SetPosition(position);
        copy->transform()->SetRotation(rotation);
    }
    return copy;
}

} // namespace crease
