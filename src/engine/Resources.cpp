/*
 * Turns resources paths into cached assets and templates, held in two maps keyed by path. An asset
 * load takes over a pending preparation first, then tries the cache, the path makers, the .json
 * file and last the files with registered extensions. Each result is stored with its type, against
 * which later loads are checked. Preparations do the same work ahead of time, one slice per
 * StepPreparations call. Paths being read sit on a stack that stops files from referring to each
 * other in circles. Unloading repeats over templates and assets until a pass drops nothing.
 */
#include "engine/Resources.h"

#include "core/Format.h"
#include "core/Log.h"
#include "engine/Engine.h"
#include "engine/EngineInternals.h"
#include "engine/FileBytes.h"
#include "engine/JsonText.h"
#include "engine/SceneFile.h"
#include "engine/TypeRegistry.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <iterator>
#include <set>
#include <unordered_set>

namespace crease {

namespace {
// The type is kept beside the loader so that a request for another type is refused before any
// bytes are read or decoded.
struct FileLoaderEntry {
    std::type_index type;
    Resources::FileLoader load;
};
// A function-local static is built on first use, so registration works however early it is called.
// The loaders are shared by every Resources, not held per engine.
std::map<std::string, FileLoaderEntry>& FileLoaders()
{
    static std::map<std::string, FileLoaderEntry> loaders;
    return loaders;
}
std::map<std::string, Resources::StagedLoader>& StagedLoaders()
{
    static std::map<std::string, Resources::StagedLoader> loaders;
    return loaders;
}
struct PathMakerEntry {
    std::type_index type;
    Resources::PathMaker make;
};
std::map<std::string, PathMakerEntry>& PathMakers()
{
    static std::map<std::string, PathMakerEntry> makers;
    return makers;
}
} // namespace

// Holds the root through a Handle, so a root destroyed elsewhere reads as null here instead of
// leaving a dangling pointer.
struct Resources::TemplateEntry {
    Handle<GameObject> root;
};

// Lets the Load template in the header report an error without the header including the log.
void LogResourceError(const std::string& text) { Log::Error(text); }

namespace {
// Marks a path as being read for as long as it lives.
class LoadingMark {
public:
    // The destructor pops whatever is last, so marks must end in the reverse order of their
    // creation, as local variables do. Copying is deleted because a copy would pop a second time.
    LoadingMark(std::vector<std::string>& list, const std::string& path) : list(list) { list.push_back(path); }
    ~LoadingMark() { list.pop_back(); }
    LoadingMark(const LoadingMark&) = delete;
    LoadingMark& operator=(const LoadingMark&) = delete;

private:
    std::vector<std::string>& list;
};

// True, with the error set, when the path is already being read. With A, B and C on the stack and
// B asked for again, the chain starts at B and the message shows "B -> C -> B"; A is left out
// because it is not part of the circle.
bool Refuse(const std::vector<std::string>& loading, const std::string& path, std::string& error)
{
    if (std::find(loading.begin(), loading.end(), path) == loading.end())
        return false;
    std::string chain;
    for (auto it = std::find(loading.begin(), loading.end(), path); it != loading.end(); ++it)
        chain += *it + " -> ";
    error = path + ": names itself (" + chain + path + "); a file cannot refer back to one that is being read";
    return true;
}
} // namespace

Resources::Resources(Engine& e) : engine(e)
{
    const char* env = std::getenv("CREASE_ASSETS");
    // A variable that is set but empty counts as not set.
    rootPath = env && *env ? std::filesystem::path(env) : std::filesystem::path("assets");
}

// Clearing destroys template roots through the engine, so the engine must still be usable when
// this runs.
Resources::~Resources() { Clear(); }

void Resources::SetRoot(std::filesystem::path root)
{
    // Cached entries are keyed by path alone, so those read under the old root must go before the
    // same paths mean other files.
    Clear();
    rootPath = std::move(root);
}

void Resources::RegisterFileErased(const std::string& extension, std::type_index type, FileLoader load)
{
    // Registering an extension again replaces its loader, so repeated registration adds no
    // duplicates.
    FileLoaders().insert_or_assign(extension, FileLoaderEntry{type, std::move(load)});
}

void Resources::RegisterStagedLoader(const std::string& extension, StagedLoader begin)
{
    StagedLoaders().insert_or_assign(extension, std::move(begin));
}

// Queues the path only when the file a load would pick has the asked type and a staged loader.
// Everything else falls through to LoadErased and is read now; its message stays in the local
// string and is not logged.
void Resources::PrepareErased(std::string_view pathView, std::type_index type)
{
    const std::string path(pathView);
    if (cache.count(path) || templates.count(path))
        return;
    for (const Preparation& p : preparations)
        if (p.path == path)
            return;
    std::string error;
    std::filesystem::path resolved;
    // rfind with position 0 can match only at the start, so this tests for a prefix without
    // searching the rest of the path.
    const bool made = std::any_of(PathMakers().begin(), PathMakers().end(),
                                  [&](const auto& entry) { return path.rfind(entry.first, 0) == 0; });
    // Resolve comes before the first look at the disk. A .json file rules out staging because
    // LoadErased prefers it to any registered extension.
    if (!made && Resolve(rootPath, path, resolved, error) && !std::filesystem::exists(rootPath / (path + ".json"))) {
        // The file the loader would read, found the way LoadErased finds it.
        for (const auto& [extension, loader] : FileLoaders()) {
            const std::string file = path + extension;
            if (!std::filesystem::exists(rootPath / file))
                continue;
            // Stops at the first file that exists instead of trying the next extension, because
            // LoadErased would settle on this same file.
            if (loader.type != type || !StagedLoaders().count(extension))
                break;
            preparations.push_back({path, type, file, nullptr, false, nullptr});
            return;
        }
    }
    LoadErased(path, type, error);
}

void Resources::PrepareTemplate(std::string_view pathView)
{
    const std::string path(pathView);
    if (auto it = templates.find(path); (it != templates.end() && it->second->root.Get() != nullptr) || FindPreparation(path))
        return;
    // The type is only a filler here; templates are told apart by the isTemplate flag.
    preparations.push_back({path, typeid(void), path + ".json", nullptr, true, nullptr});
}

Resources::Preparation* Resources::FindPreparation(const std::string& path)
{
    for (Preparation& p : preparations)
        if (p.path == path)
            return &p;
    return nullptr;
}

// Works on the front entry only, so preparations finish in the order they were begun. A drawing
// takes one call to read its file and begin, then one per slice: with three slices that is four
// calls, the last of which also finishes and caches it. An entry that fails is removed, so it
// cannot hold up those behind it.
bool Resources::StepPreparations()
{
    if (preparations.empty())
        return false;
    Preparation& first = preparations.front();
    if (first.isTemplate) {
        std::string error;
        if (!first.document) {
            std::string text;
            auto doc = std::make_shared<json>();
            std::filesystem::path resolved;
            const bool read = Resolve(rootPath, first.path, resolved, error) && ReadFile(first.file, text, error);
            if (read && ParseJson(text, *doc, error)) {
                // The parsed document waits in the entry, and the objects are built when this
                // entry is stepped again.
                first.document = std::move(doc);
                return true;
            }
            // Messages from Resolve and ReadFile already name the file; a parse message gets the
            // name added here.
            if (read)
                error = first.file + ": " + error;
            preparations.erase(preparations.begin());
        } else {
            // Path and document are copied out first, because erasing the entry destroys what
            // `first` refers to.
            const std::string path = first.path;
            const std::shared_ptr<json> doc = first.document;
            preparations.erase(preparations.begin());
            LoadingMark mark(loading, path);
            if (ReadTemplate(path, *doc, error))
                return !preparations.empty();
        }
        // As LoadTemplate would have said it; a load later says it again, as it always has.
        Log::Error(error);
        return !preparations.empty();
    }
    if (!first.load) {
        std::string text, error;
        // The file name is the path plus its extension, so cutting off the path's length leaves
        // the extension: "Art/Star.svg" without "Art/Star" is ".svg". PrepareErased queued it only
        // after finding a staged loader for it, so at() finds one too.
        const std::string extension = first.file.substr(first.path.size());
        if (ReadFile(first.file, text, error))
            first.load = StagedLoaders().at(extension)(std::vector<unsigned char>(text.begin(), text.end()), first.file, error);
        if (!first.load)
            preparations.erase(preparations.begin());
        return !preparations.empty();
    }
    if (first.load->Step()) {
        std::string error;
        // A null result is dropped without a log line; nothing is cached, so the next load reads
        // the file afresh and reports the fault.
        std::shared_ptr<void> asset = first.load->Finish(error);
        if (asset)
            cache.emplace(first.path, Cached{std::move(asset), first.type});
        preparations.erase(preparations.begin());
    }
    return !preparations.empty();
}

void Resources::RegisterPathMakerErased(const std::string& prefix, std::type_index type, PathMaker make)
{
    PathMakers().insert_or_assign(prefix, PathMakerEntry{type, std::move(make)});
}

// Judges the text of the name alone and does not look at the disk, so success does not mean that
// the file exists. `file` is written only on success.
bool Resources::Resolve(const std::filesystem::path& root, std::string_view name, std::filesystem::path& file,
                        std::string& error)
{
    const auto refuse = [&](const std::string& why) {
        error = QuoteForLog(name) + ": " + why;
        return false;
    };
    if (name.empty())
        return refuse("a resources path cannot be empty");
    if (name.size() > MAX_NAME)
        return refuse("a resources path is at most " + std::to_string(MAX_NAME) + " characters long");
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return refuse("a resources path cannot hold control characters");
    if (name.find('\\') != std::string_view::npos)
        return refuse("a resources path separates its folders with \"/\", not \"\\\"");
    if (name.front() == '/' || name.find(':') != std::string_view::npos)
        return refuse("a resources path is relative to the assets folder, not absolute");
    // The bound is <= so that a trailing slash is caught: for "a/" the second round starts at 2,
    // the name's size, and finds an empty step. For "a/b" the rounds start at 0 and 2, and the
    // next start, 4, ends the loop.
    for (std::size_t start = 0; start <= name.size();) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string_view step = name.substr(start, end - start);
        if (step == "..")
            return refuse("a resources path cannot step out of the assets folder with \"..\"");
        if (step.empty() || step == ".")
            return refuse("a resources path has no empty or \".\" folders");
        start = end + 1;
    }
    file = root / std::filesystem::path(std::string(name));
    return true;
}

