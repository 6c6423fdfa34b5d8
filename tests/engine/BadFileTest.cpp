/*
 * Feeds broken scenes, templates and assets to the loader and checks that it refuses them with a
 * clear error and leaves the engine as it was. The fixture writes small JSON files to a temporary
 * folder and loads a good scene, which must still be there after a failed load. The tests then
 * write or build a bad document, read it, and compare the error text. Several also compare the
 * number of live objects with a count taken beforehand, which shows up objects left over from a
 * partial read. One test damages a good file at random, with a fixed seed so that its rounds can
 * be repeated.
 */
#include "EngineTestTypes.h"

#include "core/Log.h"
#include "engine/Resources.h"
#include "engine/SceneFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace crease {
namespace {

using namespace crease::test;
namespace fs = std::filesystem;

// Each broken file is written to a fresh folder and loaded as a scene over a good one: it must
// give exactly one error line, naming the file and the field, and change nothing.
class BadFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The files name their component and asset types, so these must be registered before the
        // first load.
        RegisterTestTypes();
        // The process id keeps test programs that run at the same time out of each other's folder.
        root = fs::temp_directory_path() / ("crease-bad-files-" + std::to_string(::getpid()));
        fs::create_directories(root / "scenes");
        Write("scenes/Good.json", R"({"objects": [{"name": "Keep", "components": [{"type": "Marker", "tag": "keep"}]}]})");
        // A good asset of the wrong type, for a field that wants a TestConfig; Broken.json below
        // has the right type but a text where a whole number belongs.
        Write("Other.json", R"({"type": "OtherConfig", "value": 1})");
        Write("Broken.json", R"({"type": "TestConfig", "level": "five", "lineTemplate": null})");
        // Ping and Pong name each other as templates, which makes a circle that the loader has to
        // detect instead of following it without end.
        Write("Ping.json", R"({"objects": [{"components": [{"type": "Marker", "tag": "ping", "partner": {"asset": "Pong"}}]}]})");
        Write("Pong.json", R"({"objects": [{"components": [{"type": "Marker", "tag": "pong", "partner": {"asset": "Ping"}}]}]})");
        engine.resources().SetRoot(root);
        // Later checks look for this scene and its object "Keep", so a test is pointless if the
        // scene does not load.
        ASSERT_TRUE(engine.LoadScene("Good"));
    }
    void TearDown() override { fs::remove_all(root); }
    // Replaces the file's contents. The temporary stream closes before the function returns, so a
    // load straight after sees the whole text. The folder has to exist already.
    void Write(const std::string& file, const std::string& text)
    {
        std::ofstream(root / file, std::ios::binary) << text;
    }
    fs::path root;
    Engine engine;
};

