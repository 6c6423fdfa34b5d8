#pragma once

// How component, asset and struct fields are read from and written to the object-tree format,
// and how references in them are carried over when objects are copied.
//
// A type that can be a field has a FieldCodec<T> with three static functions:
//   bool Read(const json& value, T& out, ReadContext& ctx)   false after ctx.Fail(...)
//   json Write(const T& value, WriteContext& ctx)            ctx.Fail(...) on a value it cannot write
//   void Remap(T& value, const RemapFn& map)                  re-point object references
// Provided here: bool, whole numbers, enums (as their number), float, double, text, glm vec2 /
// vec3 / vec4 (colours), glm quat, std::vector and std::map of fields, Handle<T> to objects and
// components, std::shared_ptr<T> to assets (by resources path), and any struct with a static
// DescribeFields(FieldList&). Other layers add codecs for their own types by specialising
// FieldCodec in their headers.

#include "engine/GameObject.h"
#include "engine/Handle.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace crease {

using json = nlohmann::json;
class Resources;
class GameObject;
class Transform;
class Component;

// Carries the file name and the path of the field being read, so that an error names both:
// "scenes/Test.json: objects[3].components[0] (MeshRenderer).material: expected a text".
// Only the first error is kept.
class ReadContext {
public:
    ReadContext(std::string file, Resources* resources) : fileName(std::move(file)), assets(resources) {}

    class Scope {
    public:
        Scope(ReadContext& ctx, std::string_view segment) : ctx(ctx), length(ctx.fieldPath.size())
        {
            ctx.fieldPath += segment;
        }
        ~Scope() { ctx.fieldPath.resize(length); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ReadContext& ctx;
        std::size_t length;
    };

    // Records the error (the first one only) and returns false.
    bool Fail(std::string_view message);
    bool failed() const { return !firstError.empty(); }
    const std::string& error() const { return firstError; }
    const std::string& file() const { return fileName; }
    const std::string& path() const { return fieldPath; }
    Resources* resources() const { return assets; }

    // Objects and components of the file being read, by their "id".
    void SetIds(const std::unordered_map<std::int64_t, Object*>* table) { ids = table; }
    Object* FindId(std::int64_t id) const;

private:
    std::string fileName;
    Resources* assets;
    std::string fieldPath;
    std::string firstError;
    const std::unordered_map<std::int64_t, Object*>* ids = nullptr;
};

class WriteContext {
public:
    WriteContext(std::string file, Resources* resources) : fileName(std::move(file)), assets(resources) {}
    using Scope = ReadContext::Scope;

    bool Fail(std::string_view message);
    bool failed() const { return !firstError.empty(); }
    const std::string& error() const { return firstError; }
    Resources* resources() const { return assets; }
    std::string& pathBuffer() { return fieldPath; }

    void SetIds(const std::unordered_map<const Object*, std::int64_t>* table) { ids = table; }
    // The id given to a written object or component, or -1.
    std::int64_t IdOf(const Object* object) const;

    class PathScope {
    public:
        PathScope(WriteContext& ctx, std::string_view segment) : ctx(ctx), length(ctx.fieldPath.size())
        {
            ctx.fieldPath += segment;
        }
        ~PathScope() { ctx.fieldPath.resize(length); }
        PathScope(const PathScope&) = delete;
        PathScope& operator=(const PathScope&) = delete;