bool Resources::ReadFile(const std::string& relativePath, std::string& contents, std::string& error) const
{
    std::filesystem::path file;
    if (!Resolve(rootPath, relativePath, file, error))
        return false;
    // Taking an error code keeps is_directory from throwing when the path cannot be examined.
    std::error_code ec;
    // A folder may open as a file that reads nothing on some systems; it is no file to read.
    std::FILE* probe = std::filesystem::is_directory(file, ec) ? nullptr : std::fopen(file.string().c_str(), "rb");
    if (probe == nullptr) {
        error = relativePath + ": cannot be read (looked under " + rootPath.string() + ")";
        return false;
    }
    std::fclose(probe);
    if (!ReadFileBytes(file.string(), contents)) {
        error = relativePath + ": cannot be read";
        return false;
    }
    return true;
}

// The asked type must match exactly the one recorded for the asset, since TryLoad casts the
// untyped result without a further check. On failure the result is null and `error` holds the
// reason.
std::shared_ptr<void> Resources::LoadErased(std::string_view pathView, std::type_index type, std::string& error)
{
    const std::string path(pathView);
    for (auto it = preparations.begin(); it != preparations.end(); ++it)
        if (it->path == path && !it->isTemplate) {
            // Needed now: the rest of it is done in this frame. A fault is left to the
            // ordinary read below, which reports it as it always has.
            std::string why;
            // An entry whose file has not been read yet has no load; it is just removed and the
            // path is read in the ordinary way below.
            std::shared_ptr<void> asset = it->load ? it->load->Finish(why) : nullptr;
            const std::type_index prepared = it->type;
            preparations.erase(it);
            // Stored under the type it was prepared as, so the cache check below returns it or
            // reports a mismatch as for any other cached asset.
            if (asset)
                cache.emplace(path, Cached{std::move(asset), prepared});
            break;
        }
    if (auto it = cache.find(path); it != cache.end()) {
        if (it->second.type == type)
            return it->second.asset;
        error = path + ": is a " + TypeNameOf(it->second.type) + ", not a " + TypeNameOf(type);
        return nullptr;
    }
    if (templates.count(path)) {
        error = path + ": is a template, not a " + TypeNameOf(type);
        return nullptr;
    }

    // A made asset is drawn from its name and reads no file; any other name stays inside the
    // assets folder.
    const auto maker = std::find_if(PathMakers().begin(), PathMakers().end(),
                                    [&](const auto& entry) { return path.rfind(entry.first, 0) == 0; });
    std::filesystem::path resolved;
    if ((maker == PathMakers().end() && !Resolve(rootPath, path, resolved, error)) || Refuse(loading, path, error))
        return nullptr;
    // Must follow Refuse, which would otherwise find the path that was just added and refuse every
    // load.
    LoadingMark mark(loading, path);
    std::shared_ptr<void> asset;
    // type_index has no default constructor, so it starts as void; each branch that gets an asset
    // overwrites it.
    std::type_index found = typeid(void);
    const std::filesystem::path jsonFile = path + ".json";
    if (maker != PathMakers().end()) {
        if (maker->second.type != type) {
            error = path + ": is a " + TypeNameOf(maker->second.type) + ", not a " + TypeNameOf(type);
            return nullptr;
        }
        asset = maker->second.make(path, error);
        if (!asset)
            return nullptr;
        found = type;
    } else if (std::filesystem::exists(rootPath / jsonFile)) {
        std::string text;
        if (!ReadFile(jsonFile.string(), text, error))
            return nullptr;
        json doc;
        if (!ParseJson(text, doc, error)) {
            error = jsonFile.string() + ": " + error;
            return nullptr;
        }
        // Object trees are recognised by "objects" before "type" is looked at, so the message
        // points to the real mistake: a template asked for as an asset.
        if (doc.is_object() && doc.contains("objects")) {
            error = path + ": is a template, not a " + TypeNameOf(type);
            return nullptr;
        }
        if (!doc.is_object() || !doc.contains("type") || !doc["type"].is_string()) {
            error = jsonFile.string() + ": expected an object with a \"type\" naming its asset type";
            return nullptr;
        }
        const std::string typeName = doc["type"].get<std::string>();
        const TypeInfo* info = TypeRegistry::Find(typeName);
        if (!info || !info->readAsset) {
            error = jsonFile.string() + ": type: " + QuoteForLog(typeName) + " is not an asset type";
            return nullptr;
        }
        if (info->type != type) {
            error = path + ": is a " + typeName + ", not a " + TypeNameOf(type);
            return nullptr;
        }
        ReadContext ctx(jsonFile.string(), this);
        asset = info->readAsset(doc, ctx);
        if (!asset) {
            error = ctx.error();
            return nullptr;
        }
        found = info->type;
    } else {
        std::string looked = jsonFile.string();
        // The map is ordered by extension, so with both a .png and a .svg present the .png is
        // taken. The first file that exists decides: a wrong type or a failed decode ends the load
        // without trying further extensions.
        for (const auto& [extension, loader] : FileLoaders()) {
            const std::string file = path + extension;
            looked += ", " + file;
            if (!std::filesystem::exists(rootPath / file))
                continue;
            if (loader.type != type) {
                error = path + ": is a " + TypeNameOf(loader.type) + ", not a " + TypeNameOf(type);
                return nullptr;
            }
            std::string text;
            if (!ReadFile(file, text, error))
                return nullptr;
            const std::vector<unsigned char> bytes(text.begin(), text.end());
            asset = loader.load(bytes, file, error);
            if (!asset) {
                // A loader may return null without a message; callers still get one to log.
                if (error.empty())
                    error = file + ": cannot be decoded";
                return nullptr;
            }
            found = loader.type;
            break;
        }
        if (!asset) {
            error = path + ": no such asset (looked for " + looked + " under " + rootPath.string() + ")";
            return nullptr;
        }
    }
    // Reached only with a non-null asset, so failures are not remembered and a later load tries
    // again.
    cache.emplace(path, Cached{asset, found});
    return asset;
}

