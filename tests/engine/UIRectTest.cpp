/*
 * Checks how canvases, anchors, pivots and transforms resolve to rectangles on screens of
 * different shapes, and in what order graphics are drawn. Most tests build a small tree, change a
 * screen size, scale or sprite, and read the result at once, without running a frame, so the
 * values must be computed from the current state. Expected rectangles are in screen units with y
 * pointing up; on the reference screen these equal canvas units.
 */
#include "UITestKit.h"

#include "engine/CanvasGroup.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "engine/UIHitTest.h"

#include <gtest/gtest.h>

namespace crease {
namespace {

using namespace crease::test;

// Screens: the reference portrait, a taller phone (9 : 19.5) and a landscape tablet, where the
// canvas keeps the whole 1080 x 1920 and grows in the other direction.
const glm::vec2 REFERENCE{1080, 1920};
const glm::vec2 TALL{1080, 2340};
const glm::vec2 WIDE{1440, 1080};

// The scale is the smaller of width / 1080 and height / 1920. For 1440 x 1080 these are 1.333 and
// 0.5625, so 0.5625 wins and the canvas measures 1440 / 0.5625 = 2560 by 1080 / 0.5625 = 1920.
// Taking the larger one would push part of the reference rectangle off the screen.
TEST(UICanvasTest, FitsTheWholeReferenceRectangleOnEveryScreen)
{
    struct Case {
        glm::vec2 screen;
        float scale;
        glm::vec2 canvasSize;
    } cases[] = {
        {REFERENCE, 1.0f, {1080, 1920}},
        {{2160, 3840}, 2.0f, {1080, 1920}},
        {TALL, 1.0f, {1080, 2340}},
        {WIDE, 0.5625f, {2560, 1920}},
        {{540, 1920}, 0.5f, {1080, 3840}},
    };
    Engine engine;
    Canvas* canvas = MakeCanvas(engine)->GetComponent<Canvas>();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << " x " << c.screen.y);
        EXPECT_FLOAT_EQ(canvas->ScaleFactor(c.screen), c.scale);
        EXPECT_FLOAT_EQ(canvas->SizeFor(c.screen).x, c.canvasSize.x);
        EXPECT_FLOAT_EQ(canvas->SizeFor(c.screen).y, c.canvasSize.y);
        // The reference rectangle, centred, lies inside the screen.
        EXPECT_LE(REFERENCE.x * c.scale, c.screen.x + 1e-3f);
        EXPECT_LE(REFERENCE.y * c.scale, c.screen.y + 1e-3f);
    }
}

// On a stretched axis the size is added to the span between the anchors, so -40 on 1080 leaves
// 1040, a margin of 20 on each side. In the last row the pivot sits at (980, 960) on the reference
// screen; with pivot x 0.25 and width 40 the rectangle runs from 970 to 1010, and with pivot y
// 0.75 and height 80 from 900 to 980. On the wide screen the canvas is 2560 across, so the left
// edge is 2450 * 0.5625 = 1378.125.
TEST(UIRectTest, AnchorsAndPivotsResolveOnTwoAspectsAndAWideScreen)
{
    struct Case {
        const char* name;
        Layout layout;
        UIRect onReference, onTall, onWide;
    } cases[] = {
        {"centred 200 x 100", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}},
         {{440, 910}, {640, 1010}}, {{440, 1120}, {640, 1220}}, {{663.75f, 511.875f}, {776.25f, 568.125f}}},
        {"stretched with a 20 margin", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}},
         {{20, 20}, {1060, 1900}}, {{20, 20}, {1060, 2320}}, {{11.25f, 11.25f}, {1428.75f, 1068.75f}}},
        {"top-left corner, pivot top-left", {{0, 1}, {0, 1}, {0, 1}, {30, -40}, {300, 120}},
         {{30, 1760}, {330, 1880}}, {{30, 2180}, {330, 2300}}, {{16.875f, 990}, {185.625f, 1057.5f}}},
        {"bottom bar stretched across, pivot bottom", {{0, 0}, {1, 0}, {0.5f, 0}, {0, 50}, {-100, 80}},
         {{50, 50}, {1030, 130}}, {{50, 50}, {1030, 130}}, {{28.125f, 28.125f}, {1411.875f, 73.125f}}},
        {"right edge, pivot off centre", {{1, 0.5f}, {1, 0.5f}, {0.25f, 0.75f}, {-100, 0}, {40, 80}},
         {{970, 900}, {1010, 980}}, {{970, 1110}, {1010, 1190}}, {{1378.125f, 506.25f}, {1400.625f, 551.25f}}},
    };
    for (const Case& c : cases) {
        Engine engine;
        GameObject* element = MakeElement(engine, MakeCanvas(engine), c.name, c.layout);
        const RectTransform* rect = element->GetComponent<RectTransform>();
        // The same element is read under three screen sizes with no update between, so a rectangle
        // kept from an earlier size would fail here.
        FrameSystems::Of(engine).screenSize = REFERENCE;
        ExpectRect(rect->ScreenRect(), c.onReference, std::string(c.name) + " on the reference screen");
        FrameSystems::Of(engine).screenSize = TALL;
        ExpectRect(rect->ScreenRect(), c.onTall, std::string(c.name) + " on the tall screen");
        FrameSystems::Of(engine).screenSize = WIDE;
        ExpectRect(rect->ScreenRect(), c.onWide, std::string(c.name) + " on the wide screen");
    }
}

