// Reads the input as a template file and, when it is read, plays it: the copy wakes, each level
// in it is made ready and every line is tapped. The first byte chooses the damage: even, the rest
// is the file's text (raw damage); odd, the rest edits one of the small level files of the tests
// (structured damage, which reaches the checks behind a well-formed file); a kept input that
// starts with a space is a readable file. Aborts when a refusal is not one short line naming the
// file, when a log line is long or has a line break in it, or when objects outlive the input.
// fuzz/scene.flags turns off libFuzzer's own leak check, which the engine's caches set off on
// every input and which would slow it tenfold; the count of live objects stands in for it.
#include "core/Log.h"
#include "engine/Engine.h"
#include "engine/FrameSystems.h"
#include "engine/Instantiate.h"
#include "engine/JsonText.h"
#include "engine/Resources.h"
#include "engine/Texture2D.h"
#include "engine/Transform.h"
#include "infra/DataManager.h"
#include "level/BaseLevel.h"
#include "level/FoldlineManager.h"
#include "level/LevelTypes.h"
#include "level/LineRenderComponent.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using nlohmann::json;

namespace {

constexpr const char* ROOT = CREASE_SOURCE_DIR "/tests/level/fixtures";
constexpr const char* BASES[] = {"Levels/TwoLines", "Levels/Gated", "Levels/SliceFirst"};

[[noreturn]] void Fault(const std::string& what)
{
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

struct Game {
    crease::Engine engine;
    std::vector<json> bases;
    std::vector<std::shared_ptr<void>> kept; // pictures stay decoded from one input to the next
    std::size_t liveObjects = 0;
    crease::GameObject* pool = nullptr;

    // Objects and components in the pool's tree: its renderers stay for later levels.
    std::size_t PoolSlots() const
    {
        std::size_t slots = 0;
        std::vector<crease::Transform*> stack = {pool->transform()};
        while (!stack.empty()) {
            crease::Transform* t = stack.back();
            stack.pop_back();
            slots += 1 + t->gameObject()->GetAllComponents().size();
            for (std::size_t i = 0; i < t->childCount(); ++i)
                stack.push_back(t->GetChild(i));
        }
        return slots;
    }

    Game()
    {
        crease::RegisterLevelTypes();
        engine.resources().SetRoot(ROOT);
        crease::DataManager::cachedInstance = nullptr;
        crease::FoldlineManager::instance = nullptr;
        pool = engine.CreateGameObject("FoldlineManager");
        pool->AddComponent<crease::FoldlineManager>();
        for (const char* base : BASES) {
            std::ifstream in(std::string(ROOT) + "/" + base + ".json", std::ios::binary);
            bases.push_back(json::parse(in));
        }
        kept.push_back(engine.resources().Load<crease::Texture2D>("Pictures/Piece"));
        crease::DataManager::Instance();
        engine.resources().UnloadUnusedAssets(); // as after every input
        liveObjects = crease::ObjectSlots::LiveCount() - PoolSlots();
    }
};

// Reads bytes of the input as the choices of the structured damage.
struct Choices {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    bool more() const { return at < size; }
    unsigned next() { return at < size ? data[at++] : 0u; }
    unsigned next(unsigned n) { return n == 0 ? 0 : next() % n; }
};

void Collect(json& node, std::vector<json*>& out)
{
    std::vector<json*> stack = {&node};
    while (!stack.empty()) {
        json* n = stack.back();
        stack.pop_back();
        out.push_back(n);
        if (n->is_structured())
            for (auto& child : *n)
                stack.push_back(&child);
    }
}

// A value that tests a reader's limits.
json Hostile(Choices& c, const std::vector<json*>& nodes)
{
    switch (c.next(14)) {
    case 0: return static_cast<int>(c.next(12)) - 2; // near the ends of small lists
    case 1: return 99;
    case 2: return 2147483647;
    case 3: return -2147483647 - 1;
    case 4: return 4294967296.0;
    case 5: return 1e39;
    case 6: return -0.0;
    case 7: return "../outside/Evil";
    case 8: return "";
    case 9: return nullptr;
    case 10: return json::array();
    case 11: return json::object();
    case 12: {
        json deep = json::array();
        for (unsigned i = 0, n = 20 + c.next() * 2; i < n; ++i)
            deep = json::array({deep});
        return deep;
    }
    default: return *nodes[c.next(static_cast<unsigned>(nodes.size()))]; // a copy of another part
    }
}

std::string Damage(const json& base, Choices& c)
{
    json doc = base;
    for (int edits = 1 + static_cast<int>(c.next(4)); edits > 0 && c.more(); --edits) {
        std::vector<json*> nodes;
        Collect(doc, nodes);
        json& target = *nodes[(c.next() << 8 | c.next()) % nodes.size()];
        switch (c.next(4)) {
        case 0: target = Hostile(c, nodes); break;
        case 1: // drop a part of a list or object
            if (!target.empty() && target.is_structured()) {
                auto it = target.begin();
                std::advance(it, c.next(static_cast<unsigned>(target.size())));
                if (target.is_array())
                    target.erase(static_cast<std::size_t>(it - target.begin()));
                else
                    target.erase(it.key());
            }
            break;
        case 2: // repeat an element of a list
            if (target.is_array() && !target.empty())
                target.push_back(target[c.next(static_cast<unsigned>(target.size()))]);
            break;
        default: // a number nudged
            if (target.is_number_integer())
                target = target.get<std::int64_t>() + static_cast<int>(c.next(5)) - 2;
            else if (target.is_number_float())
                target = target.get<double>() * (static_cast<int>(c.next(7)) - 3);
        }
    }
    return doc.dump();
}

void CheckLines(const crease::LogCapture& log)
{
    for (const crease::LogLine& line : log.Lines())
        if (line.text.size() > 2000 || line.text.find('\n') != std::string::npos)
            Fault("a log line of " + std::to_string(line.text.size()) + " bytes or with a line break: " +
                  line.text.substr(0, 300));
}

// Frames of a tenth of a second: a fold's turn ends in three, so an input stays cheap.
constexpr float FRAME = 0.1f;

void Play(Game& game, crease::GameObject* copy)
{
    crease::FrameSystems& frame = crease::FrameSystems::Of(game.engine);
    frame.RunFrame(FRAME);
    for (crease::BaseLevel* level : copy->GetComponentsInChildren<crease::BaseLevel>(true)) {
        if (level->IsDestroyed())
            continue;
        level->GenerateLevelInPlaying();
        const int lines = static_cast<int>(level->FoldLines().size());
        // Each line twice: a fold, then an unfold back to it.
        for (int i = 0; i < 2 * lines && i < 12; ++i) {
            if (level->IsDestroyed())
                break;
            level->DoActionForLineIndex(i % lines);
            for (int f = 0; f < 10 && !level->IsDestroyed() && level->isPlaying; ++f)
                frame.RunFrame(FRAME);
        }
    }
    frame.RunFrame(FRAME);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Game game;
    if (size == 0)
        return 0;
    std::string text;
    if (data[0] % 2 == 0) {
        text.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    } else {
        Choices choices{data + 1, size - 1};
        text = Damage(game.bases[(data[0] / 2) % game.bases.size()], choices);
    }

    crease::LogCapture log;
    json doc;
    std::string problem;
    if (!crease::ParseJson(text, doc, problem)) {
        if (problem.empty() || problem.size() > 400)
            Fault("a refusal of " + std::to_string(problem.size()) + " bytes: " + problem.substr(0, 300));
        return 0;
    }
    std::string error;
    crease::GameObject* original = game.engine.resources().AddTemplate("Levels/Fuzz", doc, error);
    if (!original) {
        if (error.rfind("Levels/Fuzz.json: ", 0) != 0 && error.rfind("Levels/Fuzz: ", 0) != 0)
            Fault("refused without naming the file: " + error.substr(0, 300));
        if (error.size() > 2000 || error.find('\n') != std::string::npos)
            Fault("a refusal of " + std::to_string(error.size()) + " bytes: " + error.substr(0, 300));
    } else if (crease::GameObject* copy = crease::Instantiate(original)) {
        Play(game, copy);
        // As the level controller does before it lets a level go.
        for (crease::LineRenderComponent* lines : copy->GetComponentsInChildren<crease::LineRenderComponent>(true))
            lines->ReturnLineToPool();
        game.engine.DestroyImmediate(copy);
    }
    game.engine.resources().UnloadUnusedAssets();
    CheckLines(log);
    if (const auto broken = game.engine.CheckInvariants(); !broken.empty())
        Fault("the object tree is broken: " + broken.front());
    if (const std::size_t live = crease::ObjectSlots::LiveCount() - game.PoolSlots(); live != game.liveObjects)
        Fault("objects outlived the input: " + std::to_string(live) + " live, " + std::to_string(game.liveObjects) +
              " before");
    return 0;
}