GameObject* Resources::LoadTemplate(std::string_view path)
{
    std::string error;
    GameObject* root = TryLoadTemplate(path, error);
    if (!root)
        Log::Error(error);
    return root;
}

GameObject* Resources::TryLoadTemplate(std::string_view pathView, std::string& error)
{
    const std::string path(pathView);
    if (auto it = templates.find(path); it != templates.end()) {
        if (GameObject* root = it->second->root.Get())
            return root;
        templates.erase(it); // someone destroyed the template's root; read it again
    }
    // A path names either an asset or a template; one already cached as an asset is refused before
    // anything is read.
    if (auto it = cache.find(path); it != cache.end()) {
        error = path + ": is a " + TypeNameOf(it->second.type) + ", not a template";
        return nullptr;
    }
    std::filesystem::path resolved;
    if (!Resolve(rootPath, path, resolved, error) || Refuse(loading, path, error))
        return nullptr;
    // Stays null when the preparation had not read its file yet, and the ordinary read below takes
    // over. Sharing ownership keeps the document alive after the entry is erased.
    std::shared_ptr<json> prepared;
    for (auto it = preparations.begin(); it != preparations.end(); ++it)
        if (it->path == path && it->isTemplate) {
            prepared = it->document; // needed now: its file, if read already, is not read again
            preparations.erase(it);
            break;
        }
    LoadingMark mark(loading, path);
    const std::string file = path + ".json";
    if (prepared)
        return ReadTemplate(path, *prepared, error);
    std::string text;
    if (!ReadFile(file, text, error))
        return nullptr;
    json doc;
    if (!ParseJson(text, doc, error)) {
        error = file + ": " + error;
        return nullptr;
    }
    return ReadTemplate(path, doc, error);
}