TEST_F(BadFileTest, EachFaultGivesOneErrorNamingFileAndFieldAndLoadsNothing)
{
    // The head and each step open two brackets, an object and a list. The head and 63 steps reach
    // 128 levels, and the next step's brace is the 129th bracket. With 13 and 14 characters that
    // is byte 13 + 63 * 14 + 1 = 896.
    const std::string deepHead = R"({"objects": [)", deepStep = R"({"children": [)";
    std::string deep = deepHead;
    for (int i = 0; i < 8000; ++i)
        deep += deepStep;
    deep += "{}";
    // The closing brackets match the opening ones, so depth is the only thing wrong with this
    // text.
    for (int i = 0; i < 8000; ++i)
        deep += "]}";
    deep += "]}";
    struct Case {
        std::string contents; // empty: no file at all
        std::string error;    // exact, or a prefix when it ends in "..."
    };
    // The two halves wrap the text of one component into a whole scene, so that a case spells out
    // only the part that is wrong. Its errors then start at objects[0].components[0].
    const std::string obj = R"({"objects": [{"name": "A", "components": [)";
    const std::string end = "]}]}";
    // Byte positions count from 1: the text that breaks off after 13 bytes fails at byte 14, and
    // 1e400 is reported at its last digit. That number is too big for a double and its error gives
    // a byte, while 1e39 fits a double but not a float, and its error names the field alone.
    const Case cases[] = {
        {"", "scenes/Bad.json: cannot be read (looked under " + fs::path(root).string() + ")"},
        {R"({"objects": [)", "scenes/Bad.json: is not well-formed JSON (at byte 14)"},
        {R"([1, 2])", R"(scenes/Bad.json: expected an object with a list "objects")"},
        {R"({"objects": [], "extra": 1})", "scenes/Bad.json: .extra: unknown key; the file has objects"},
        {R"({"objects": [{"name": "A", "childs": []}]})",
         "scenes/Bad.json: objects[0].childs: unknown key; an object has id, name, active, transform, components, children"},
        {R"({"objects": [{"name": 4}]})", "scenes/Bad.json: objects[0].name: expected a text"},
        {R"({"objects": [{"transform": {"position": [1, 2]}}]})",
         "scenes/Bad.json: objects[0].transform.position: expected a list of 3 numbers"},
        {R"({"objects": [{"id": 1}, {"id": 1}]})", "scenes/Bad.json: objects[1].id: the id 1 is used twice in the file"},
        {(obj + R"({"type": "Nope"})" + end),
         R"(scenes/Bad.json: objects[0].components[0].type: unknown component type "Nope"; known types: ...)"},
        {(obj + R"({"tag": "x"})" + end),
         R"(scenes/Bad.json: objects[0].components[0]: expected an object with a "type" naming the component type)"},
        {(obj + R"({"type": "Marker"})" + end),
         "scenes/Bad.json: objects[0].components[0] (Marker).tag: missing; every field of Marker must be given"},
        {(obj + R"({"type": "Marker", "tag": 5})" + end),
         "scenes/Bad.json: objects[0].components[0] (Marker).tag: expected a text"},
        {(obj + R"({"type": "Marker", "tag": "a", "colour": 1})" + end),
         "scenes/Bad.json: objects[0].components[0] (Marker).colour: unknown field; Marker has tag, partner, spot"},
        {(obj + R"({"type": "Marker", "tag": "a", "partner": 99})" + end),
         "scenes/Bad.json: objects[0].components[0] (Marker).partner: names id 99, but the file has no object or "
         "component with that id"},
        {(obj + R"({"type": "Marker", "tag": "a", "partner": "self"})" + end),
         R"(scenes/Bad.json: objects[0].components[0] (Marker).partner: expected an id, {"asset": "path of a template"} or null)"},
        {(obj + R"({"type": "Marker", "id": 7, "tag": "a", "spot": 7})" + end),
         "scenes/Bad.json: objects[0].components[0] (Marker).spot: names a Marker on 'A', expected a Transform"},
        {(obj + R"({"type": "Marker", "tag": "a", "spot": {"asset": "Gone"}})" + end),
         R"(scenes/Bad.json: objects[0].components[0] (Marker).spot: names the template "Gone", which cannot be loaded: Gone.json: cannot be read (looked under )" +
             root.string() + ")"},
        {R"({"objects": [{"name": "A"}, {"name": "B", "children": [{"components": [{"type": "Dressed"}, {"type": "Dressed", "ways": [{"name": "w", "colour": [1, 1, 1, 1], "lines": [0, "one"]}]}]}]}]})",
         "scenes/Bad.json: objects[1].children[0].components[1] (Dressed).ways[0].lines[1]: expected a whole number"},
        {(obj + R"({"type": "Marker", "tag": "a", "partner": {"asset": "Ping"}})" + end),
         R"(scenes/Bad.json: objects[0].components[0] (Marker).partner: names the template "Ping", which cannot be loaded: )"
         R"(Ping.json: objects[0].components[0] (Marker).partner: names the template "Pong", which cannot be loaded: )"
         R"(Pong.json: objects[0].components[0] (Marker).partner: names the template "Ping", which cannot be loaded: )"
         R"(Ping: names itself (Ping -> Pong -> Ping); a file cannot refer back to one that is being read)"},
        {(obj + R"({"type": "Dressed", "turn": [0, 0, 0, 0]})" + end),
         "scenes/Bad.json: objects[0].components[0] (Dressed).turn: is not a rotation (all four numbers are 0)"},
        {(obj + R"({"type": "Dressed", "config": "Other"})" + end),
         "scenes/Bad.json: objects[0].components[0] (Dressed).config: Other: is a OtherConfig, not a TestConfig"},
        {(obj + R"({"type": "Dressed", "config": "Broken"})" + end),
         "scenes/Bad.json: objects[0].components[0] (Dressed).config: Broken.json: .level: expected a whole number"},
        {(obj + R"({"type": "Dressed", "config": 3})" + end),
         "scenes/Bad.json: objects[0].components[0] (Dressed).config: expected the resources path of a TestConfig (a "
         "text), an inline asset or null"},
        // Files made to hurt: still one short line.
        // The 129th bracket is the 64th object's.
        {deep, "scenes/Bad.json: nests deeper than 128 levels (at byte " +
                   std::to_string(deepHead.size() + 63 * deepStep.size() + 1) + ")"},
        {R"({"objects": [{"transform": {"position": [0, 1e400, 0]}}]})",
         "scenes/Bad.json: objects[0].transform.position[1]: the number 1e400 is out of range (at byte 49)"},
        {R"({"objects": [{"id": -1e400}]})", "scenes/Bad.json: objects[0].id: the number -1e400 is out of range (at byte 26)"},
        {R"({"objects": [{"transform": {"position": [0, 1e39, 0]}}]})",
         "scenes/Bad.json: objects[0].transform.position[1]: the number is out of range"},
        {(obj + R"({"type": "Dressed", "turn": [0, 0, 1e39]})" + end),
         "scenes/Bad.json: objects[0].components[0] (Dressed).turn[2]: the number is out of range"},
        // A line break in a key or a type name cannot start a line of its own.
        {R"({"objects": [{"na\nme": 1}]})",
         "scenes/Bad.json: objects[0].\"na\\nme\": unknown key; an object has id, name, active, transform, components, children"},
        {(obj + R"({"type": "Nope\nerror: forged"})" + end),
         R"(scenes/Bad.json: objects[0].components[0].type: unknown component type "Nope\nerror: forged"; known types: ...)"},
        {(obj + R"({"type": ")" + std::string(100000, 'x') + R"("})" + end),
         "scenes/Bad.json: objects[0].components[0].type: unknown component type \"" + std::string(80, 'x') +
             "...\" (100000 bytes); known types: ..."},
    };
    // Includes the objects of the good scene, so after a failed load the count must be the same,
    // not zero.
    const std::size_t liveBefore = ObjectSlots::LiveCount();
    for (const Case& c : cases) {
        // Without this the case with no contents would find the file of an earlier round.
        fs::remove(root / "scenes/Bad.json");
        if (!c.contents.empty())
            Write("scenes/Bad.json", c.contents);
        // The journal is shared and may hold entries from earlier loads, so it is emptied for the
        // check that no hook ran.
        MarkerJournal().clear();
        // A new capture for each case, so that the single line counted below belongs to this load.
        LogCapture log;
        EXPECT_FALSE(engine.LoadScene("Bad")) << c.error;
        // Stops here if there is no line, because the first one is read next.
        ASSERT_EQ(log.Lines().size(), 1u) << c.error;
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
        const std::string& text = log.Lines()[0].text;
        if (c.error.ends_with("...")) {
            // Drops the three dots and compares only the start, for errors that end in the list of
            // known types, which grows with the registered types.
            const std::string prefix = c.error.substr(0, c.error.size() - 3);
            EXPECT_EQ(text.substr(0, prefix.size()), prefix);
        } else {
            EXPECT_EQ(text, c.error);
        }
        // Long input must not make a long line: the type name of 100000 characters is cut to its
        // first 80.
        EXPECT_LT(text.size(), 1000u);
        // A refused scene must not become the active one, not even an empty one under its name.
        EXPECT_EQ(engine.activeScene().name(), "Good");
        EXPECT_NE(engine.Find("Keep"), nullptr);
        EXPECT_EQ(ObjectSlots::LiveCount(), liveBefore) << "nothing half-way: " << c.error;
        EXPECT_TRUE(MarkerJournal().empty()) << "no hook ran for a part of a bad file: " << c.error;
        EXPECT_TRUE(engine.CheckInvariants().empty());
    }
}

