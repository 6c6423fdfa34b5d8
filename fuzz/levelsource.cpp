// Reads the input as a level source, the text a designer writes or a shared link carries, and
// compiles it when it is sound: the winning order is found, the template built, and the template
// read back as the game reads it. Aborts when a refusal is not one short line naming the file,
// or when the compiler writes a template that the game refuses. fuzz/levelsource.flags keeps
// inputs under 4 KB, which a kept seed of deep nesting would otherwise raise to 200 KB.
#include "authoring/Folding.h"
#include "authoring/LevelSource.h"
#include "authoring/TemplateBuilder.h"
#include "core/Log.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/SceneFile.h"
#include "engine/Texture2D.h"
#include "level/LevelTypes.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The solver tries orders of the lines; more lines than this only make an input slow, and
// the time a large source takes is the tool's own concern.
constexpr std::size_t MAX_LINES = 6;
constexpr std::size_t MAX_POINTS = 24;
// Every source compiles against one picture, loaded once; its shape is not what is tested here.
constexpr const char* PICTURE = "Pictures/Level1";

[[noreturn]] void Fault(const std::string& what)
{
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

void CheckRefusal(const std::string& error)
{
    if (error.rfind("LevelSources/Fuzz.json: ", 0) != 0)
        Fault("refused without naming the file: " + error.substr(0, 300));
    if (error.size() > 1000 || error.find('\n') != std::string::npos)
        Fault("a refusal of " + std::to_string(error.size()) + " bytes or with a line break: " + error.substr(0, 300));
}

struct Tools {
    crease::Engine engine;
    std::shared_ptr<crease::Texture2D> picture;
    std::size_t liveObjects = 0;

    Tools()
    {
        crease::RegisterLevelTypes();
        engine.resources().SetRoot(CREASE_SOURCE_DIR "/assets");
        picture = engine.resources().Load<crease::Texture2D>(PICTURE);
        liveObjects = crease::ObjectSlots::LiveCount();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Tools tools;
    const std::string text(reinterpret_cast<const char*>(data), size);
    crease::levels::LevelSource source;
    std::string error;
    crease::LogCapture quiet;
    if (!crease::levels::ParseLevelSourceText(text, "LevelSources/Fuzz.json", source, error)) {
        CheckRefusal(error);
        return 0;
    }
    if (source.foldLines.size() > MAX_LINES || source.outline.size() > MAX_POINTS)
        return 0;
    crease::levels::FoldedSheet sheet;
    if (!crease::levels::FindWinningOrder(source, sheet, error)) {
        CheckRefusal("LevelSources/Fuzz.json: " + error);
        return 0;
    }
    source.picture = PICTURE;
    nlohmann::json document;
    if (!crease::levels::BuildTemplate(tools.engine, source, sheet, document, error)) {
        CheckRefusal(error);
        return 0;
    }
    std::vector<crease::GameObject*> roots;
    if (!crease::SceneReader(tools.engine).Read(document, "Levels/Fuzz.json", roots, &error))
        Fault("the game refuses what the compiler wrote: " + error.substr(0, 500));
    for (crease::GameObject* root : roots)
        tools.engine.DestroyImmediate(root);
    tools.engine.resources().UnloadUnusedAssets();
    if (crease::ObjectSlots::LiveCount() != tools.liveObjects)
        Fault("objects outlived the input");
    return 0;
}
