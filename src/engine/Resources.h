#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace crease {

class Engine;
class GameObject;
class ReadContext;

// The assets folder of one engine, read by resources path: "Levels/Level1" is the file
// Levels/Level1.<ext> under the root, for the first extension that has a loader. Loaded assets
// are cached by path until UnloadUnusedAssets finds nobody else holding them.
//
// Kinds of files:
//   - object trees (JSON with "objects"): a template, loaded with LoadTemplate and copied into a
//     scene with Instantiate;
//   - JSON assets with a "type" naming a registered asset type (the configuration asset);
//   - files of other extensions, read by a loader registered for the extension (pictures).
class Resources {
public:
    explicit Resources(Engine& engine);
    ~Resources();
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    // Defaults to $CREASE_ASSETS, else the repository's assets folder.
    void SetRoot(std::filesystem::path root);
    const std::filesystem::path& root() const { return rootPath; }

    // The asset at `path` if it is a T, else null; a missing asset or one of another type writes
    // one error line.
    template <typename T>
    std::shared_ptr<T> Load(std::string_view path);
    // The root object of the template at `path` (not in any scene; copy it with Instantiate).
    GameObject* LoadTemplate(std::string_view path);
    // Forgets every cached asset that nothing outside the cache holds, and every template.
    // Returns how many were dropped.
    std::size_t UnloadUnusedAssets();
    // Drops everything, templates included.
    void Clear();
    // The resources path an asset was loaded from, or empty for one made at run time.
    std::string PathOf(const void* asset) const;
    // The path of the template that `object` belongs to, or empty.
    std::string TemplatePathOf(const GameObject* object) const;

    // Reads a whole file under the root; false (and an error line naming it) when it cannot.
    bool ReadFile(const std::string& relativePath, std::string& contents) const;

    // ---- asset types -------------------------------------------------------------------------
    // A JSON asset type: files {"type": typeName, ...fields}. The reader fills a new T from the
    // object (fields as declared in the type registry when `read` is empty).
    using JsonReader = std::function<std::shared_ptr<void>(const nlohmann::json&, ReadContext&)>;
    template <typename T>
    static void RegisterJsonAsset(const std::string& typeName, JsonReader read = nullptr);
    // A loader for files of an extension (".png"): bytes to asset, null with an error line.
    using FileLoader = std::function<std::shared_ptr<void>(const std::vector<unsigned char>&, const std::string& file)>;
    template <typename T>
    static void RegisterFileLoader(const std::string& extension, FileLoader load);

private:
    struct Cached {
        std::shared_ptr<void> asset;
        std::type_index type;
    };
    std::shared_ptr<void> LoadErased(std::string_view path, std::type_index type, const char* typeName);
    static void RegisterJsonErased(const std::string& typeName, std::type_index type, JsonReader read);
    static void RegisterFileErased(const std::string& extension, std::type_index type, FileLoader load);
    static JsonReader FieldReaderFor(std::type_index type);

    Engine& engine;
    std::filesystem::path rootPath;
    std::map<std::string, Cached, std::less<>> cache;
    struct TemplateEntry;
    std::map<std::string, std::unique_ptr<TemplateEntry>, std::less<>> templates;
};

template <typename T>
std::shared_ptr<T> Resources::Load(std::string_view path)
{
    return std::static_pointer_cast<T>(LoadErased(path, typeid(T), typeid(T).name()));
}

template <typename T>
void Resources::RegisterJsonAsset(const std::string& typeName, JsonReader read)
{
    RegisterJsonErased(typeName, typeid(T), read ? std::move(read) : FieldReaderFor(typeid(T)));
}

template <typename T>
void Resources::RegisterFileLoader(const std::string& extension, FileLoader load)
{
    RegisterFileErased(extension, typeid(T), std::move(load));
}

} // namespace crease