// A document built in memory, never text, is bounded by the tree reader itself.
TEST_F(BadFileTest, ADeepTreeBuiltInMemoryIsRefusedAtItsDepth)
{
    nlohmann::json doc = {{"objects", nlohmann::json::array({nlohmann::json::object()})}};
    // Points at the innermost object. Each round gives it a list with one new child and steps into
    // that; the pointer stays good because later rounds change only what lies below it.
    nlohmann::json* at = &doc["objects"][0];
    for (int i = 0; i < 10000; ++i) {
        (*at)["children"] = nlohmann::json::array({nlohmann::json::object()});
        at = &(*at)["children"][0];
    }
    const std::size_t liveBefore = ObjectSlots::LiveCount();
    std::vector<GameObject*> roots;
    std::string error;
    // Hands the document straight to the reader, so the limit on the depth of text plays no part.
    EXPECT_FALSE(SceneReader(engine).Read(doc, "built.json", roots, &error));
    EXPECT_TRUE(roots.empty());
    EXPECT_TRUE(error.starts_with("built.json: objects[0].children[0].children[0]")) << error;
    EXPECT_TRUE(error.ends_with(".children[0]: nests deeper than 128 levels")) << error;
    // Within 128 levels the path has more than 60 steps of ".children[0]", 12 characters each,
    // which is over 700 in full. Staying below 300 means that its middle was left out, while the
    // checks above still see its start and its end.
    EXPECT_LT(error.size(), 300u);
    EXPECT_EQ(ObjectSlots::LiveCount(), liveBefore);
}

