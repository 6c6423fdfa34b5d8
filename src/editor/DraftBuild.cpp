/*
 * Compiles a level draft in a throwaway engine, plays out its tap orders and reports the outcome
 * in the editor's words. BuildDraft first turns away unfinished drafts, then puts a Sandbox around
 * the process-wide services, compiles the source, solves the template and renders the folded
 * sheet. Error sentences from the compiler and solver pass through Explain, which picks out the
 * corners and line to point at and rewrites the text. Those sentences count lines from zero while
 * the editor counts from one, and the text helpers make that shift.
 */
#include "editor/DraftBuild.h"

#include "core/Log.h"
#include "engine/Engine.h"
#include "engine/FrameSystems.h"
#include "engine/Haptics.h"
#include "engine/KeyValueStore.h"
#include "engine/MemoryKeyValueStore.h"
#include "engine/Resources.h"
#include "engine/Texture2D.h"
#include "authoring/PicturePattern.h"
#include "authoring/Raster.h"
#include "authoring/TemplateBuilder.h"
#include "level/BaseLevel.h"
#include "level/GameTypes.h"
#include "level/MeshFolder2D.h"

#include <cctype>
#include <initializer_list>
#include <string>

namespace crease::editor {

namespace {

bool DigitAt(const std::string& s, std::size_t at) { return at < s.size() && std::isdigit(static_cast<unsigned char>(s[at])); }

// Moves `at` past the digits it reads. Without a digit there it returns 0 and leaves `at` alone,
// so callers test DigitAt first.
int NumberAt(const std::string& s, std::size_t& at)
{
    int n = 0;
    while (DigitAt(s, at))
        n = n * 10 + (s[at++] - '0');
    return n;
}

// The list of numbers at `at` ("0, 2 and 3", "2-3 and 5-6"), read up to its end; `separators`
// are what may stand between two of them.
std::vector<int> ListAt(const std::string& s, std::size_t& at, std::initializer_list<const char*> separators)
{
    std::vector<int> list;
    while (DigitAt(s, at)) {
        list.push_back(NumberAt(s, at));
        bool more = false;
        for (const char* sep : separators) {
            const std::size_t n = std::char_traits<char>::length(sep);
            // A separator is consumed only when a digit follows, so "2-3 and 5-6" gives 2, 3, 5,
            // 6, while in "3 and then" the list ends after 3 and `at` stays before " and ".
            if (s.compare(at, n, sep) == 0 && DigitAt(s, at + n)) {
                at += n;
                more = true;
                break;
            }
        }
        if (!more)
            break;
    }
    return list;
}

// The sentence with every list of line numbers after `key` counted from one.
std::string LinesFromOne(const std::string& s, const std::string& key)
{
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = s.find(key); at != std::string::npos; at = s.find(key, from)) {
        std::size_t end = at + key.size();
        // The key without a number after it is ordinary prose: copy it unchanged and search on
        // behind it.
        if (!DigitAt(s, end)) {
            out += s.substr(from, end - from);
            from = end;
            continue;
        }
        out += s.substr(from, end - from);
        std::size_t cursor = end;
        std::string list;
        while (cursor < s.size()) {
            if (DigitAt(s, cursor)) {
                list += std::to_string(NumberAt(s, cursor) + 1);
            } else if (s.compare(cursor, 2, ", ") == 0 && DigitAt(s, cursor + 2)) {
                list += ", ", cursor += 2;
            } else if (s.compare(cursor, 5, " and ") == 0 && DigitAt(s, cursor + 5)) {
                list += " and ", cursor += 5;
            } else
                break;
        }
        if (key == "once ")
            out += list.find_first_of(",a") != std::string::npos ? "lines " : "line ";
        out += list;
        from = cursor;
    }
    return out + s.substr(from);
}

// "foldLines[2].win" as the editor says it: "line 3's win list".
std::string FieldsInWords(const std::string& s)
{
    static const std::string FIELD = "foldLines[";
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = s.find(FIELD); at != std::string::npos; at = s.find(FIELD, from)) {
        std::size_t cursor = at + FIELD.size();
        if (!DigitAt(s, cursor)) {
            out += s.substr(from, cursor - from);
            from = cursor;
            continue;
        }
        const int line = NumberAt(s, cursor);
        if (cursor < s.size() && s[cursor] == ']')
            ++cursor;
        std::string words = "line " + std::to_string(line + 1);
        // A suffix not listed here stays in the text behind the line number. Both end points read
        // the same, as "'s end".
        for (const auto& [part, name] : {std::pair{".show", "'s wait list"}, std::pair{".win", "'s win list"},
                                          std::pair{".A", "'s end"}, std::pair{".B", "'s end"}})
            if (s.compare(cursor, std::char_traits<char>::length(part), part) == 0) {
                words += name;
                cursor += std::char_traits<char>::length(part);
                break;
            }
        out += s.substr(from, at - from) + words;
        from = cursor;
    }
    return out + s.substr(from);
}

std::string Replaced(std::string s, const std::string& what, const std::string& with)
{
    // The search resumes behind the inserted text, so a replacement that contains `what` is not
    // replaced again. `what` must not be empty.
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
        s.replace(at, what.size(), with);
    return s;
}

