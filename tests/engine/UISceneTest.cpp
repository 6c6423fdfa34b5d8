/*
 * Drives a whole screen from scene JSON through the engine: loading and layout, taps that travel
 * from input to bound operations, presses by object name, writing back, and the messages for wrong
 * fields. The fixture registers component types and operations before a test reads a scene,
 * because the JSON refers to both by name. A test component keeps a journal of the calls it
 * receives, so one comparison checks which operations ran, in what order and with which argument.
 * After each test the engine's invariants must still hold.
 */
#include "UITestKit.h"

#include "EngineTestTypes.h"
#include "core/Log.h"
#include "engine/Button.h"
#include "engine/CanvasGroup.h"
#include "engine/Image.h"
#include "engine/PressRegistry.h"
#include "engine/RenderTypes.h"
#include "engine/Resources.h"
#include "engine/SceneFile.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "engine/UIAction.h"
#include "engine/UITypes.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace crease {
namespace {

using namespace crease::test;

// Stands in for the game's menu and level controller: the operations the screen binds by name.
class UITestMenu : public Component {
public:
    static void DescribeFields(FieldList&) {}
    void ResetLevel() { journal.push_back("ResetLevel"); }
    void Play(int index) { journal.push_back("Play " + std::to_string(index)); }
    // The cast cuts off the fraction, so 0.5 would also read "SetMusic 0"; the test checks the
    // slider's exact value separately.
    void SetMusic(float value) { journal.push_back("SetMusic " + std::to_string(static_cast<int>(value))); }
    void OnPointerDown(const PointerEventData& data) { journal.push_back("OnPointerDown: " + data.ToString()); }
    std::vector<std::string> journal;
};

class UISceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterRenderTypes();
        RegisterUITypes();
        TypeRegistry::RegisterComponent<UITestMenu>("UITestMenu");
        // The order of these four calls is the order in which the error message for an unknown
        // operation lists them. SetUp runs again for each test, and that message expects each name
        // once, so registering a name again must not add a second entry.
        UIOperations::Register("ResetLevel", &UITestMenu::ResetLevel);
        UIOperations::Register("Play", &UITestMenu::Play);
        UIOperations::Register("SetMusic", &UITestMenu::SetMusic);
        UIOperations::Register("OnPointerDown", &UITestMenu::OnPointerDown);
        engine.resources().SetRoot(FixturesRoot());
    }
    // Comparing with an empty list rather than testing for emptiness makes a failure print the
    // broken invariants.
    void TearDown() override { EXPECT_EQ(engine.CheckInvariants(), std::vector<std::string>{}); }

    // Press and release at one point with pointer 0. No engine frame is run here and the journal
    // is read straight afterwards, so the operations must have run by the time this returns.
    void Tap(glm::vec2 p)
    {
        Input& input = FrameSystems::Of(engine).input;
        input.PointerDown({0, p});
        input.PointerUp({0, p});
        input.EndFrame();
    }

    // GoogleTest builds a new fixture for each test, so objects from one scene never reach the
    // next test; the registrations in SetUp go through static calls instead.
    Engine engine;
};

TEST_F(UISceneTest, AScreenWrittenInJsonLaysOutAndAnswersTapsAndPresses)
{
    // Fatal on failure, as everything below dereferences objects found in the scene.
    ASSERT_TRUE(engine.LoadScene("UIScreen"));
    UITestMenu* menu = engine.FindObjectOfType<UITestMenu>();
    ASSERT_NE(menu, nullptr);

    GameObject* level = engine.Find("Level");
    ExpectRect(ScreenRectOf(*level), {{340, 1740}, {740, 1820}}, "level text");
    const Text* text = level->GetComponent<Text>();
    EXPECT_EQ(text->alignment, TextAnchor::UpperCenter);
    EXPECT_EQ(text->fontSize, 64);
    nlohmann::json report;
    text->ReportState(report);
    EXPECT_EQ(report, (nlohmann::json{{"text", "LEVEL 1"}, {"visible", true}}));

    Image* star = engine.Find("Restart")->GetComponent<Image>();
    ASSERT_TRUE(star->sprite);
    EXPECT_EQ(star->sprite.size(), glm::vec2(8, 4));

    Tap({80, 1840});
    Tap({540, 700});
    // The whole journal is compared, so an extra, missing or reordered call fails too. The 3 is
    // the argument stored in the scene, while the pointer event carries the position of the second
    // tap.
    EXPECT_EQ(menu->journal, (std::vector<std::string>{"ResetLevel", "Play 3", "OnPointerDown: PointerEventData(pointer 0 at 540.0, 700.0)"}));

    // The switch was authored on, with its fill at half: enabling it set the fill to the value.
    Slider* music = engine.Find("Music")->GetComponent<Slider>();
    RectTransform* fill = engine.Find("Fill")->GetComponent<RectTransform>();
    EXPECT_EQ(fill->anchorMax.x, 1.0f);
    // Emptied so that the comparison below sees only what the press causes.
    menu->journal.clear();
    // A press by name flips the switch from 1 to 0; the fill's right anchor must follow, and the
    // bound operation must run once with the new value.
    EXPECT_TRUE(PressRegistry::Press(engine, "Music"));
    EXPECT_EQ(music->value(), 0.0f);
    EXPECT_EQ(fill->anchorMax.x, 0.0f);
    EXPECT_EQ(menu->journal, (std::vector<std::string>{"SetMusic 0"}));

    // The closed panel: its group faded out, its picture a grey part of the star, half filled upwards.
    GameObject* panel = engine.Find("Panel");
    EXPECT_EQ(panel, nullptr); // Find sees active objects only
    // Passing true brings in the inactive objects, which is how the closed panel is reached.
    for (GameObject* o : engine.AllObjects(true))
        if (o->name == "Panel") panel = o;
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->GetComponent<CanvasGroup>()->IsVisible());
    const Image* backdrop = panel->GetComponent<Image>();
    EXPECT_TRUE(backdrop->grayscale);
    EXPECT_EQ(backdrop->fillOrigin, FillOrigin::Bottom);
    // A 4 x 4 part of the 8 x 4 picture: 4 / 8 = 0.5 across and 4 / 4 = 1 upwards.
    EXPECT_EQ(backdrop->sprite.uvRect(), glm::vec4(0, 0, 0.5f, 1));

    std::string why;
    EXPECT_FALSE(PressRegistry::Press(engine, "Level", &why));
    EXPECT_EQ(why, "\"Level\" has no button or slider to press");
    // The string still holds the message about "Level", so the empty text shows that a press on an
    // unknown name clears it.
    EXPECT_FALSE(PressRegistry::Press(engine, "Nobody", &why));
    EXPECT_EQ(why, "");
}