// Names in files stay inside the assets folder, even where the file they would reach exists.
TEST_F(BadFileTest, ResourceNamesThatLeaveTheAssetsFolderAreRefused)
{
    // This file exists and is a good asset, so names that lead to it by a roundabout way are
    // refused for their form and not because nothing was found.
    Write("Inside.json", R"({"type": "TestConfig", "level": 1, "lineTemplate": null})");
    const std::string obj = R"({"objects": [{"name": "A", "components": [{"type": "Dressed", "config": )";
    const std::string end = "}]}]}";
    const std::string field = "scenes/Bad.json: objects[0].components[0] (Dressed).config: ";
    struct Case {
        std::string name;
        std::string error;
    };
    const Case cases[] = {
        {"../outside/Evil", R"("../outside/Evil": a resources path cannot step out of the assets folder with "..")"},
        {"scenes/../Inside", R"("scenes/../Inside": a resources path cannot step out of the assets folder with "..")"},
        {root.string() + "/Inside", "\"" + root.string() + "/Inside\": a resources path is relative to the assets folder, not absolute"},
        {"C:Inside", R"("C:Inside": a resources path is relative to the assets folder, not absolute)"},
        {"scenes\\\\..\\\\Inside", R"("scenes\\..\\Inside": a resources path separates its folders with "/", not "\")"},
        {"./Inside", R"("./Inside": a resources path has no empty or "." folders)"},
        {"scenes//Inside", R"("scenes//Inside": a resources path has no empty or "." folders)"},
        {"Inside\\u0000", R"("Inside\x00": a resources path cannot hold control characters)"},
        {"", R"("": a resources path cannot be empty)"},
        {std::string(300, 'a'), "\"" + std::string(80, 'a') + "...\" (300 bytes): a resources path is at most 200 characters long"},
    };
    for (const Case& c : cases) {
        Write("scenes/Bad.json", obj + "\"" + c.name + "\"" + end);
        LogCapture log;
        EXPECT_FALSE(engine.LoadScene("Bad")) << c.name;
        // Comparing the whole list also proves that no second line was logged.
        EXPECT_EQ(log.Texts(), std::vector<std::string>{field + c.error});
    }
    // The same for a template reference and for the scene's own name.
    Write("scenes/Bad.json", R"({"objects": [{"components": [{"type": "Marker", "tag": "a", "partner": {"asset": "../Ping"}}]}]})");
    LogCapture log;
    EXPECT_FALSE(engine.LoadScene("Bad"));
    // The folder and the ending are added before the name is checked, which is why the error shows
    // "scenes/../scenes/Good.json". The path would lead to the real Good.json, and it is still
    // refused.
    EXPECT_FALSE(engine.LoadScene("../scenes/Good"));
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{
                               R"(scenes/Bad.json: objects[0].components[0] (Marker).partner: names the template "../Ping", )"
                               R"(which cannot be loaded: "../Ping": a resources path cannot step out of the assets folder with "..")",
                               R"("scenes/../scenes/Good.json": a resources path cannot step out of the assets folder with "..")"}));
    EXPECT_NE(engine.Find("Keep"), nullptr);
    // A good name still loads.
    EXPECT_NE(engine.resources().Load<TestConfig>("Inside"), nullptr);
}

