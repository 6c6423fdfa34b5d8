#pragma once

#include "engine/FieldCodec.h"

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace crease {

// One declared field: its name in files and how to read, write and copy it. `self` is the
// object as an Object* for engine objects (components) and as the struct itself otherwise.
struct FieldInfo {
    std::string name;
    bool optional = false;
    std::function<bool(void* self, const json& value, ReadContext& ctx)> read;
    std::function<json(const void* self, WriteContext& ctx)> write;
    std::function<void(void* self, const void* source, const RemapFn& map)> copy;
    std::function<void(void* self, const RemapFn& map)> remap;

    // A file may leave the field out; it keeps the value the type starts with.
    FieldInfo& Optional()
    {
        optional = true;
        return *this;
    }
};

namespace detail {
template <typename C>
C* SelfAs(void* self)
{
    if constexpr (std::is_base_of_v<Object, C>)
        return static_cast<C*>(static_cast<Object*>(self));
    else
        return static_cast<C*>(self);
}
template <typename C>
const C* SelfAs(const void* self)
{
    return SelfAs<C>(const_cast<void*>(self));
}
} // namespace detail

// The fields a type declares, in order. A type lists them in a static DescribeFields:
//
//   static void DescribeFields(FieldList& f)
//   {
//       Base::DescribeFields(f);               // fields of the class it extends, if any
//       f.Add("material", &BasePieceCreator::material);
//       f.Add("isDebug", &BasePieceCreator::isDebug).Optional();
//   }
class FieldList {
public:
    template <typename C, typename M>
    FieldInfo& Add(std::string name, M C::*member)
    {
        FieldInfo info;
        info.name = std::move(name);
        info.read = [member](void* self, const json& value, ReadContext& ctx) {
            return FieldCodec<M>::Read(value, detail::SelfAs<C>(self)->*member, ctx);
        };
        info.write = [member](const void* self, WriteContext& ctx) {
            return FieldCodec<M>::Write(detail::SelfAs<C>(self)->*member, ctx);
        };
        info.copy = [member](void* self, const void* source, const RemapFn& map) {
            M& target = detail::SelfAs<C>(self)->*member;
            target = detail::SelfAs<C>(source)->*member;
            FieldCodec<M>::Remap(target, map);
        };
        info.remap = [member](void* self, const RemapFn& map) {
            FieldCodec<M>::Remap(detail::SelfAs<C>(self)->*member, map);
        };
        list.push_back(std::move(info));
        return list.back();
    }

    // A rule over the fields together ("every line a condition names exists"): "" when they
    // agree, else the complaint. Reading runs it once every field is read and refuses the object
    // with it; writing refuses to write an object that reading would refuse.
    template <typename C>
    void Check(std::function<std::string(const C& self)> rule)
    {
        rules.push_back([rule = std::move(rule)](const void* self) { return rule(*detail::SelfAs<C>(self)); });
    }

    const std::vector<FieldInfo>& fields() const { return list; }
    const FieldInfo* Find(std::string_view name) const;
    // The first complaint of the rules, or "".
    std::string CheckAll(const void* self) const;

    // Reads a JSON object: every field that is not optional must be there, and no key may be
    // unknown (besides `reserved`). False after ctx.Fail.
    bool ReadAll(void* self, const json& object, ReadContext& ctx, const std::string& typeName,
                 const std::vector<std::string>& reserved) const;
    void WriteAll(const void* self, json& out, WriteContext& ctx) const;
    void CopyAll(void* self, const void* source, const RemapFn& map) const;
    void RemapAll(void* self, const RemapFn& map) const;

private:
    std::vector<FieldInfo> list;
    std::vector<std::function<std::string(const void* self)>> rules;
};

template <typename T>
const FieldList& FieldsOf()
{
    static const FieldList fields = [] {
        FieldList f;
        if constexpr (requires(FieldList& l) { T::DescribeFields(l); })
            T::DescribeFields(f);
        return f;
    }();
    return fields;
}

// A struct with DescribeFields is a JSON object of its fields.
template <DescribedStruct T>
struct FieldCodec<T> {
    static bool Read(const json& v, T& out, ReadContext& ctx)
    {
        T value{};
        if (!FieldsOf<T>().ReadAll(&value, v, ctx, TypeNameOf(typeid(T)), {}))
            return false;
        out = std::move(value);
        return true;
    }
    static json Write(const T& v, WriteContext& ctx)
    {
        json out = json::object();
        FieldsOf<T>().WriteAll(&v, out, ctx);
        return out;
    }
    static void Remap(T& v, const RemapFn& map) { FieldsOf<T>().RemapAll(&v, map); }
};

} // namespace crease
