/*
 * Turns JSON documents into detached object trees and object trees back into JSON. Reading takes
 * two passes that share one table of ids: TreeReader::Create walks the tree, makes objects and
 * components and notes their ids, then ReadFields fills in component fields, so a reference may
 * point to something that stands later in the document. Read drives both passes and discards what
 * was made when either fails. Writing likewise numbers the objects and components of the given
 * trees first and builds the JSON second. The path kept in the context by nested scopes lets an
 * error line name the exact place.
 */
#include "engine/SceneFile.h"

#include "core/Format.h"
#include "core/Log.h"
#include "engine/Engine.h"
#include "engine/EngineInternals.h"
#include "engine/FileBytes.h"
#include "engine/JsonText.h"
#include "engine/Resources.h"
#include "engine/TypeRegistry.h"

#include <nlohmann/json.hpp>

#include <unordered_map>

namespace crease {

namespace {

// A component whose fields still wait for the second pass. The source points into the caller's
// document, so that document must stay alive and unchanged until ReadFields has run.
struct PendingComponent {
    Component* component;
    const TypeInfo* info;
    const json* source;
    std::string path;
};

const std::vector<std::string> OBJECT_KEYS = {"id", "name", "active", "transform", "components", "children"};
const std::vector<std::string> COMPONENT_KEYS = {"type", "id", "enabled"};
const std::vector<std::string> TRANSFORM_KEYS = {"position", "rotation", "scale"};

// Fails on the first key that is not in the list, so that a misspelt optional key is reported
// instead of quietly leaving a default in place. The message lists the allowed keys: a transform
// with "pos" gets "unknown key; a transform has position, rotation, scale".
bool CheckKeys(const json& object, const std::vector<std::string>& allowed, ReadContext& ctx, const char* what)
{
    for (const auto& [key, value] : object.items())
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
            std::string list;
            for (const auto& a : allowed)
                list += (list.empty() ? "" : ", ") + a;
            ReadContext::Scope scope(ctx, "." + KeyForPath(key));
            return ctx.Fail(std::string("unknown key; ") + what + " has " + list);
        }
    return true;
}

class TreeReader {
public:
    TreeReader(Engine& engine, ReadContext& ctx) : engine(engine), ctx(ctx) {}

    // An id is optional, but one that is present must be an integer; 2.0 is a float to the JSON
    // library and is refused. Objects and components share the one table, so a component cannot
    // reuse the number of an object.
    bool RegisterId(const json& object, Object* target)
    {
        auto it = object.find("id");
        if (it == object.end())
            return true;
        ReadContext::Scope scope(ctx, ".id");
        if (!it->is_number_integer())
            return ctx.Fail("expected a whole number");
        const auto id = it->get<std::int64_t>();
        if (!ids.emplace(id, target).second)
            return ctx.Fail("the id " + std::to_string(id) + " is used twice in the file");
        return true;
    }

    bool ReadTransform(const json& t, Transform* transform)
    {
        ReadContext::Scope scope(ctx, ".transform");
        if (!t.is_object())
            return ctx.Fail("expected an object with position, rotation and scale");
        if (!CheckKeys(t, TRANSFORM_KEYS, ctx, "a transform"))
            return false;
        glm::vec3 v;
        glm::quat q;
        if (auto it = t.find("position"); it != t.end()) {
            ReadContext::Scope s(ctx, ".position");
            if (!FieldCodec<glm::vec3>::Read(*it, v, ctx))
                return false;
            transform->SetLocalPosition(v);
        }
        if (auto it = t.find("rotation"); it != t.end()) {
            ReadContext::Scope s(ctx, ".rotation");
            if (!FieldCodec<glm::quat>::Read(*it, q, ctx))
                return false;
            transform->SetLocalRotation(q);
        }
        if (auto it = t.find("scale"); it != t.end()) {
            ReadContext::Scope s(ctx, ".scale");
            if (!FieldCodec<glm::vec3>::Read(*it, v, ctx))
                return false;
            transform->SetLocalScale(v);
        }
        return true;
    }