GameObject* Resources::AddTemplate(std::string_view pathView, const json& doc, std::string& error)
{
    const std::string path(pathView);
    // The old template goes first because the emplace in ReadTemplate does not replace an existing
    // entry. It is gone even if the new document is then refused.
    DropTemplate(path);
    return ReadTemplate(path, doc, error);
}

// Builds the objects through SceneReader and records the single root. The file name serves only
// for messages, so a document made at run time is reported like one read from disk.
GameObject* Resources::ReadTemplate(const std::string& path, const json& doc, std::string& error)
{
    const std::string file = path + ".json";
    if (doc.is_object() && doc.contains("type") && !doc.contains("objects")) {
        error = path + ": is an asset of type " + JsonForLog(doc["type"]) + ", not a template";
        return nullptr;
    }
    std::vector<GameObject*> roots;
    if (!SceneReader(engine).Read(doc, file, roots, &error))
        return nullptr;
    if (roots.size() != 1) {
        error = file + ": objects: a template holds exactly one root object, this file has " + std::to_string(roots.size());
        // The objects already exist in the engine at this point, so refusing the file means
        // destroying every root it made. An empty list gives the same error with nothing to
        // destroy.
        for (GameObject* r : roots)
            engine.DestroyImmediate(r);
        return nullptr;
    }
    auto entry = std::make_unique<TemplateEntry>();
    entry->root.Reset(roots[0]);
    templates.emplace(path, std::move(entry));
    return roots[0];
}