// The two written documents are compared with each other, not with the scene file on disk, so
// defaults or layout in that file play no part.
TEST_F(UISceneTest, WritingAScreenAndReadingItBackGivesTheSameFile)
{
    ASSERT_TRUE(engine.LoadScene("UIScreen"));
    SceneWriter writer(engine);
    nlohmann::json first;
    ASSERT_TRUE(writer.Write(engine.activeScene().rootObjects(), first));

    // A second engine holds nothing from the first, so references in the document must be resolved
    // from the document itself. It needs its own resource root to find the sprites.
    Engine other;
    other.resources().SetRoot(FixturesRoot());
    std::vector<GameObject*> roots;
    std::string error;
    ASSERT_TRUE(SceneReader(other).Read(first, "written", roots, &error)) << error;
    nlohmann::json second;
    ASSERT_TRUE(SceneWriter(other).Write(roots, second));
    EXPECT_EQ(first, second);

    // Operations are written as their component and name, sprites by path.
    const std::string text = first.dump();
    // dump() without an indent puts no spaces after colons or commas, so the searched texts have
    // none either.
    EXPECT_NE(text.find("\"method\":\"ResetLevel\""), std::string::npos);
    EXPECT_NE(text.find("\"argument\":3"), std::string::npos);
    EXPECT_NE(text.find("\"sprite\":\"Icons/Star\""), std::string::npos);
    EXPECT_NE(text.find("\"rect\":[0.0,0.0,4.0,4.0]"), std::string::npos);
    for (GameObject* root : roots) DestroyImmediate(root);

    // An operation whose component is gone cannot be written: the file could not be read back.
    DestroyImmediate(engine.Find("Menu"));
    // Starts after the menu is destroyed, so only messages from the write below are compared.
    LogCapture log;
    nlohmann::json third;
    EXPECT_FALSE(writer.Write(engine.activeScene().rootObjects(), third));
    // The buttons' operations had the same target, yet a single error is expected: one lost target
    // ends the write, and the message gives its path through the document.
    EXPECT_EQ(log.Texts(LogLevel::Error),
              (std::vector<std::string>{"objects[0].children[0].components[1] (PlayArea).onPointerDown[0]: the operation "
                                        "\"OnPointerDown\" has lost its target (destroyed)"}));
}

TEST_F(UISceneTest, AuthoringMistakesNameTheFieldAndWhatWouldBeRight)
{
    // Each case holds one faulty component and the part of the message that must appear. In the
    // rectangle case, x 4 plus width 8 ends at 12, past the picture's width of 8.
    struct Case {
        const char* component;
        const char* message;
    } cases[] = {
        {R"({"type": "Button", "onClick": [{"target": 2, "method": "Reset"}]})",
         "onClick[0].method: UITestMenu has no operation \"Reset\" (it has: ResetLevel, Play, SetMusic, OnPointerDown)"},
        {R"({"type": "Button", "onClick": [{"target": 3, "method": "ResetLevel"}]})",
         "onClick[0].method: no component of \"Button\" has an operation \"ResetLevel\" (there: none)"},
        {R"({"type": "Button", "onClick": [{"target": 2}]})",
         "onClick[0]: expected {\"target\": id, \"method\": name} with an optional \"argument\""},
        {R"({"type": "Text", "alignment": "Centre"})",
         "alignment: expected one of UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight"},
        {R"({"type": "Image", "sprite": {"texture": "Icons/Star", "rect": [4, 0, 8, 4]}})",
         "sprite.rect: the rectangle reaches outside the 8 x 4 picture"},
        {R"({"type": "Image", "sprite": {"texture": "Icons/Star", "size": 4}})",
         "sprite: unknown key \"size\" (a sprite has texture and rect)"},
        {R"({"type": "Image", "fillOrigin": 2})", "fillOrigin: expected one of Left, Right, Bottom, Top"},
    };
    for (const Case& c : cases) {
        // Id 2 belongs to a component and id 3 to a whole object. A target of 2 is therefore
        // answered with the operations of that component, a target of 3 with a search through the
        // object's components.
        nlohmann::json doc = nlohmann::json::parse(R"({"objects": [
            {"name": "Menu", "components": [{"type": "UITestMenu", "id": 2}]},
            {"id": 3, "name": "Button", "components": [{"type": "RectTransform"}]}]})");
        doc["objects"][1]["components"].push_back(nlohmann::json::parse(c.component));
        std::vector<GameObject*> roots;
        std::string error;
        EXPECT_FALSE(SceneReader(engine).Read(doc, "scenes/Bad.json", roots, &error)) << c.component;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // A failed read must hand back no roots. The reads share the fixture's engine, so TearDown
        // also checks what the failures left behind in it.
        EXPECT_TRUE(roots.empty());
    }
}

} // namespace
} // namespace crease