bool Starts(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

std::string Sentence(std::string text)
{
    if (!text.empty())
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    if (!text.empty() && text.back() != '.')
        text += '.';
    return text;
}

// What the level is checked with must not reach the player's game: its saved data, its log, the
// phone's vibrator, the engine the game runs in (the engine of the check has its own sound
// player and line pool: none).
class Sandbox {
public:
    Sandbox()
        : engine(Engine::Current()), sink(Log::SetSink([](LogLevel, LogId, std::string_view) {})),
          store(KeyValueStore::SetCurrent(std::make_shared<MemoryKeyValueStore>())),
          haptics(Haptics::SetCurrent(std::make_shared<Quiet>()))
    {
    }
    // Puts the services back on every way out of the scope. The engine is a plain pointer that is
    // not owned, so it has to outlive the sandbox.
    ~Sandbox()
    {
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
};

} // namespace

// The marks (corners, line, outline, picture, lists) are read from the raw sentence, and the
// wording then comes from the first branch that fits. The prefix tests look at the very start, so
// the sentence must arrive without its file name.
Problem Explain(const std::string& sentence)
{
    Problem p;
    const std::string& s = sentence;
    if (std::size_t at = s.find("points "); at != std::string::npos) {
        at += 7;
        p.corners = ListAt(s, at, {"-", " and "});
    }
    // The line stays zero-based as in the sentence, unlike the number shown in the text. Only the
    // first field named is marked.
    if (std::size_t at = s.find("foldLines["); at != std::string::npos && DigitAt(s, at + 10)) {
        at += 10;
        p.line = NumberAt(s, at);
    }
    p.outline = Starts(s, "outline");
    p.picture = Starts(s, "picture");
    p.lists = s.find("no order") != std::string::npos || s.find("in a circle") != std::string::npos;

    if (Starts(s, "outline repeats a point"))
        p.text = "The outline meets the same corner twice.";
    else if (Starts(s, "outline crosses itself"))
        p.text = "The outline crosses itself.";
    else if (Starts(s, "outline encloses no paper"))
        p.text = "The outline holds no paper.";
    else if (Starts(s, "outline is "))
        p.text = "The sheet is larger than the play area.";
    else if (Starts(s, "outline must be"))
        p.text = "Tap at least three corners.";
    else if (Starts(s, "foldLines must be"))
        p.text = "Add a fold line: tap two points.";
    else if (s.find("wait on each other in a circle") != std::string::npos)
        p.text = "No order can win: the lines wait for each other in a circle.";
    else if (Starts(s, "picture is ") && s.find(", the folded sheet wants ") != std::string::npos) {
        // The offsets are the lengths of the fixed words: 11 for "picture is ", 25 for ", the
        // folded sheet wants ". From "picture is 4:3, the folded sheet wants 1:1" the comma is at
        // 14, so characters 11 to 13 give "4:3", and the wanted shape runs from 39 to the next
        // space or the end.
        const std::size_t comma = s.find(", the folded sheet wants ");
        const std::size_t wantAt = comma + 25;
        const std::size_t wantEnd = s.find(' ', wantAt);
        p.text = "This picture is " + s.substr(11, comma - 11) + ", the folded sheet wants " +
                 s.substr(wantAt, wantEnd == std::string::npos ? std::string::npos : wantEnd - wantAt) +
                 ": pick a picture of that shape.";
    } else if (Starts(s, "no order of taps wins"))
        p.text = "No order of taps wins.";
    else {
        // The compiler's own sentence, with its field names and line numbers as the editor shows them.
        std::string t = s;
        for (const char* key : {"once ", "the order ", "the orders ", "names line ", "picks line "})
            t = LinesFromOne(t, key);
        t = FieldsInWords(t);
        t = Replaced(t, "(the side left of A to B)", "(left of its first tap to its second)");
        p.text = Sentence(t);
    }
    return p;
}

// The result's flags mark how far the draft got: ready once it has a closed outline and a line,
// built once it compiles, solvable once a win is found with no problem reported. The source text
// is filled in even for an unfinished draft.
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
    // Removes the leading "file: " so that Explain's prefix tests can match; an error without it
    // passes through whole.
    const auto report = [&](const std::string& error) {
        result.problems.push_back(Explain(error.rfind(prefix, 0) == 0 ? error.substr(prefix.size()) : error));
    };

    Sandbox sandbox;
    RegisterGameTypes();
    levels::RegisterPatternPictures();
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
    // If AddTemplate fails, the solver is skipped and `error` still holds the template's message.
    // `built` stays true here, because the source did compile.
    if (!original || !levels::SolveTemplate(scratch, original, file, result.counts, error, tapBudget, &folded)) {
        report(error);
        return result;
    }
    for (const std::string& e : levels::SolveErrors(result.counts, file))
        // A check cut short has not seen every moment of play: what no order did is not known.
        if (!result.counts.partial ||
            (e.find("can never be picked") == std::string::npos && e.find("no order of taps wins") == std::string::npos))
            report(e);
    // The filter above dropped the "no order wins" verdict for a check cut short, so this says
    // instead that the answer is unknown. It also keeps `solvable` false.
    if (result.counts.partial && result.counts.winning == 0) {
        Problem unknown;
        unknown.text = "The check stopped before it found a win: give the lines more to wait for.";
        unknown.lists = true;
        result.problems.push_back(unknown);
    }
    // A check cut short can still count as solvable, since one win is proof enough.
    result.solvable = result.counts.winning > 0 && result.problems.empty();
    // The picture is made even when problems were reported, as long as the solver handed back a
    // folded sheet.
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