// A panel scaled to half about its pivot and moved by its Transform, as the panels' scale and
// move tweens do: its children scale and move with it; an object without a RectTransform in
// between is passed over.
TEST(UIRectTest, ChildrenFollowTheTransformScaleAndOffsetOfTheirParent)
{
    Engine engine;
    GameObject* canvas = MakeCanvas(engine);
    GameObject* panel = MakeElement(engine, canvas, "Panel", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 400}});
    GameObject* plain = engine.CreateGameObject("Holder", panel->transform());
    plain->transform()->SetLocalScale({3, 3, 3}); // no RectTransform: no part in the layout
    GameObject* close = MakeElement(engine, plain, "Close", {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 100}});

    // The panel spans (240, 760) to (840, 1160). The button's upper-right corner is 10 in from the
    // panel's, at (830, 1150), and the holder's scale of 3 must not show.
    ExpectRect(close->GetComponent<RectTransform>()->ScreenRect(), {{730, 1050}, {830, 1150}}, "at full size");
    panel->transform()->SetLocalScale({0.5f, 0.5f, 1});
    ExpectRect(panel->GetComponent<RectTransform>()->ScreenRect(), {{390, 860}, {690, 1060}}, "panel at half size");
    // Distances from the panel's pivot (540, 960) are halved: the left edge was 190 to the right
    // of it and is now 95, at 635, and the bottom edge was 90 above and is now 45, at 1005.
    ExpectRect(close->GetComponent<RectTransform>()->ScreenRect(), {{635, 1005}, {685, 1055}}, "close at half size");
    panel->transform()->SetLocalPosition({0, 200, 0});
    ExpectRect(close->GetComponent<RectTransform>()->ScreenRect(), {{635, 1205}, {685, 1255}}, "moved up by 200");

    GameObject* loose = engine.CreateGameObject("Loose");
    // This object is under no canvas, so there is no screen rectangle to give, and the result is
    // empty rather than a zero rectangle.
    EXPECT_FALSE(loose->AddComponent<RectTransform>()->ScreenRect().has_value());
}