    private:
        WriteContext& ctx;
        std::size_t length;
    };

private:
    std::string fileName;
    Resources* assets;
    std::string fieldPath;
    std::string firstError;
    const std::unordered_map<const Object*, std::int64_t>* ids = nullptr;
};

// Maps an object or component of a copied tree to its copy; anything else to itself.
using RemapFn = std::function<Object*(Object*)>;

class FieldList;

template <typename T, typename Enable = void>
struct FieldCodec; // a field of a type without a codec does not compile

template <typename T>
concept DescribedStruct = requires(FieldList& f) { T::DescribeFields(f); } && !std::is_base_of_v<Object, T>;

// ---- the name of a type, for messages ------------------------------------------------------
std::string TypeNameOf(std::type_index type);

// ---- reference resolution, shared by all Handle<T> codecs -------------------------------------
namespace detail {
// The double whose shortest text is the float's shortest text, so that a file says 0.1 where
// the game holds 0.1f, and reading it back gives the same float.
double FloatForJson(float value);
// Reads an id, {"asset": path} or null into an object; `accepts` tells whether an object is a T
// (and may turn an object into its component of type T). False after ctx.Fail.
bool ReadReference(const json& value, Object*& out, ReadContext& ctx, std::type_index wanted,
                   const std::function<Object*(Object*)>& convert);
json WriteReference(const Object* target, WriteContext& ctx);
std::shared_ptr<void> ReadAsset(const json& value, ReadContext& ctx, std::type_index wanted);
json WriteAsset(const void* asset, std::type_index type, WriteContext& ctx);
} // namespace detail

// ---- plain values --------------------------------------------------------------------------
template <>
struct FieldCodec<bool> {
    static bool Read(const json& v, bool& out, ReadContext& ctx)
    {
        if (!v.is_boolean())
            return ctx.Fail("expected true or false");
        out = v.get<bool>();
        return true;
    }
    static json Write(bool v, WriteContext&) { return v; }
    static void Remap(bool&, const RemapFn&) {}
};

template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static bool Read(const json& v, T& out, ReadContext& ctx)
    {
        if (v.is_number_integer()) {
            if (v.is_number_unsigned()) {
                const auto u = v.get<std::uint64_t>();
                if (u > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
                    return ctx.Fail("the number is out of range");
                out = static_cast<T>(u);
                return true;
            }
            const auto i = v.get<std::int64_t>();
            if (i < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
                (i > 0 && static_cast<std::uint64_t>(i) > static_cast<std::uint64_t>(std::numeric_limits<T>::max())))
                return ctx.Fail("the number is out of range");
            out = static_cast<T>(i);
            return true;
        }
        return ctx.Fail("expected a whole number");
    }
    static json Write(T v, WriteContext&) { return v; }
    static void Remap(T&, const RemapFn&) {}
};

template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
    using U = std::underlying_type_t<T>;
    static bool Read(const json& v, T& out, ReadContext& ctx)
    {
        U u{};
        if (!FieldCodec<U>::Read(v, u, ctx))
            return false;
        out = static_cast<T>(u);
        return true;
    }
    static json Write(T v, WriteContext&) { return static_cast<U>(v); }
    static void Remap(T&, const RemapFn&) {}
};

template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static bool Read(const json& v, T& out, ReadContext& ctx)
    {
        if (!v.is_number())
            return ctx.Fail("expected a number");
        out = v.get<T>();
        if (!std::isfinite(out)) // 1e39 is a double but no float
            return ctx.Fail("the number is out of range");
        return true;
    }
    static json Write(T v, WriteContext& ctx)
    {
        if (!std::isfinite(v))
            ctx.Fail("is not a finite number");
        if constexpr (std::is_same_v<T, float>)
            return detail::FloatForJson(v);
        else
            return v;
    }
    static void Remap(T&, const RemapFn&) {}
};

template <>
struct FieldCodec<std::string> {
    static bool Read(const json& v, std::string& out, ReadContext& ctx)
    {
        if (!v.is_string())
            return ctx.Fail("expected a text");
        out = v.get<std::string>();
        return true;
    }
    static json Write(const std::string& v, WriteContext&) { return v; }
    static void Remap(std::string&, const RemapFn&) {}
};

namespace detail {
bool ReadNumbers(const json& v, float* out, int count, ReadContext& ctx);
json WriteNumbers(const float* in, int count, WriteContext& ctx);
} // namespace detail

template <int N>
struct FieldCodec<glm::vec<N, float, glm::defaultp>> {
    using V = glm::vec<N, float, glm::defaultp>;
    static bool Read(const json& v, V& out, ReadContext& ctx) { return detail::ReadNumbers(v, &out[0], N, ctx); }
    static json Write(const V& v, WriteContext& ctx) { return detail::WriteNumbers(&v[0], N, ctx); }
    static void Remap(V&, const RemapFn&) {}
};

// [x, y, z, w], or three numbers for Euler degrees (z, then x, then y).
template <>
struct FieldCodec<glm::quat> {
    static bool Read(const json& v, glm::quat& out, ReadContext& ctx);
    static json Write(const glm::quat& v, WriteContext& ctx);
    static void Remap(glm::quat&, const RemapFn&) {}
};

