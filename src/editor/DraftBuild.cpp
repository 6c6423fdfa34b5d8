#include "editor/DraftBuild.h"

#include "core/Log.h"
#include "engine/Engine.h"
#include "engine/FrameSystems.h"
#include "engine/Haptics.h"
#include "engine/KeyValueStore.h"
#include "engine/MemoryKeyValueStore.h"
#include "engine/Resources.h"
#include "engine/Texture2D.h"
#include "authoring/Raster.h"
#include "authoring/TemplateBuilder.h"
#include "infra/SoundManager.h"
#include "level/FoldlineManager.h"
#include "level/BaseLevel.h"
#include "level/GameTypes.h"
#include "level/MeshFolder2D.h"

#include <regex>

namespace crease::editor {

namespace {

// Every number in a list such as "0, 2 and 3", one higher.
std::string CountedFromOne(const std::string& list)
{
    std::string out;
    std::size_t i = 0;
    while (i < list.size()) {
        if (std::isdigit(static_cast<unsigned char>(list[i]))) {
            std::size_t j = i;
            while (j < list.size() && std::isdigit(static_cast<unsigned char>(list[j])))
                ++j;
            out += std::to_string(std::stoi(list.substr(i, j - i)) + 1);
            i = j;
        } else
            out += list[i++];
    }
    return out;
}

// Replaces each match of `pattern` with `make(match)`.
template <typename Make>
std::string ReplaceEach(const std::string& text, const std::regex& pattern, Make make)
{
    std::string out;
    auto begin = std::sregex_iterator(text.begin(), text.end(), pattern);
    std::size_t last = 0;
    for (auto it = begin; it != std::sregex_iterator(); ++it) {
        out += text.substr(last, static_cast<std::size_t>(it->position()) - last);
        out += make(*it);
        last = static_cast<std::size_t>(it->position() + it->length());
    }
    return out + text.substr(last);
}

std::string Sentence(std::string text)
{
    if (!text.empty())
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    if (!text.empty() && text.back() != '.')
        text += '.';
    return text;
}

// What the level is checked with must not reach the player's game: its saved data, its log,
// its sounds, the phone's vibrator, the engine the game runs in.
class Sandbox {
public:
    Sandbox()
        : engine(Engine::Current()), sink(Log::SetSink([](LogLevel, std::string_view) {})),
          store(KeyValueStore::SetCurrent(std::make_shared<MemoryKeyValueStore>())),
          haptics(Haptics::SetCurrent(std::make_shared<Quiet>())), sound(SoundManager::instance),
          lines(FoldlineManager::instance)
    {
        SoundManager::instance = nullptr;
        FoldlineManager::instance = nullptr;
    }
    ~Sandbox()
    {
        SoundManager::instance = sound;
        FoldlineManager::instance = lines;
        Haptics::SetCurrent(haptics);
        KeyValueStore::SetCurrent(store);
        Log::SetSink(std::move(sink));
        if (engine)
            engine->MakeCurrent();
    }
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

private:
    struct Quiet : Haptics {
        void Init() override {}
        void Vibrate(int) override {}
    };
    Engine* engine;
    Log::Sink sink;
    std::shared_ptr<KeyValueStore> store;
    std::shared_ptr<Haptics> haptics;
    Handle<SoundManager> sound;
    Handle<FoldlineManager> lines;
};

} // namespace

Problem Explain(const std::string& sentence)
{
    Problem p;
    std::string s = sentence;
    std::smatch m;
    if (std::regex_search(s, m, std::regex(R"(points (\d+)-(\d+) and (\d+)-(\d+))")))
        for (int k = 1; k <= 4; ++k)
            p.corners.push_back(std::stoi(m[k]));
    else if (std::regex_search(s, m, std::regex(R"(points (\d+) and (\d+))")))
        p.corners = {std::stoi(m[1]), std::stoi(m[2])};
    if (std::regex_search(s, m, std::regex(R"(foldLines\[(\d+)\])")))
        p.line = std::stoi(m[1]);
    p.outline = s.rfind("outline", 0) == 0;
    p.picture = s.rfind("picture", 0) == 0;
    p.lists = s.find("no order") != std::string::npos || s.find("in a circle") != std::string::npos;

    if (s.rfind("outline repeats a point", 0) == 0)
        p.text = "The outline meets the same corner twice.";
    else if (s.rfind("outline crosses itself", 0) == 0)
        p.text = "The outline crosses itself.";
    else if (s.rfind("outline encloses no paper", 0) == 0)
        p.text = "The outline holds no paper.";
    else if (s.rfind("outline is ", 0) == 0)
        p.text = "The sheet is larger than the play area.";
    else if (s.rfind("outline must be", 0) == 0)
        p.text = "Tap at least three corners.";
    else if (s.rfind("foldLines must be", 0) == 0)
        p.text = "Add a fold line: tap two points.";
    else if (s.find("wait on each other in a circle") != std::string::npos)
        p.text = "No order can win: the lines wait for each other in a circle.";
    else if (std::regex_search(s, m, std::regex(R"(^picture is (\d+x\d+), the folded sheet wants (\d+x\d+))")))
        p.text = "This picture is " + m[1].str() + ", the folded sheet wants " + m[2].str() +
                 ": pick a picture of that shape.";
    else if (s.rfind("no order of taps wins", 0) == 0)
        p.text = "No order of taps wins.";
    else {
        // The compiler's own sentence, with its field names and line numbers as the editor shows them.
        s = ReplaceEach(s, std::regex(R"((once |the orders? |names line |picks line )([0-9]+(, [0-9]+)*( and [0-9]+(, [0-9]+)*)?))"),
                        [](const std::smatch& f) {
                            const std::string list = f[2];
                            const bool many = list.find_first_of(",a") != std::string::npos;
                            const std::string noun = f[1] == "once " ? (many ? "lines " : "line ") : "";
                            return f[1].str() + noun + CountedFromOne(list);
                        });
        s = ReplaceEach(s, std::regex(R"(foldLines\[(\d+)\](\.(A|B|show|win))?)"), [](const std::smatch& f) {
            const std::string line = "line " + std::to_string(std::stoi(f[1]) + 1);
            const std::string part = f[3];
            return part.empty() ? line
                   : part == "show" ? line + "'s wait list"
                   : part == "win"  ? line + "'s win list"
                                    : line + "'s end";
        });
        s = std::regex_replace(s, std::regex(R"(\(the side left of A to B\))"), "(left of its first tap to its second)");
        p.text = Sentence(s);
    }
    return p;
}

DraftResult BuildDraft(const std::filesystem::path& assetsRoot, const LevelDraft& draft, long long tapBudget,
                       const std::string& file)
{
    DraftResult result;
    result.source = draft.SourceText();
    if (!draft.closed) {
        Problem open;
        open.text = draft.outline.size() < 3 ? "Tap the sheet's corners on the grid."
                                             : "Tap the first corner again to close the sheet.";
        open.outline = true;
        result.problems.push_back(open);
        return result;
    }
    if (draft.lines.empty()) {
        Problem none;
        none.text = "Add a fold line: tap two points on the grid.";
        result.problems.push_back(none);
        return result;
    }
    result.ready = true;
    const std::string prefix = file + ": ";
    const auto report = [&](const std::string& error) {
        result.problems.push_back(Explain(error.rfind(prefix, 0) == 0 ? error.substr(prefix.size()) : error));
    };

    Sandbox sandbox;
    RegisterGameTypes();
    Engine scratch;
    scratch.MakeCurrent();
    FrameSystems::Of(scratch);
    scratch.resources().SetRoot(assetsRoot);
    scratch.NewScene("Editor build");
    std::string error;
    if (!levels::CompileSourceText(scratch, result.source, file, result.document, error)) {
        report(error);
        result.document = nullptr;
        return result;
    }
    result.built = true;
    GameObject* original = scratch.resources().AddTemplate("Levels/Editor", result.document, error);
    GameObject* folded = nullptr;
    if (!original || !levels::SolveTemplate(scratch, original, file, result.counts, error, tapBudget, &folded)) {
        report(error);
        return result;
    }
    for (const std::string& e : levels::SolveErrors(result.counts, file))
        // A check cut short has not seen every moment of play: what no order did is not known.
        if (!result.counts.partial ||
            (e.find("can never be picked") == std::string::npos && e.find("no order of taps wins") == std::string::npos))
            report(e);
    if (result.counts.partial && result.counts.winning == 0) {
        Problem unknown;
        unknown.text = "The check stopped before it found a win: give the lines more to wait for.";
        unknown.lists = true;
        result.problems.push_back(unknown);
    }
    result.solvable = result.counts.winning > 0 && result.problems.empty();
    if (folded) {
        // The paper alone: the silhouette the game lays under a sheet in play is no part of it.
        if (BaseLevel* level = folded->GetComponent<BaseLevel>(); level && level->_meshFolder)
            if (MeshFilter* image = level->_meshFolder->mainImageMesh.Get())
                image->gameObject()->SetActive(false);
        result.preview = levels::FramedPicture(*folded, PREVIEW_SIDE);
    }
    return result;
}

} // namespace crease::editor