// Takes the entry out of the map before destroying the root, so nothing run by the destruction can
// still find the template by its path. A root that is already gone leaves only the entry to
// remove.
void Resources::DropTemplate(const std::string& path)
{
    auto it = templates.find(path);
    if (it == templates.end())
        return;
    GameObject* root = it->second->root.Get();
    templates.erase(it);
    if (root)
        engine.DestroyImmediate(root);
}

// Example: cached asset A, held by nothing else, refers to template T. The first pass keeps T
// because A is still cached, then drops A; the second drops T; the third drops nothing and ends
// the loop, giving 2. Each pass that goes on has removed an entry, so the loop ends.
std::size_t Resources::UnloadUnusedAssets()
{
    // A dropped asset may have been all that kept a template, and the other way round.
    std::size_t total = 0;
    for (std::size_t dropped = UnloadUnusedOnce(); dropped > 0; dropped = UnloadUnusedOnce())
        total += dropped;
    return total;
}

std::size_t Resources::UnloadUnusedOnce()
{
    // Everything that references hold, found by walking the declared fields.
    std::unordered_set<const GameObject*> referencedRoots;
    // Returns the object unchanged, so the remapping calls serve purely as a walk over the
    // references. Whatever is not a GameObject is taken to be a Component, so the walk must hand
    // over nothing else, and no null.
    const RemapFn note = [&](Object* o) -> Object* {
        const GameObject* g = dynamic_cast<GameObject*>(o);
        if (!g)
            g = static_cast<Component*>(o)->gameObject();
        // Noting the root of the tree lets a reference to a child or to one of its components keep
        // the whole template.
        referencedRoots.insert(g->transform()->root()->gameObject());
        return o;
    };
    auto scanObject = [&](GameObject* o) {
        for (Component* c : o->GetAllComponents())
            if (const TypeInfo* info = TypeRegistry::Find(typeid(*c)))
                info->fields.RemapAll(static_cast<Object*>(c), note);
    };
    for (GameObject* o : engine.AllObjects(true))
        scanObject(o);
    for (auto& [path, cached] : cache)
        if (const TypeInfo* info = TypeRegistry::Find(cached.type); info && info->remapAsset)
            info->remapAsset(cached.asset.get(), note);

    // Kept templates keep the templates they refer to.
    std::set<std::string> kept;
    // Repeats because the templates are visited in path order: if "b" is kept and refers to "a",
    // "a" was passed over before that was known and is only picked up in the next round. `kept`
    // ensures each tree is scanned once.
    for (bool grew = true; grew;) {
        grew = false;
        for (auto& [path, entry] : templates) {
            GameObject* root = entry->root.Get();
            if (!root || kept.count(path) || !referencedRoots.count(root))
                continue;
            kept.insert(path);
            grew = true;
            std::vector<GameObject*> tree;
            EngineInternals::CollectTree(engine, root, tree);
            for (GameObject* o : tree)
                scanObject(o);
        }
    }
    std::size_t dropped = 0;
    // Collected first because DropTemplate erases from the map, which would invalidate the
    // iterator of a loop over it.
    std::vector<std::string> unused;
    for (auto& [path, entry] : templates)
        if (!kept.count(path))
            unused.push_back(path);
    for (const std::string& path : unused) {
        DropTemplate(path);
        ++dropped;
    }
    // Assets may hold assets: repeat until nothing more comes free.
    for (bool freed = true; freed;) {
        freed = false;
        for (auto it = cache.begin(); it != cache.end();) {
            // A count of 1 means that the cache's own pointer is the last one. Erasing an asset
            // can lower the count of another one visited earlier in this sweep, hence the outer
            // loop.
            if (it->second.asset.use_count() == 1) {
                it = cache.erase(it);
                ++dropped;
                freed = true;
            } else {
                ++it;
            }
        }
    }
    return dropped;
}

void Resources::Clear()
{
    // The paths are copied because DropTemplate erases the entries that own the keys while it is
    // still using its argument.
    std::vector<std::string> paths;
    for (auto& [path, entry] : templates)
        paths.push_back(path);
    for (const std::string& path : paths)
        DropTemplate(path);
    cache.clear();
    // Unfinished preparations are thrown away, not completed.
    preparations.clear();
}

// Compares addresses over the whole cache, so the cost grows with its size. Null assets are never
// cached, so a null pointer gives an empty path.
std::string Resources::PathOf(const void* asset) const
{
    for (const auto& [path, cached] : cache)
        if (cached.asset.get() == asset)
            return path;
    return {};
}

// Only the root matches; a child inside a template's tree gives an empty path.
std::string Resources::TemplatePathOf(const GameObject* object) const
{
    for (const auto& [path, entry] : templates)
        if (entry->root.Get() == object)
            return path;
    return {};
}

} // namespace crease