// ---- containers ----------------------------------------------------------------------------
template <typename T>
struct FieldCodec<std::vector<T>> {
    static bool Read(const json& v, std::vector<T>& out, ReadContext& ctx)
    {
        if (!v.is_array())
            return ctx.Fail("expected a list");
        std::vector<T> items(v.size());
        for (std::size_t i = 0; i < v.size(); ++i) {
            ReadContext::Scope scope(ctx, "[" + std::to_string(i) + "]");
            T item{};
            if (!FieldCodec<T>::Read(v[i], item, ctx))
                return false;
            items[i] = std::move(item);
        }
        out = std::move(items);
        return true;
    }
    static json Write(const std::vector<T>& v, WriteContext& ctx)
    {
        json list = json::array();
        for (std::size_t i = 0; i < v.size(); ++i) {
            WriteContext::PathScope scope(ctx, "[" + std::to_string(i) + "]");
            list.push_back(FieldCodec<T>::Write(v[i], ctx));
        }
        return list;
    }
    static void Remap(std::vector<T>& v, const RemapFn& map)
    {
        for (auto& item : v)
            FieldCodec<T>::Remap(item, map);
    }
};

// A list of {"key": k, "value": v}.
template <typename K, typename V>
struct FieldCodec<std::map<K, V>> {
    static bool Read(const json& v, std::map<K, V>& out, ReadContext& ctx)
    {
        if (!v.is_array())
            return ctx.Fail("expected a list of {\"key\": ..., \"value\": ...}");
        std::map<K, V> items;
        for (std::size_t i = 0; i < v.size(); ++i) {
            ReadContext::Scope scope(ctx, "[" + std::to_string(i) + "]");
            const json& e = v[i];
            if (!e.is_object() || !e.contains("key") || !e.contains("value") || e.size() != 2)
                return ctx.Fail("expected {\"key\": ..., \"value\": ...}");
            K key{};
            V value{};
            {
                ReadContext::Scope k(ctx, ".key");
                if (!FieldCodec<K>::Read(e["key"], key, ctx))
                    return false;
                if (items.count(key))
                    return ctx.Fail("the key appears twice");
            }
            ReadContext::Scope s(ctx, ".value");
            if (!FieldCodec<V>::Read(e["value"], value, ctx))
                return false;
            items.emplace(std::move(key), std::move(value));
        }
        out = std::move(items);
        return true;
    }
    static json Write(const std::map<K, V>& v, WriteContext& ctx)
    {
        json list = json::array();
        for (const auto& [key, value] : v)
            list.push_back({{"key", FieldCodec<K>::Write(key, ctx)}, {"value", FieldCodec<V>::Write(value, ctx)}});
        return list;
    }
    static void Remap(std::map<K, V>& v, const RemapFn& map)
    {
        for (auto& [key, value] : v)
            FieldCodec<V>::Remap(value, map);
    }
};

// ---- references ----------------------------------------------------------------------------
// An id of an object or component in the same file, {"asset": "Templates/Name"} for the root of
// a template, or null. A component field given an object's id takes that object's component of
// the field's type; a Transform field given an object's id takes its transform.
template <typename T>
struct FieldCodec<Handle<T>> {
    static Object* Convert(Object* o)
    {
        if (auto* t = dynamic_cast<T*>(o))
            return t;
        if constexpr (std::is_base_of_v<Component, T>) {
            if (auto* g = dynamic_cast<GameObject*>(o)) {
                if constexpr (std::is_same_v<T, Transform>)
                    return g->transform();
                else
                    return g->template GetComponent<T>();
            }
        }
        return nullptr;
    }
    static bool Read(const json& v, Handle<T>& out, ReadContext& ctx)
    {
        Object* o = nullptr;
        if (!detail::ReadReference(v, o, ctx, typeid(T), &Convert))
            return false;
        out.Reset(static_cast<T*>(o));
        return true;
    }
    static json Write(const Handle<T>& v, WriteContext& ctx) { return detail::WriteReference(v.Get(), ctx); }
    static void Remap(Handle<T>& v, const RemapFn& map)
    {
        if (T* t = v.Get())
            v.Reset(dynamic_cast<T*>(map(t)));
    }
};

// ---- assets --------------------------------------------------------------------------------
// A resources path ("Materials/Paper"), an inline asset {"type": ..., fields} of a registered
// asset type, or null.
template <typename T>
struct FieldCodec<std::shared_ptr<T>> {
    static bool Read(const json& v, std::shared_ptr<T>& out, ReadContext& ctx)
    {
        if (v.is_null()) {
            out.reset();
            return true;
        }
        std::shared_ptr<void> asset = detail::ReadAsset(v, ctx, typeid(T));
        if (!asset)
            return false;
        out = std::static_pointer_cast<T>(asset);
        return true;
    }
    static json Write(const std::shared_ptr<T>& v, WriteContext& ctx)
    {
        return v ? detail::WriteAsset(v.get(), typeid(T), ctx) : json(nullptr);
    }
    static void Remap(std::shared_ptr<T>&, const RemapFn&) {}
};

} // namespace crease
