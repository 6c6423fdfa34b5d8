#pragma once

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace crease {

class Engine;
class GameObject;

// An asset read a slice at a time (a drawing a band of rows at a time), so that reading it can
// be spread over frames.
class StagedLoad {
public:
    virtual ~StagedLoad() = default;
    // Does the next slice; true once nothing is left.
    virtual bool Step() = 0;
    // Does whatever is left and gives the asset; null, with `error`, when it cannot be read.
    virtual std::shared_ptr<void> Finish(std::string& error) = 0;
};

// The assets folder of one engine, read by resources path: "Levels/Level1" is the file
// Levels/Level1.json (or Levels/Level1.<ext> for an extension with a registered loader) under
// the root. Kinds of files:
//   - object trees, JSON {"objects": [one root]}: a template, read with LoadTemplate and copied
//     into a scene with Instantiate;
//   - JSON assets {"type": NAME, fields...} of a type registered with TypeRegistry::RegisterAsset
//     (the configuration asset);
//   - files of other extensions, read by a loader registered for the extension (pictures).
// Loaded assets and templates are cached by path until UnloadUnusedAssets finds them unused.
class Resources {
public:
    explicit Resources(Engine& engine);
    ~Resources();
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    // Defaults to $CREASE_ASSETS, else "assets" in the working folder.
    void SetRoot(std::filesystem::path root);
    const std::filesystem::path& root() const { return rootPath; }

    // The asset at `path` if it is a T; else null and one error line.
    template <typename T>
    std::shared_ptr<T> Load(std::string_view path);
    // The same without the error line; `error` says what went wrong.
    template <typename T>
    std::shared_ptr<T> TryLoad(std::string_view path, std::string& error);
    std::shared_ptr<void> LoadErased(std::string_view path, std::type_index type, std::string& error);

    // The root object of the template at `path` (in no scene; copy it with Instantiate), or
    // null and one error line. Keep a Handle to it across frames: unloading frees it.
    GameObject* LoadTemplate(std::string_view path);
    GameObject* TryLoadTemplate(std::string_view path, std::string& error);
    // Keeps a template made at run time (a level built from a shared code) under `path`, in
    // place of whatever template was there, as if it had been read from `path`.json. Null, with
    // `error` naming the field, when the document is no template.
    GameObject* AddTemplate(std::string_view path, const nlohmann::json& document, std::string& error);

    // Drops every template that no object in a scene, no cached asset and no kept template
    // refers to, then every cached asset that nothing outside the cache holds. Returns how many
    // templates and assets were dropped.
    std::size_t UnloadUnusedAssets();
    // Drops everything, templates included.
    void Clear();

    // Begins reading the asset at `path` ahead of its use where its loader reads in slices
    // (drawings): the file is read in the next call of StepPreparations, then a slice a call;
    // other assets are read at once. Loading it meanwhile finishes it at once. Quiet: a fault
    // is reported by the load that needs it.
    template <typename T>
    void Prepare(std::string_view path)
    {
        PrepareErased(path, typeid(T));
    }
    void PrepareErased(std::string_view path, std::type_index type);
    // Reads the template at `path` ahead of its use in two slices: its file in the next call of
    // StepPreparations, its objects in a later one. Loading it meanwhile finishes it at once. A
    // fault is logged as LoadTemplate logs it.
    void PrepareTemplate(std::string_view path);
    // One slice of the oldest preparation begun (the engine calls it once a frame); true while
    // any is left.
    bool StepPreparations();
    std::size_t preparing() const { return preparations.size(); }

    // Every cached asset that is a T, so a renderer can prepare loaded pictures before they are
    // first drawn.
    template <typename T>
    std::vector<std::shared_ptr<T>> CachedOfType() const
    {
        std::vector<std::shared_ptr<T>> out;
        for (const auto& [path, entry] : cache)
            if (entry.type == typeid(T))
                out.push_back(std::static_pointer_cast<T>(entry.asset));
        return out;
    }

    // The resources path an asset was loaded from, or empty for one made at run time.
    std::string PathOf(const void* asset) const;
    // The path of the template whose root is `object`, or empty.
    std::string TemplatePathOf(const GameObject* object) const;
    std::size_t cachedCount() const { return cache.size() + templates.size(); }

    // Reads a whole file under the root; false with `error` set when it cannot.
    bool ReadFile(const std::string& relativePath, std::string& contents, std::string& error) const;

    // Resources paths come from files and links, so this is the one place a name becomes a file:
    // `root` / `name` when the name stays inside the root, else false with `error`. Refused:
    // empty, absolute ("/x", "C:x"), a "..", "." or empty step, a backslash, control characters,
    // and names longer than MAX_NAME. Links placed inside the root are followed; they are part
    // of the installed game.
    static constexpr std::size_t MAX_NAME = 200;
    static bool Resolve(const std::filesystem::path& root, std::string_view name, std::filesystem::path& file,
                        std::string& error);

    // A loader for files of an extension (".png"): bytes to asset, or null with `error` set.
    using FileLoader =
        std::function<std::shared_ptr<void>(const std::vector<unsigned char>& bytes, const std::string& file, std::string& error)>;
    template <typename T>
    static void RegisterFileLoader(const std::string& extension, FileLoader load)
    {
        RegisterFileErased(extension, typeid(T), std::move(load));
    }
    // The same loader's work begun for reading in slices (Prepare); null, with `error`, when the
    // file cannot be read.
    using StagedLoader = std::function<std::unique_ptr<StagedLoad>(const std::vector<unsigned char>& bytes,
                                                                   const std::string& file, std::string& error)>;
    static void RegisterStagedLoader(const std::string& extension, StagedLoader begin);

    // Assets drawn from their path alone, for paths that start with `prefix` (a picture described
    // in a few characters): the asset, or null with `error` set. Tried before any file.
    using PathMaker = std::function<std::shared_ptr<void>(const std::string& path, std::string& error)>;
    template <typename T>
    static void RegisterPathMaker(const std::string& prefix, PathMaker make)
    {
        RegisterPathMakerErased(prefix, typeid(T), std::move(make));
    }

private:
    struct Cached {
        std::shared_ptr<void> asset;
        std::type_index type;
    };
    struct TemplateEntry;
    struct Preparation {
        std::string path;
        std::type_index type;
        std::string file;                 // read, with its loader begun, in the first step
        std::unique_ptr<StagedLoad> load; // then a slice a step
        bool isTemplate = false;
        std::shared_ptr<nlohmann::json> document; // a template's file, read
    };
    Preparation* FindPreparation(const std::string& path);
    static void RegisterFileErased(const std::string& extension, std::type_index type, FileLoader load);
    static void RegisterPathMakerErased(const std::string& prefix, std::type_index type, PathMaker make);
    void DropTemplate(const std::string& path);
    GameObject* ReadTemplate(const std::string& path, const nlohmann::json& document, std::string& error);
    std::size_t UnloadUnusedOnce();

    Engine& engine;
    std::filesystem::path rootPath;
    std::map<std::string, Cached, std::less<>> cache;
    std::map<std::string, std::unique_ptr<TemplateEntry>, std::less<>> templates;
    std::vector<std::string> loading; // paths being read, to refuse a file that names itself
    std::vector<Preparation> preparations; // oldest first
};

std::string TypeNameOf(std::type_index type);

template <typename T>
std::shared_ptr<T> Resources::TryLoad(std::string_view path, std::string& error)
{
    return std::static_pointer_cast<T>(LoadErased(path, typeid(T), error));
}

void LogResourceError(const std::string& text);

template <typename T>
std::shared_ptr<T> Resources::Load(std::string_view path)
{
    std::string error;
    auto asset = TryLoad<T>(path, error);
    if (!asset)
        LogResourceError(error);
    return asset;
}

} // namespace crease