    // Makes the object and its components (fields come later, once every id is known). `depth`
    // is the object's depth in the document (the file, "objects", the object), which bounds the
    // recursion for documents that were never text.
    GameObject* Create(const json& object, Transform* parent, int depth = 3)
    {
        // Each level of children adds two, one for the list and one for the object in it: a root
        // is at 3, its child at 5, a grandchild at 7.
        if (depth > MAX_JSON_DEPTH) {
            ctx.Fail("nests deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels");
            return nullptr;
        }
        if (!object.is_object()) {
            ctx.Fail("expected an object");
            return nullptr;
        }
        if (!CheckKeys(object, OBJECT_KEYS, ctx, "an object"))
            return nullptr;
        std::string name = "GameObject";
        if (auto it = object.find("name"); it != object.end()) {
            ReadContext::Scope s(ctx, ".name");
            if (!FieldCodec<std::string>::Read(*it, name, ctx))
                return nullptr;
        }
        GameObject* o = EngineInternals::NewDetached(engine, name);
        // Recorded and linked before the next thing that can fail, so that the clean-up in Read
        // can find the object from here on.
        created.push_back(o);
        if (parent)
            EngineInternals::LinkChild(parent, o->transform());
        if (!RegisterId(object, o))
            return nullptr;
        if (auto it = object.find("active"); it != object.end()) {
            ReadContext::Scope s(ctx, ".active");
            bool active = true;
            if (!FieldCodec<bool>::Read(*it, active, ctx))
                return nullptr;
            EngineInternals::SetActiveFlag(o, active);
        }
        if (auto it = object.find("transform"); it != object.end())
            if (!ReadTransform(*it, o->transform()))
                return nullptr;
        if (auto it = object.find("components"); it != object.end()) {
            ReadContext::Scope s(ctx, ".components");
            if (!it->is_array()) {
                ctx.Fail("expected a list");
                return nullptr;
            }
            for (std::size_t i = 0; i < it->size(); ++i)
                if (!CreateComponent((*it)[i], i, o))
                    return nullptr;
        }
        if (auto it = object.find("children"); it != object.end()) {
            ReadContext::Scope s(ctx, ".children");
            if (!it->is_array()) {
                ctx.Fail("expected a list");
                return nullptr;
            }
            for (std::size_t i = 0; i < it->size(); ++i) {
                ReadContext::Scope c(ctx, "[" + std::to_string(i) + "]");
                if (!Create((*it)[i], o->transform(), depth + 2))
                    return nullptr;
            }
        }
        return o;
    }

    // Adds one component and queues it for ReadFields. The id and the enabled flag are dealt with
    // at once, since neither depends on other objects.
    bool CreateComponent(const json& c, std::size_t index, GameObject* o)
    {
        ReadContext::Scope scope(ctx, "[" + std::to_string(index) + "]");
        // The checks run in this order because the const operator[] of the JSON library needs a
        // key that exists.
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
            return ctx.Fail("expected an object with a \"type\" naming the component type");
        const std::string typeName = c["type"].get<std::string>();
        const TypeInfo* info = TypeRegistry::Find(typeName);
        if (!info || !info->addComponent) {
            ReadContext::Scope s(ctx, ".type");
            return ctx.Fail("unknown component type " + QuoteForLog(typeName) + "; known types: " + TypeRegistry::KnownComponentNames());
        }
        ReadContext::Scope named(ctx, " (" + typeName + ")");
        Component* component = info->addComponent(*o);
        if (!component)
            return ctx.Fail("the component could not be added");
        if (!RegisterId(c, component))
            return false;
        if (auto it = c.find("enabled"); it != c.end()) {
            ReadContext::Scope s(ctx, ".enabled");
            bool enabled = true;
            if (!FieldCodec<bool>::Read(*it, enabled, ctx))
                return false;
            EngineInternals::SetEnabledFlag(component, enabled);
        }
        // The path is copied now because the scopes around this call unwind before the fields are
        // read.
        pending.push_back({component, info, &c, ctx.path()});
        return true;
    }

    // Runs after every root has been created, so the id table is complete when the field readers
    // get it. The first failure ends the pass.
    bool ReadFields()
    {
        ctx.SetIds(&ids);
        for (const PendingComponent& p : pending) {
            // The component's path was recorded when it was made; read its fields under it.
            ReadContext::Scope scope(ctx, p.path);
            if (!p.info->fields.ReadAll(static_cast<Object*>(p.component), *p.source, ctx, p.info->name, COMPONENT_KEYS))
                return false;
        }
        ctx.SetIds(nullptr);
        return true;
    }

    Engine& engine;
    ReadContext& ctx;
    std::unordered_map<std::int64_t, Object*> ids;
    std::vector<GameObject*> created;
    std::vector<PendingComponent> pending;
};

} // namespace

bool SceneReader::ReadFile(const std::string& file, std::vector<GameObject*>& roots, std::string* error)
{
    roots.clear();
    std::string text, problem;
    if (!engine.resources().ReadFile(file, text, problem)) {
        if (error)
            *error = problem;
        else
            Log::Error(problem);
        return false;
    }
    json doc;
    if (!ParseJson(text, doc, problem)) {
        // ParseJson is not told the file name, so it is put in front here.
        problem = file + ": " + problem;
        if (error)
            *error = problem;
        else
            Log::Error(problem);
        return false;
    }
    return Read(doc, file, roots, error);
}

