#pragma once

#include "engine/FieldList.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

namespace crease {

class Component;
class GameObject;

// A type that files can name: a component type (scene and template files) or a JSON asset type
// (files {"type": name, ...}). Types are registered once, by the layer that defines them,
// before files that name them are read or objects holding them are copied.
struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    FieldList fields;
    // Component types: adds a new one to an object.
    std::function<Component*(GameObject&)> addComponent;
    // Asset types: a new asset with its fields read from `object`; null after ctx.Fail.
    std::function<std::shared_ptr<void>(const json& object, ReadContext& ctx)> readAsset;
    // Asset types: the asset's fields as an inline object.
    std::function<void(const void* asset, json& out, WriteContext& ctx)> writeAsset;
    // Asset types: re-points references held by the asset.
    std::function<void(void* asset, const RemapFn& map)> remapAsset;
};

class TypeRegistry {
public:
    // Registering a name again replaces the earlier entry.
    template <typename T>
    static const TypeInfo& RegisterComponent(const std::string& name);
    template <typename T>
    static const TypeInfo& RegisterAsset(const std::string& name);

    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Find(std::type_index type);
    // Registered names, sorted, for messages.
    static std::string KnownComponentNames();

private:
    static const TypeInfo& Add(TypeInfo info);
};

template <typename T>
const TypeInfo& TypeRegistry::RegisterComponent(const std::string& name)
{
    static_assert(std::is_base_of_v<Component, T>, "RegisterComponent needs a Component type");
    TypeInfo info;
    info.name = name;
    info.type = typeid(T);
    info.fields = FieldsOf<T>();
    info.addComponent = [](GameObject& o) -> Component* { return o.AddComponent<T>(); };
    return Add(std::move(info));
}

template <typename T>
const TypeInfo& TypeRegistry::RegisterAsset(const std::string& name)
{
    static_assert(!std::is_base_of_v<Object, T>, "assets are plain types held by shared_ptr");
    TypeInfo info;
    info.name = name;
    info.type = typeid(T);
    info.fields = FieldsOf<T>();
    const std::string typeName = name;
    info.readAsset = [typeName](const json& object, ReadContext& ctx) -> std::shared_ptr<void> {
        auto asset = std::make_shared<T>();
        if (!FieldsOf<T>().ReadAll(asset.get(), object, ctx, typeName, {"type"}))
            return nullptr;
        return asset;
    };
    info.writeAsset = [](const void* asset, json& out, WriteContext& ctx) { FieldsOf<T>().WriteAll(asset, out, ctx); };
    info.remapAsset = [](void* asset, const RemapFn& map) { FieldsOf<T>().RemapAll(asset, map); };
    return Add(std::move(info));
}

} // namespace crease