TEST_F(BadFileTest, DamagedCopiesOfAGoodFileNeverCrashOrLeaveObjectsBehind)
{
    std::string good;
    {
        std::ifstream in(FixturesRoot() + "/scenes/Fields.json", std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_FALSE(good.empty());
    // The good file comes from the fixtures folder, so the names in it have to be looked up there
    // and not in the temporary folder.
    engine.resources().SetRoot(FixturesRoot());
    // Characters with a meaning in JSON, along with digits and a few letters, so that a
    // replacement often hits the structure or a number and not just text.
    const std::string alphabet = "{}[],:\"0179-.aenrtu ";
    // A fixed start gives the same damage in each run, so a failing round can be repeated.
    unsigned state = 2024;
    auto next = [&](std::size_t n) {
        // A linear congruential generator that relies on unsigned overflow wrapping round. The low
        // 8 bits are shifted out because they repeat after a short cycle. The limit n must not be
        // 0, since the result is a remainder.
        state = state * 1664525u + 1013904223u;
        return static_cast<std::size_t>(state >> 8) % n;
    };
    int loaded = 0, refused = 0;
    const std::size_t liveBefore = ObjectSlots::LiveCount();
    for (int round = 0; round < 400; ++round) {
        std::string text = good;
        // One to three edits a round: enough to break something, and few enough that some files
        // can still be read.
        for (int edits = 1 + static_cast<int>(next(3)); edits > 0; --edits) {
            // The position is drawn anew from the current size, because an earlier edit may have
            // shortened the text.
            const std::size_t at = next(text.size());
            if (next(2) == 0)
                text.erase(at, 1);
            else
                text[at] = alphabet[next(alphabet.size())];
        }
        // The last argument turns exceptions off, so text that is no longer JSON comes back as
        // discarded. Such rounds are skipped and counted in neither total, since the reader takes
        // parsed documents only.
        const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
        if (doc.is_discarded())
            continue;
        std::vector<GameObject*> roots;
        std::string error;
        if (SceneReader(engine).Read(doc, "damaged.json", roots, &error)) {
            ++loaded;
            EXPECT_TRUE(error.empty());
            // What was read belongs to no later check, and leaving it alive would spoil the object
            // count at the end.
            for (GameObject* r : roots)
                engine.DestroyImmediate(r);
        } else {
            ++refused;
            EXPECT_TRUE(roots.empty());
            // Even a fault found deep inside a document must begin with the name the caller gave.
            EXPECT_EQ(error.rfind("damaged.json: ", 0), 0u) << error;
        }
        // Stops at the first round that breaks the engine's state and prints the text that did it,
        // before later rounds can hide the cause.
        ASSERT_EQ(engine.CheckInvariants(), std::vector<std::string>{}) << text;
    }
    // Rounds that loaded may have left assets in the cache, and a template held there counts as a
    // live object.
    engine.resources().Clear(); // the Config asset and its template
    EXPECT_EQ(ObjectSlots::LiveCount(), liveBefore);
    // Both lower bounds guard the test itself: if nearly all rounds were skipped or ended the same
    // way, the checks above would pass without having tested much.
    EXPECT_GT(refused, 50);
    EXPECT_GT(loaded, 5) << "some damage leaves a readable file (a changed number or text)";
}

TEST_F(BadFileTest, AssetFilesCheckTheirTypeAndFields)
{
    struct Case {
        const char* file;
        const char* contents;
        const char* error;
    };
    // The faults come from different stages: the text itself, the type key, the kind of type
    // named, and a field left out. In "{oops" the first byte that cannot follow the brace is the
    // second.
    const Case cases[] = {
        {"A.json", R"({"level": 1})", R"(A.json: expected an object with a "type" naming its asset type)"},
        {"B.json", R"({"type": "Marker"})", R"(B.json: type: "Marker" is not an asset type)"},
        {"C.json", R"({"type": "TestConfig", "level": 1})", "C.json: .lineTemplate: missing; every field of TestConfig must be given"},
        {"D.json", "{oops", "D.json: is not well-formed JSON (at byte 2)"},
    };
    for (const Case& c : cases) {
        Write(c.file, c.contents);
        LogCapture log;
        // Load takes the resources path without its ending, so "A.json" is asked for as "A".
        const std::string path = fs::path(c.file).stem().string();
        EXPECT_EQ(engine.resources().Load<TestConfig>(path), nullptr);
        EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{c.error});
    }
    // Two roots are fine in a scene, but a template stands for a single object, so the same form
    // is refused when it is loaded as one.
    Write("Two.json", R"({"objects": [{"name": "a"}, {"name": "b"}]})");
    LogCapture log;
    EXPECT_EQ(engine.resources().LoadTemplate("Two"), nullptr);
    EXPECT_EQ(log.Texts(LogLevel::Error),
              std::vector<std::string>{"Two.json: objects: a template holds exactly one root object, this file has 2"});
}

} // namespace
} // namespace crease