bool SceneReader::Read(const json& doc, const std::string& file, std::vector<GameObject*>& roots, std::string* error)
{
    roots.clear();
    ReadContext ctx(file, &engine.resources());
    TreeReader reader(engine, ctx);
    bool ok = true;
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        ok = ctx.Fail("expected an object with a list \"objects\"");
    } else {
        // The result of each step lands in ok, which guards the loop and the second pass; an
        // unknown key beside "objects" thus stops the read before anything is made.
        ok = CheckKeys(doc, {"objects"}, ctx, "the file");
        const json& objects = doc["objects"];
        for (std::size_t i = 0; ok && i < objects.size(); ++i) {
            ReadContext::Scope scope(ctx, "objects[" + std::to_string(i) + "]");
            GameObject* root = reader.Create(objects[i], nullptr);
            ok = root != nullptr;
            if (ok)
                roots.push_back(root);
        }
        ok = ok && reader.ReadFields();
    }
    // Objects with a parent are passed over below: they were linked when made and so hang under
    // one of the parentless ones given to Discard.
    if (!ok) {
        // Nothing half-way: every object made so far goes, without ever having been awoken.
        for (GameObject* o : reader.created)
            if (!o->IsDestroyed() && o->transform()->parent() == nullptr)
                EngineInternals::Discard(engine, o);
        roots.clear();
        if (error)
            *error = ctx.error();
        else
            Log::Error(ctx.error());
        return false;
    }
    return true;
}

// ---- writing ---------------------------------------------------------------------------------

namespace {

// Writes one object and, through recursion, its children. A failure is noted in the context and
// the walk goes on; Write checks for it at the end. Looking up an id with at() relies on Write
// having numbered everything that this walk reaches.
json WriteObject(GameObject* o, WriteContext& ctx, const std::unordered_map<const Object*, std::int64_t>& ids)
{
    json out = json::object();
    out["id"] = ids.at(o);
    out["name"] = o->name;
    out["active"] = o->activeSelf();
    const Transform* t = o->transform();
    // The JSON library reads a braced list of pairs that start with a string as an object, so this
    // yields three named members, not nested arrays.
    out["transform"] = {{"position", FieldCodec<glm::vec3>::Write(t->localPosition(), ctx)},
                        {"rotation", FieldCodec<glm::quat>::Write(t->localRotation(), ctx)},
                        {"scale", FieldCodec<glm::vec3>::Write(t->localScale(), ctx)}};
    json components = json::array();
    const std::vector<Component*> all = o->GetAllComponents();
    // Starts at 1 like the numbering loop in Write: the first component gets no id and no entry.
    // The path subtracts one to match, so all[1] is reported as components[0].
    for (std::size_t i = 1; i < all.size(); ++i) {
        Component* c = all[i];
        WriteContext::PathScope scope(ctx, ".components[" + std::to_string(i - 1) + "]");
        const TypeInfo* info = TypeRegistry::Find(typeid(*c));
        if (!info || !info->addComponent) {
            ctx.Fail("the component type " + TypeNameOf(typeid(*c)) + " is not registered, so it cannot be written");
            continue;
        }
        WriteContext::PathScope named(ctx, " (" + info->name + ")");
        json entry = {{"type", info->name}, {"id", ids.at(c)}};
        // Left out when true; the reader then leaves the flag as it stands on the new component.
        if (!c->enabled())
            entry["enabled"] = false;
        info->fields.WriteAll(static_cast<Object*>(c), entry, ctx);
        components.push_back(std::move(entry));
    }
    out["components"] = std::move(components);
    json children = json::array();
    for (std::size_t i = 0; i < t->childCount(); ++i) {
        WriteContext::PathScope scope(ctx, ".children[" + std::to_string(i) + "]");
        children.push_back(WriteObject(t->GetChild(i)->gameObject(), ctx, ids));
    }
    out["children"] = std::move(children);
    return out;
}

} // namespace

// Numbers first, writes second: the ids of every tree must be known before the first field is
// written, because a field may refer to an object in a later root. The document is assigned only
// on success, so a failed call leaves it as it was.
bool SceneWriter::Write(const std::vector<GameObject*>& roots, json& document, const std::string& fileForErrors)
{
    std::unordered_map<const Object*, std::int64_t> ids;
    std::int64_t next = 1;
    for (GameObject* root : roots) {
        std::vector<GameObject*> tree;
        EngineInternals::CollectTree(engine, root, tree);
        for (GameObject* o : tree) {
            // An object takes the next number and its components those after it: an object with id
            // 1 and two components uses 1, 2 and 3, and the next object gets 4.
            ids[o] = next++;
            const std::vector<Component*> all = o->GetAllComponents();
            for (std::size_t i = 1; i < all.size(); ++i)
                ids[all[i]] = next++;
        }
    }
    WriteContext ctx(fileForErrors, &engine.resources());
    ctx.SetIds(&ids);
    json objects = json::array();
    for (std::size_t i = 0; i < roots.size(); ++i) {
        WriteContext::PathScope scope(ctx, "objects[" + std::to_string(i) + "]");
        objects.push_back(WriteObject(roots[i], ctx, ids));
    }
    if (ctx.failed()) {
        Log::Error(ctx.error());
        return false;
    }
    document = {{"objects", std::move(objects)}};
    return true;
}

bool SceneWriter::WriteFile(const std::vector<GameObject*>& roots, const std::string& absolutePath)
{
    json doc;
    if (!Write(roots, doc, absolutePath))
        return false;
    if (!WriteFileBytes(absolutePath, doc.dump(2) + '\n')) {
        Log::Error(absolutePath + ": cannot be written");
        return false;
    }
    return true;
}

} // namespace crease
