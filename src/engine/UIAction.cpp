/*
 * Holds the process-wide list of operations that events can call by name, and reads, writes and
 * runs the bindings to them. Read checks the operation name against the target's components, so a
 * misspelt name fails while loading and the types' operations must be registered by then. A
 * binding stores only component, name and argument; Invoke looks the operation up again on each
 * call.
 */
#include "engine/UIAction.h"

#include "core/Log.h"
#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"

#include <algorithm>
#include <typeinfo>

namespace crease {

std::vector<UIOperations::Entry>& UIOperations::Entries()
{
    static std::vector<Entry> entries;
    return entries;
}

void UIOperations::Add(Entry entry)
{
    // Registering a type's name again replaces it.
    for (Entry& e : Entries()) {
        // Both name and type must match, so a base and a derived type can each have an entry under
        // one name. A replaced entry keeps its place in the list, which matters to the search
        // order in Find.
        if (e.name == entry.name && e.type == entry.type) {
            e = std::move(entry);
            return;
        }
    }
    Entries().push_back(std::move(entry));
}

const UIOperations::Call* UIOperations::Find(const Component& component, const std::string& name)
{
    const std::vector<Entry>& entries = Entries();
    // Searches from the newest entry back, since a derived component is accepted by its base
    // type's entries too. With "Reset" registered for the base and then for the derived type, a
    // derived component gets its own; registered the other way round, it gets the base's.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->name == name && it->accepts(component)) return &it->call;
    return nullptr;
}

std::string UIOperations::NamesFor(const Component& component)
{
    std::string names;
    std::vector<std::string> seen;
    for (const Entry& e : Entries()) {
        // A name offered by both a base and a derived type is listed once.
        if (!e.accepts(component) || std::find(seen.begin(), seen.end(), e.name) != seen.end()) continue;
        seen.push_back(e.name);
        if (!names.empty()) names += ", ";
        names += e.name;
    }
    return names.empty() ? "none" : names;
}

void UIAction::Invoke(const UIEventArgs& args) const
{
    Component* c = target.Get();
    if (c == nullptr) return;
    const UIOperations::Call* call = UIOperations::Find(*c, method);
    if (call == nullptr) {
        Log::Error("UI: " + c->name() + " has no operation \"" + method + "\"");
        return;
    }
    // Adding an entry may reallocate the list or overwrite this one, which would destroy the
    // function while it runs; the copy outlives both.
    const UIOperations::Call fn = *call; // the call may register operations
    fn(*c, argument, args);
}

namespace {
std::string TypeOf(const Component& c)
{
    // typeid on a reference gives the object's dynamic type, so the message names the derived
    // component and not Component.
    if (const TypeInfo* info = TypeRegistry::Find(std::type_index(typeid(c)))) return info->name;
    return TypeNameOf(std::type_index(typeid(c)));
}
} // namespace

bool FieldCodec<UIAction>::Read(const json& v, UIAction& out, ReadContext& ctx)
{
    if (!v.is_object() || !v.contains("target") || !v.contains("method"))
        return ctx.Fail("expected {\"target\": id, \"method\": name} with an optional \"argument\"");
    for (const auto& [key, value] : v.items())
        if (key != "target" && key != "method" && key != "argument")
            return ctx.Fail("unknown key \"" + key + "\" (an operation has target, method and argument)");
    // Filled here and moved to `out` only at the end, so a failed read leaves `out` as it was.
    UIAction action;
    {
        ReadContext::Scope scope(ctx, ".method");
        if (!FieldCodec<std::string>::Read(v["method"], action.method, ctx)) return false;
    }
    if (v.contains("argument")) {
        ReadContext::Scope scope(ctx, ".argument");
        if (!FieldCodec<int>::Read(v["argument"], action.argument, ctx)) return false;
    }
    // Read as a plain Object handle because the id may belong to a component or to a GameObject;
    // the casts below tell which.
    Handle<Object> target;
    {
        ReadContext::Scope scope(ctx, ".target");
        if (!FieldCodec<Handle<Object>>::Read(v["target"], target, ctx)) return false;
        if (!target) return ctx.Fail("an operation needs an object or component to call");
    }
    Object* object = target.Get();
    ReadContext::Scope scope(ctx, ".method");
    if (auto* component = dynamic_cast<Component*>(object)) {
        if (UIOperations::Find(*component, action.method) == nullptr)
            return ctx.Fail(TypeOf(*component) + " has no operation \"" + action.method +
                            "\" (it has: " + UIOperations::NamesFor(*component) + ")");
        action.target.Reset(component);
    } else if (auto* holder = dynamic_cast<GameObject*>(object)) {
        std::string offered;
        for (Component* c : holder->GetAllComponents()) {
            if (UIOperations::Find(*c, action.method) != nullptr) {
                action.target.Reset(c);
                break;
            }
            const std::string names = UIOperations::NamesFor(*c);
            // "none" is what NamesFor returns for a component without operations. Components
            // offering "A, B", nothing and "C" give "A, B, C".
            if (names != "none") offered += (offered.empty() ? "" : ", ") + names;
        }
        if (!action.target)
            return ctx.Fail("no component of \"" + holder->name + "\" has an operation \"" + action.method +
                            "\" (there: " + (offered.empty() ? std::string("none") : offered) + ")");
    } else {
        return ctx.Fail("the target must be an object or a component");
    }
    out = std::move(action);
    return true;
}

json FieldCodec<UIAction>::Write(const UIAction& v, WriteContext& ctx)
{
    json out = json::object();
    // A file with an operation on nothing could not be read back.
    if (!v.target) ctx.Fail("the operation \"" + v.method + "\" has lost its target (destroyed)");
    out["target"] = FieldCodec<Handle<Component>>::Write(v.target, ctx);
    out["method"] = v.method;
    // Zero is left out because it is the default that Read leaves when the key is absent.
    if (v.argument != 0) out["argument"] = v.argument;
    return out;
}

} // namespace crease
