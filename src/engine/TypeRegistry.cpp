/*
 * Keeps one process-wide table of named types that can be looked up by registered name or by C++
 * type. The name map owns each TypeInfo and the type map only points into it, so Add has to update
 * both together. TypeNameOf puts a readable name into messages even for types that were never
 * registered.
 */
#include "engine/TypeRegistry.h"

#include "engine/Resources.h"

#include <algorithm>
#include <cxxabi.h>
#include <map>
#include <unordered_map>

namespace crease {

namespace {
struct Registry {
    // std::less<> lets Find search with a string_view without building a std::string.
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName;
    std::unordered_map<std::type_index, TypeInfo*> byType;
};
Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}
} // namespace

const TypeInfo& TypeRegistry::Add(TypeInfo info)
{
    Registry& r = TheRegistry();
    auto it = r.byName.find(info.name);
    if (it != r.byName.end()) {
        // Drops the old type's key while it can still be read; otherwise a name moved to another
        // C++ type would stay findable under the old one. The entry is then overwritten in place,
        // so references handed out earlier stay valid.
        r.byType.erase(it->second->type);
        *it->second = std::move(info);
    } else {
        const std::string name = info.name; // before the move below empties it
        it = r.byName.emplace(name, std::make_unique<TypeInfo>(std::move(info))).first;
    }
    r.byType[it->second->type] = it->second.get();
    return *it->second;
}

const TypeInfo* TypeRegistry::Find(std::string_view name)
{
    const Registry& r = TheRegistry();
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::Find(std::type_index type)
{
    const Registry& r = TheRegistry();
    auto it = r.byType.find(type);
    return it == r.byType.end() ? nullptr : it->second;
}

std::string TypeRegistry::KnownComponentNames()
{
    std::string names;
    for (const auto& [name, info] : TheRegistry().byName)
        if (info->addComponent)
            names += (names.empty() ? "" : ", ") + name;
    return names.empty() ? "none" : names;
}

std::string TypeNameOf(std::type_index type)
{
    if (type == typeid(GameObject))
        return "GameObject";
    if (type == typeid(Transform))
        return "Transform";
    if (const TypeInfo* info = TypeRegistry::Find(type))
        return info->name;
    int status = 0;
    // The demangler allocates its result with malloc, hence the free below. If it fails, the raw
    // type name is used.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    // "crease::Mesh" reads as "Mesh" in messages.
    if (name.rfind("crease::", 0) == 0)
        name = name.substr(8);
    return name;
}

} // namespace crease