TEST(UIRectTest, NativeSizeAndFillFollowTheSprite)
{
    Engine engine;
    GameObject* icon = MakeElement(engine, MakeCanvas(engine), "Icon", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    Image* image = icon->AddComponent<Image>();
    image->SetNativeSize(); // no sprite yet: nothing changes
    EXPECT_EQ(icon->GetComponent<RectTransform>()->anchorMax, glm::vec2(1, 1));

    image->sprite.texture = std::make_shared<Texture2D>(64, 32);
    // A part of the texture 48 wide and 32 high, starting 16 from the left. The native size comes
    // from this part, not from the whole 64 x 32.
    image->sprite.rect = {16, 0, 48, 32};
    image->SetNativeSize();
    // The anchors were stretched and now meet at the lower-left corner, so the 48 x 32 rectangle
    // is centred on (0, 0) and reaches half its size to each side.
    ExpectRect(icon->GetComponent<RectTransform>()->ScreenRect(), {{0 - 24, -16}, {24, 16}}, "native size at the anchor");

    // A bar's fill: a quarter from the left, with the texture coordinates of that quarter.
    image->filled = true;
    image->fillAmount = 0.25f;
    const UIRect part = image->DrawnPart({{0, 0}, {400, 20}});
    EXPECT_EQ(part, (UIRect{{0, 0}, {100, 20}}));
    const glm::vec4 uv = image->DrawnUV();
    EXPECT_FLOAT_EQ(uv.x, 0.25f);
    // The sprite starts at 16 / 64 = 0.25 and is 48 / 64 = 0.75 of the texture wide. A quarter of
    // that width ends at 0.25 + 0.1875 = 0.4375, so the fill crops the picture instead of
    // squeezing it.
    EXPECT_FLOAT_EQ(uv.z, 0.25f + 0.75f * 0.25f);
    image->fillOrigin = FillOrigin::Top;
    // From the top, a quarter of the height 20 is 5, which leaves the strip from y 15 to 20 at
    // full width.
    EXPECT_EQ(image->DrawnPart({{0, 0}, {400, 20}}), (UIRect{{0, 15}, {400, 20}}));
}

// Lists the names from the back to the front, since what is drawn later lies on top.
std::vector<std::string> DrawnNames(Engine& engine)
{
    std::vector<std::string> names;
    for (const UIDrawItem& item : CollectDrawList(engine)) names.push_back(item.graphic->gameObject()->name);
    return names;
}

TEST(UIDrawOrderTest, CanvasesBySortingOrderThenParentsBeforeChildrenInOrder)
{
    Engine engine;
    // The front canvas is created first on purpose: its sorting order, not its age, must put its
    // popup last.
    GameObject* front = MakeCanvas(engine, "Front", 1);
    GameObject* back = MakeCanvas(engine, "Back", 0);
    MakeElement(engine, front, "Popup", Stretch())->AddComponent<Image>();
    GameObject* panel = MakeElement(engine, back, "Panel", Stretch());
    panel->AddComponent<Image>();
    MakeElement(engine, panel, "Title", Stretch())->AddComponent<Text>();
    GameObject* hidden = MakeElement(engine, panel, "Hidden", Stretch());
    hidden->AddComponent<Image>();
    MakeElement(engine, back, "Background", Stretch())->AddComponent<Image>();

    hidden->SetActive(false);
    EXPECT_EQ(DrawnNames(engine), (std::vector<std::string>{"Panel", "Title", "Background", "Popup"}));

    // A faded-out group hides its whole subtree; a half-faded one halves the drawn alpha.
    hidden->SetActive(true);
    CanvasGroup* group = panel->AddComponent<CanvasGroup>();
    group->SetAlpha(0.0f);
    EXPECT_EQ(DrawnNames(engine), (std::vector<std::string>{"Background", "Popup"}));
    group->SetAlpha(0.5f);
    const std::vector<UIDrawItem> items = CollectDrawList(engine);
    // The order is now Panel, Title, Hidden, Background, Popup. Index 1 is the title, halved by
    // the group on its parent; index 3 is the background, outside the group and so at full alpha.
    ASSERT_EQ(items.size(), 5u);
    EXPECT_FLOAT_EQ(items[1].color.a, 0.5f);
    EXPECT_FLOAT_EQ(items[3].color.a, 1.0f);
    // Moving the panel behind its sibling in the list takes its whole subtree along, so the
    // background is now drawn before all three.
    panel->transform()->SetAsLastSibling();
    EXPECT_EQ(DrawnNames(engine), (std::vector<std::string>{"Background", "Panel", "Title", "Hidden", "Popup"}));
}

} // namespace
} // namespace crease
