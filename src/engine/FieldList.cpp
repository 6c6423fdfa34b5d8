/*
 * Turns declared fields into JSON and back, and copies them between objects. FieldList walks the
 * field entries and calls the read, write, copy or remap function stored in each, which lead
 * through the codecs to the number, reference and asset helpers further down. A context travels
 * through every read or write, holding the path of the current field and the first error. Reading
 * stops at the first failure by returning false, whereas writing carries on and leaves the error
 * in the context, so output counts only if the context has not failed.
 */
#include "engine/FieldList.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "core/Format.h"
#include "engine/JsonText.h"
#include "engine/Resources.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"

#include <set>

namespace crease {

// ---- contexts --------------------------------------------------------------------------------

bool ReadContext::Fail(std::string_view message)
{
    // Always returning false lets a caller record the error and leave in one statement; a later
    // call cannot replace the first message.
    if (!firstError.empty())
        return false;
    // A deep place is named by its start and its end, so the line stays short.
    constexpr std::size_t HEAD = 60, TAIL = 140;
    std::string where = fieldPath;
    // The 5 is the length of " ... ", so a cut always shortens. A path of 300 ASCII bytes keeps
    // bytes 0 to 59 and 160 to 299, 205 with the dots.
    if (where.size() > HEAD + TAIL + 5) {
        std::size_t head = HEAD, tail = where.size() - TAIL;
        // Bytes of the form 10xxxxxx continue a UTF-8 character. The head moves back and the tail
        // forward past them, so neither cut splits a character.
        while (head > 0 && (static_cast<unsigned char>(where[head]) & 0xC0) == 0x80)
            --head;
        while (tail < where.size() && (static_cast<unsigned char>(where[tail]) & 0xC0) == 0x80)
            ++tail;
        where = where.substr(0, head) + " ... " + where.substr(tail);
    }
    firstError = fileName + ": " + (where.empty() ? "" : where + ": ") + std::string(message);
    return false;
}

Object* ReadContext::FindId(std::int64_t id) const
{
    if (!ids)
        return nullptr;
    auto it = ids->find(id);
    return it == ids->end() ? nullptr : it->second;
}

bool WriteContext::Fail(std::string_view message)
{
    if (firstError.empty())
        firstError = (fileName.empty() ? "" : fileName + ": ") + (fieldPath.empty() ? "" : fieldPath + ": ") +
                     std::string(message);
    return false;
}

// WriteReference takes any negative result as "no id", so ids in the table must be 0 or more.
std::int64_t WriteContext::IdOf(const Object* object) const
{
    if (!ids)
        return -1;
    auto it = ids->find(object);
    return it == ids->end() ? -1 : it->second;
}

// ---- field lists -----------------------------------------------------------------------------

const FieldInfo* FieldList::Find(std::string_view name) const
{
    // The pointer returned points into the list and is valid only until another Add, which may
    // move the entries.
    for (const FieldInfo& f : list)
        if (f.name == name)
            return &f;
    return nullptr;
}

bool FieldList::ReadAll(void* self, const json& object, ReadContext& ctx, const std::string& typeName,
                        const std::vector<std::string>& reserved) const
{
    if (!object.is_object())
        return ctx.Fail("expected an object with the fields of " + typeName);
    // Unknown keys are refused before any field is read. Otherwise a misspelt optional field would
    // be skipped silently and keep its default.
    for (const auto& [key, value] : object.items()) {
        if (Find(key) || std::find(reserved.begin(), reserved.end(), key) != reserved.end())
            continue;
        std::string known;
        for (const FieldInfo& f : list)
            known += (known.empty() ? "" : ", ") + f.name;
        ReadContext::Scope scope(ctx, "." + KeyForPath(key));
        return ctx.Fail("unknown field; " + typeName + " has " + (known.empty() ? "no fields" : known));
    }
    for (const FieldInfo& f : list) {
        ReadContext::Scope scope(ctx, "." + f.name);
        auto it = object.find(f.name);
        if (it == object.end()) {
            if (f.optional)
                continue;
            return ctx.Fail("missing; every field of " + typeName + " must be given");
        }
        // A failure here leaves the earlier fields already changed in self. The codec for
        // described structs therefore reads into a temporary and moves it out only on success.
        if (!f.read(self, *it, ctx))
            return false;
    }
    // Rules may compare fields, so they run after all are read. The field scopes have closed by
    // now, and a complaint carries the path of the object itself.
    const std::string complaint = CheckAll(self);
    return complaint.empty() || ctx.Fail(complaint);
}

std::string FieldList::CheckAll(const void* self) const
{
    for (const auto& rule : rules)
        if (std::string complaint = rule(self); !complaint.empty())
            return complaint;
    return "";
}

void FieldList::WriteAll(const void* self, json& out, WriteContext& ctx) const
{
    for (const FieldInfo& f : list) {
        WriteContext::PathScope scope(ctx, "." + f.name);
        out[f.name] = f.write(self, ctx);
    }
    if (const std::string complaint = CheckAll(self); !complaint.empty())
        ctx.Fail(complaint);
}

// Both pointers must be of the type that declared this list, and for engine objects must have been
// made from an Object*, because SelfAs casts back through that type. Each entry assigns the value
// first and then remaps the references in the target, leaving the source untouched.
void FieldList::CopyAll(void* self, const void* source, const RemapFn& map) const
{
    for (const FieldInfo& f : list)
        f.copy(self, source, map);
}

void FieldList::RemapAll(void* self, const RemapFn& map) const
{
    for (const FieldInfo& f : list)
        f.remap(self, map);
}

// ---- numbers ---------------------------------------------------------------------------------

namespace detail {

double FloatForJson(float value)
{
    if (!std::isfinite(value))
        return value;
    char text[32];
    // to_chars writes no terminator, but strtod needs one, hence the byte held back. Going through
    // text turns 0.1f into the double 0.1; a direct cast would give 0.10000000149011612.
    const auto end = std::to_chars(text, text + sizeof text - 1, value).ptr; // shortest digits
    *end = '\0';
    return std::strtod(text, nullptr);
}

bool ReadNumbers(const json& v, float* out, int count, ReadContext& ctx)
{
    const std::string expected = "expected a list of " + std::to_string(count) + " numbers";
    if (!v.is_array() || v.size() != static_cast<std::size_t>(count))
        return ctx.Fail(expected);
    for (int i = 0; i < count; ++i) {
        if (!v[i].is_number())
            return ctx.Fail(expected);
        // Numbers go straight into out, so a failure at a later element leaves the earlier ones
        // overwritten.
        out[i] = v[i].get<float>();
        if (!std::isfinite(out[i])) { // 1e39 is a double but no float
            ReadContext::Scope scope(ctx, "[" + std::to_string(i) + "]");
            return ctx.Fail("the number is out of range");
        }
    }
    return true;
}

json WriteNumbers(const float* in, int count, WriteContext& ctx)
{
    json list = json::array();
    for (int i = 0; i < count; ++i) {
        // The list still gets all its elements after a bad number; the recorded error is what
        // marks it unusable.
        if (!std::isfinite(in[i]))
            ctx.Fail("is not a finite number");
        list.push_back(FloatForJson(in[i]));
    }
    return list;
}

} // namespace detail

bool FieldCodec<glm::quat>::Read(const json& v, glm::quat& out, ReadContext& ctx)
{
    if (v.is_array() && v.size() == 3) {
        glm::vec3 e;
        if (!detail::ReadNumbers(v, &e[0], 3, ctx))
            return false;
        out = QuaternionFromEuler(e);
        return true;
    }
    float q[4];
    if (!v.is_array() || v.size() != 4)
        return ctx.Fail("expected a list of 4 numbers (x, y, z, w) or 3 Euler angles in degrees");
    if (!detail::ReadNumbers(v, q, 4, ctx))
        return false;
    // The glm constructor takes w first, while the file stores it last.
    const glm::quat r(q[3], q[0], q[1], q[2]);
    // A length this close to 0 gives no direction to normalise. Other lengths are accepted and
    // scaled: [0, 0, 0, 2] becomes [0, 0, 0, 1].
    if (glm::length(r) < 1e-6f)
        return ctx.Fail("is not a rotation (all four numbers are 0)");
    out = glm::normalize(r);
    return true;
}

json FieldCodec<glm::quat>::Write(const glm::quat& v, WriteContext& ctx)
{
    const float q[4] = {v.x, v.y, v.z, v.w};
    return detail::WriteNumbers(q, 4, ctx);
}

// ---- references ------------------------------------------------------------------------------

namespace detail {

namespace {
// Needs a non-null object, and treats whatever is not a GameObject as a Component. typeid on the
// dereferenced pointer gives the actual component class for the message.
std::string Describe(Object* o)
{
    if (auto* g = dynamic_cast<GameObject*>(o))
        return "the object '" + g->name + "'";
    auto* c = static_cast<Component*>(o);
    return "a " + TypeNameOf(typeid(*c)) + " on '" + c->name() + "'";
}
} // namespace

bool ReadReference(const json& value, Object*& out, ReadContext& ctx, std::type_index wanted,
                   const std::function<Object*(Object*)>& convert)
{
    out = nullptr;
    if (value.is_null())
        return true;
    Object* found = nullptr;
    // True for signed and unsigned whole numbers alike, but 3.0 is a float to the JSON library and
    // ends in the last branch.
    if (value.is_number_integer()) {
        const auto id = value.get<std::int64_t>();
        found = ctx.FindId(id);
        if (!found)
            return ctx.Fail("names id " + std::to_string(id) + ", but the file has no object or component with that id");
    } else if (value.is_object() && value.size() == 1 && value.contains("asset") && value["asset"].is_string()) {
        const std::string path = value["asset"].get<std::string>();
        std::string error;
        found = ctx.resources() ? ctx.resources()->TryLoadTemplate(path, error) : nullptr;
        if (!found)
            return ctx.Fail("names the template " + QuoteForLog(path) + ", which cannot be loaded: " + error);
    } else {
        return ctx.Fail("expected an id, {\"asset\": \"path of a template\"} or null");
    }
    // The conversion decides whether the found object fits: a Transform field naming a GameObject
    // gets its transform, while a GameObject field naming a component gets null and fails.
    out = convert(found);
    if (!out)
        return ctx.Fail("names " + Describe(found) + ", expected a " + TypeNameOf(wanted));
    return true;
}

json WriteReference(const Object* target, WriteContext& ctx)
{
    if (!target)
        return nullptr;
    const GameObject* owner = dynamic_cast<const GameObject*>(target);
    if (!owner)
        owner = static_cast<const Component*>(target)->gameObject();
    std::int64_t id = ctx.IdOf(target);
    // A transform without an id of its own is written as its owner's id, which the Transform codec
    // turns back into the transform on reading.
    if (id < 0 && dynamic_cast<const Transform*>(target))
        id = ctx.IdOf(owner);
    // Ids come before template paths, so a reference within the written objects stays within the
    // file even if its owner is also a template root.
    if (id >= 0)
        return id;
    if (ctx.resources()) {
        const std::string path = ctx.resources()->TemplatePathOf(owner);
        if (!path.empty())
            return {{"asset", path}};
    }
    ctx.Fail("refers to '" + owner->name + "', which is neither among the written objects nor a template root");
    return nullptr;
}

// The codec handles JSON null before calling this, so it takes a null result as failure.
std::shared_ptr<void> ReadAsset(const json& value, ReadContext& ctx, std::type_index wanted)
{
    if (value.is_string()) {
        const std::string path = value.get<std::string>();
        std::string error;
        std::shared_ptr<void> asset = ctx.resources() ? ctx.resources()->LoadErased(path, wanted, error) : nullptr;
        if (!asset)
            ctx.Fail(error.empty() ? "no resources to load \"" + path + "\" from" : error);
        return asset;
    }
    if (value.is_object() && value.contains("type") && value["type"].is_string()) {
        const std::string typeName = value["type"].get<std::string>();
        const TypeInfo* info = TypeRegistry::Find(typeName);
        if (!info || !info->readAsset) {
            ctx.Fail(QuoteForLog(typeName) + " is not an asset type");
            return nullptr;
        }
        // The match must be exact, since the codec casts the untyped pointer straight to its own
        // type; even a derived asset type is refused.
        if (info->type != wanted) {
            ctx.Fail("holds a " + typeName + ", expected a " + TypeNameOf(wanted));
            return nullptr;
        }
        return info->readAsset(value, ctx);
    }
    ctx.Fail("expected the resources path of a " + TypeNameOf(wanted) + " (a text), an inline asset or null");
    return nullptr;
}

json WriteAsset(const void* asset, std::type_index type, WriteContext& ctx)
{
    if (ctx.resources()) {
        // An asset with a resources path is written as that path, and its contents are written
        // inline only when it has none.
        const std::string path = ctx.resources()->PathOf(asset);
        if (!path.empty())
            return path;
    }
    const TypeInfo* info = TypeRegistry::Find(type);
    if (info && info->writeAsset) {
        // ReadAsset picks the reader by this "type" name; writeAsset then adds to the same JSON
        // object.
        json out = {{"type", info->name}};
        info->writeAsset(asset, out, ctx);
        return out;
    }
    ctx.Fail("holds a " + TypeNameOf(type) + " made at run time, which has no resources path to write");
    return nullptr;
}

} // namespace detail

} // namespace crease
