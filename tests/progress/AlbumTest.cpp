/*
 * Runs AlbumPanel without the game's scene, on a small object tree built by hand. The fixture
 * writes four little pictures to a temporary folder, puts its own key-value store and DataManager
 * in the global places, and wires the panel to a fake replay. A test then sets the saved level
 * counter or adds made-here levels, opens the panel, steps frames so that opening and closing can
 * finish, and reads the result from the texts, colours and active flags. The fake keeps the
 * callback it is given, and the test calls it to play the end of a level. The globals must be put
 * back after each test, as they outlive the fixture.
 */
#include "progress/AlbumItem.h"
#include "progress/AlbumPanel.h"

#include "core/LevelCode.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/FrameSystems.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/KeyValueStore.h"
#include "engine/MemoryKeyValueStore.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "engine/Text.h"
#include "engine/Texture2D.h"
#include "engine/RenderTypes.h"
#include "engine/UITypes.h"
#include "infra/DataManager.h"
#include "progress/LevelReplay.h"
#include "progress/MadeHereItem.h"
#include "progress/MadeHereLevels.h"
#include "progress/PlayerPrefsManager.h"
#include "progress/ProgressTypes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

// The album of four levels' pictures, read from the saved level counter.
namespace crease {
namespace {

// Stands in for the level controller: it records what the album asks to play and holds the end
// callback until a test calls it. With refuse set it answers false, records nothing and drops the
// callback.
class FakeReplay : public Component, public LevelReplay {
public:
    bool ReplayLevel(int levelIndex, std::function<void()> ended) override
    {
        if (refuse)
            return false;
        replayed.push_back(levelIndex);
        pendingEnd = std::move(ended);
        return true;
    }
    // True from the first accepted call on, as calling pendingEnd does not empty it.
    bool IsReplaying() const override { return static_cast<bool>(pendingEnd); }
    bool PlayLevelCode(const std::string& code, const std::string& title, std::function<void()> ended,
                       std::string& notice) override
    {
        // The notice is written only on refusal; an accepted call leaves the caller's string as it
        // was.
        if (refuse) {
            notice = "This shared level cannot be played.";
            return false;
        }
        played.emplace_back(code, title);
        pendingEnd = std::move(ended);
        return true;
    }
    std::vector<int> replayed;
    std::vector<std::pair<std::string, std::string>> played;
    std::function<void()> pendingEnd;
    bool refuse = false;
};

// Counts the values that arrive through Store and still passes them on, so they read back as
// usual. Tests set writes to zero after their own preparations, so that only the album's writes
// are counted.
class WriteCounter : public MemoryKeyValueStore {
public:
    int writes = 0;

protected:
    void Store(std::string_view key, const StoredValue& value) override
    {
        ++writes;
        MemoryKeyValueStore::Store(key, value);
    }
};

class AlbumTest : public ::testing::Test {
protected:
    // The tests also spell this number out, in texts such as "2 OF 4 FOLDED" and in the expected
    // page count, so a change here means changing them too.
    static constexpr int LEVELS = 4;

    void SetUp() override
    {
        RegisterRenderTypes();
        RegisterUITypes();
        RegisterProgressTypes();
        // SetCurrent hands back the store that was in place, which TearDown needs to restore it.
        previous = KeyValueStore::SetCurrent(store);
        // A folder named after the running test keeps tests apart, and clearing it first removes
        // what an interrupted run left behind.
        root = std::filesystem::path(::testing::TempDir()) /
               ("album-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "Album");
        // Level n's picture: 2n x 2 pixels, opaque colour on the left half, clear on the right.
        for (int n = 1; n <= LEVELS; ++n) {
            // Each level's picture has its own width, so level 3 is 6 x 2 and a test can tell from
            // the width alone that a page shows the right one.
            Texture2D picture(2 * n, 2);
            for (int x = 0; x < n; ++x)
                for (int y = 0; y < 2; ++y)
                    picture.SetPixel(x, y, {0.8f, 0.2f, 0.1f, 1.0f});
            ASSERT_TRUE(picture.SavePNG((root / ("Album/Level" + std::to_string(n) + ".png")).string()));
        }
        engine.resources().SetRoot(root);
        auto data = std::make_shared<DataManager>();
        data->publicLevel = LEVELS;
        // A static that would carry over into the next test; TearDown empties it.
        DataManager::cachedInstance = data;

        replay = engine.CreateGameObject("LevelController")->AddComponent<FakeReplay>();
        GameObject* panelObject = engine.CreateGameObject("Album Panel");
        GameObject* container = engine.CreateGameObject("Pages");
        container->transform()->SetParent(panelObject->transform(), false);
        GameObject* page = engine.CreateGameObject("Album Page");
        page->transform()->SetParent(container->transform(), false);
        AlbumItem* item = page->AddComponent<AlbumItem>();
        item->card = page->AddComponent<Image>();
        page->AddComponent<Button>();
        GameObject* picture = engine.CreateGameObject("Picture");
        picture->transform()->SetParent(page->transform(), false);
        picture->AddComponent<RectTransform>();
        item->picture = picture->AddComponent<Image>();
        item->number = engine.CreateGameObject("Number")->AddComponent<Text>();
        item->number->transform()->SetParent(page->transform(), false);
        // The template itself stays hidden. The pages that tests look at come from panel->items.
        page->SetActive(false);
        countText = engine.CreateGameObject("Count")->AddComponent<Text>();

        panel = panelObject->AddComponent<AlbumPanel>();
        panel->levelController = replay;
        panel->itemTemplate = item;
        panel->itemContainer = container->transform();
        panel->countText = countText;
        // The container of the pages doubles as the first tab's page: switching tabs turns this
        // whole object on or off.
        panel->thirtyPage = container;

        // The "made here" page: a card template with its picture, name and remove control, the
        // line shown when there are none, and the two tabs.
        GameObject* madeHere = engine.CreateGameObject("Made Here", panelObject->transform());
        GameObject* cards = engine.CreateGameObject("Made Here Pages", madeHere->transform());
        GameObject* card = engine.CreateGameObject("Made Here Page", cards->transform());
        MadeHereItem* madeItem = card->AddComponent<MadeHereItem>();
        madeItem->card = card->AddComponent<Image>();
        card->AddComponent<Button>();
        GameObject* madePicture = engine.CreateGameObject("Picture", card->transform());
        madePicture->AddComponent<RectTransform>();
        madeItem->picture = madePicture->AddComponent<Image>();
        madeItem->nameText = engine.CreateGameObject("Name", card->transform())->AddComponent<Text>();
        card->SetActive(false);
        emptyLine = engine.CreateGameObject("Nothing Yet", madeHere->transform());
        panel->madeHerePage = madeHere;
        panel->madeHereTemplate = madeItem;
        panel->madeHereContainer = cards->transform();
        panel->madeHereEmpty = emptyLine;
        panel->thirtyTab = engine.CreateGameObject("Pictures Tab")->AddComponent<Image>();
        panel->madeHereTab = engine.CreateGameObject("Made Here Tab")->AddComponent<Image>();
        // Each test starts with the album closed, so it is Show that has to open it.
        panelObject->SetActive(false);
    }
    // The preview maker is cleared because a test's lambda holds references to that test's local
    // variables, which are gone by now.
    void TearDown() override
    {
        AlbumPanel::SetPreviewMaker(nullptr);
        DataManager::cachedInstance = nullptr;
        KeyValueStore::SetCurrent(previous);
        std::filesystem::remove_all(root);
    }
    // Steps of a sixtieth of a second. The tests' usual 20 frames make a third of a second, within
    // which the panel must have finished opening or closing.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            FrameSystems::Of(engine).RunFrame(1.0f / 60.0f);
    }
    // at() throws on a missing page, so a list that is too short fails the test instead of reading
    // past its end.
    AlbumItem* Page(int i) { return panel->items.at(static_cast<std::size_t>(i)).Get(); }
    MadeHereItem* MadeHere(std::size_t i) { return panel->madeHereItems.at(i).Get(); }
    // Names as the player sees them, in card order. Cards that are gone or switched off are passed
    // over, and a card that is asking about removal gives "REMOVE?" in place of its name.
    std::vector<std::string> ShownNames()
    {
        std::vector<std::string> names;
        for (const Handle<MadeHereItem>& item : panel->madeHereItems)
            if (item && item->gameObject()->activeSelf())
                names.push_back(item->nameText->text);
        return names;
    }
    // Tests compare the result with codes the album passes on, so the same name must encode to the
    // same text each time. The name goes into the JSON unescaped, so it must hold no quotes or
    // backslashes.
    static std::string Code(const std::string& name)
    {
        return LevelCode::Encode(R"({"name": ")" + name + R"(", "picture": "Pictures/Kite"})");
    }

    // Declared first and so destroyed last, after the other members. The raw pointers below point
    // to objects made through it, and the fixture never deletes them.
    Engine engine;
    std::shared_ptr<WriteCounter> store = std::make_shared<WriteCounter>();
    std::shared_ptr<KeyValueStore> previous;
    std::filesystem::path root;
    FakeReplay* replay = nullptr;
    AlbumPanel* panel = nullptr;
    Text* countText = nullptr;
    GameObject* emptyLine = nullptr;
};

TEST_F(AlbumTest, FoldedLevelsShowInColourTheRestAsWhiteSilhouettes)
{
    PlayerPrefsManager::currentLevel(2);
    PlayerPrefsManager::winCount(2);
    // The two calls above wrote to the store themselves, so counting starts here.
    store->writes = 0;
    panel->Show();
    Frames(20);
    ASSERT_EQ(panel->items.size(), 4u);
    EXPECT_EQ(countText->text, "2 OF 4 FOLDED");
    for (int i = 0; i < LEVELS; ++i) {
        SCOPED_TRACE(i);
        AlbumItem* page = Page(i);
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->gameObject()->activeSelf());
        EXPECT_EQ(page->number->text, std::to_string(i + 1));
        // A counter of 2 means that indices 0 and 1 are folded, the pages numbered 1 and 2.
        EXPECT_EQ(page->folded, i < 2);
        EXPECT_EQ(page->gameObject()->GetComponent<Button>()->interactable, i < 2);
        EXPECT_EQ(page->card->color, i < 2 ? page->foldedCard : page->unfoldedCard);
        const Texture2D& shown = *page->picture->sprite.texture;
        ASSERT_EQ(shown.width(), 2 * (i + 1));
        // The picture's own colour, or white where it is drawn; clear where it is clear.
        const glm::vec4 drawn = shown.GetPixel(0, 0);
        // A silhouette keeps the picture's shape and loses its colour, so the opaque left half is
        // expected in pure white.
        const glm::vec4 want = i < 2 ? glm::vec4(0.8f, 0.2f, 0.1f, 1.0f) : glm::vec4(1.0f);
        // One step of an 8-bit channel is allowed, since the PNG cannot hold every value exactly:
        // 0.1 is 25.5 of 255 and has to be rounded.
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(drawn[c], want[c], 1.0f / 255.0f) << "channel " << c;
        EXPECT_EQ(shown.GetPixel(2 * (i + 1) - 1, 1).a, 0.0f);
        // Fitted into its box with its proportions.
        const glm::vec2 size = page->picture->gameObject()->GetComponent<RectTransform>()->sizeDelta;
        // Pictures are 2(i + 1) by 2 pixels, so width over height is i + 1. The last one, 8 x 2,
        // would be 150 x 37.5 at the full width of the box.
        EXPECT_FLOAT_EQ(size.x / size.y, static_cast<float>(i + 1));
        EXPECT_LE(std::max(size.x, size.y), 150.0f + 1e-3f);
    }
    // The album only reads the store.
    EXPECT_EQ(store->writes, 0);
}

TEST_F(AlbumTest, TheCountStopsAtEveryLevelOnceTheRotationComesRound)
{
    // The counter may run past the last level or be negative, and the shown number is held between
    // 0 and 4: 9 gives 4 and -5 gives 0.
    const struct {
        int currentLevel;
        const char* text;
    } cases[] = {{0, "0 OF 4 FOLDED"}, {3, "3 OF 4 FOLDED"}, {4, "4 OF 4 FOLDED"}, {9, "4 OF 4 FOLDED"}, {-5, "0 OF 4 FOLDED"}};
    for (const auto& c : cases) {
        PlayerPrefsManager::currentLevel(c.currentLevel);
        // Called without Show, so the count has to be right even while the panel is closed.
        panel->SetupContent();
        EXPECT_EQ(countText->text, c.text) << c.currentLevel;
    }
}

TEST_F(AlbumTest, TappingAFoldedPageReplaysItAndTheAlbumComesBackAfterwards)
{
    PlayerPrefsManager::currentLevel(2);
    panel->Show();
    Frames(20);
    // A silhouette does not take the tap.
    Page(3)->OnClickAlbumItem();
    EXPECT_EQ(replay->replayed, std::vector<int>{});
    // The button refuses a press as well, apart from the page's own check in the line before.
    EXPECT_FALSE(Page(3)->gameObject()->GetComponent<Button>()->Press());

    ASSERT_TRUE(Page(1)->gameObject()->GetComponent<Button>()->IsInteractable());
    Page(1)->OnClickAlbumItem();
    // The replay gets the index counted from zero, so the page numbered 2 asks for level 1.
    EXPECT_EQ(replay->replayed, std::vector<int>{1});
    Frames(20);
    EXPECT_FALSE(panel->gameObject()->activeSelf());
    // Plays the end of the level. This callback is what brings the album back, so the panel stays
    // closed until it is called.
    replay->pendingEnd();
    Frames(20);
    EXPECT_TRUE(panel->gameObject()->activeSelf());

    // A refused replay keeps the album open.
    replay->refuse = true;
    Page(0)->OnClickAlbumItem();
    Frames(20);
    EXPECT_TRUE(panel->gameObject()->activeSelf());
}

TEST_F(AlbumTest, TheMadeHerePageListsTheSavedLevelsAndPlaysOneTheWayASharedLevelIsPlayed)
{
    std::string error;
    ASSERT_TRUE(MadeHereLevels::Add(Code("Kite"), error)) << error;
    ASSERT_TRUE(MadeHereLevels::Add(Code("Boat"), error)) << error;
    std::vector<std::string> previewed;
    // Gives Kite a 4 x 2 picture and Boat none, to cover both kinds of card, and notes each
    // request so that repeated ones can be counted.
    AlbumPanel::SetPreviewMaker([&](Engine&, const std::string& code) -> std::shared_ptr<Texture2D> {
        previewed.push_back(code);
        return code == Code("Kite") ? std::make_shared<Texture2D>(4, 2) : nullptr;
    });
    PlayerPrefsManager::currentLevel(2);
    store->writes = 0;

    panel->Show();
    Frames(20);
    EXPECT_EQ(countText->text, "2 OF 4 FOLDED") << "the album opens on the thirty";
    EXPECT_TRUE(panel->thirtyPage->activeSelf());
    EXPECT_FALSE(panel->madeHerePage->activeSelf());
    EXPECT_TRUE(previewed.empty()) << "previews are made when their page is shown";

    panel->ShowMadeHere();
    // No frames are run after the switch: changing tabs takes effect at once, unlike opening the
    // panel.
    EXPECT_FALSE(panel->thirtyPage->activeSelf());
    EXPECT_TRUE(panel->madeHerePage->activeSelf());
    EXPECT_EQ(panel->madeHereTab->color, panel->tabOn);
    EXPECT_EQ(panel->thirtyTab->color, panel->tabOff);
    EXPECT_EQ(countText->text, "2 OF 24 KEPT");
    EXPECT_FALSE(emptyLine->activeSelf());
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"Kite", "Boat"}));
    // The picture fitted into its box, or none at all when the level has no preview.
    EXPECT_TRUE(MadeHere(0)->picture->gameObject()->activeSelf());
    // The 4 x 2 preview is scaled by 37.5, so that its longer side fills the box of 150.
    EXPECT_EQ(MadeHere(0)->picture->gameObject()->GetComponent<RectTransform>()->sizeDelta, glm::vec2(150.0f, 75.0f));
    EXPECT_FALSE(MadeHere(1)->picture->gameObject()->activeSelf());
    EXPECT_EQ(MadeHere(1)->gameObject()->name, "Made Here Page 2");

    MadeHere(1)->OnClickMadeHereItem();
    ASSERT_EQ(replay->played.size(), 1u);
    // The title passed along is the name held inside the code, not the name of the card's object.
    EXPECT_EQ(replay->played[0], std::make_pair(Code("Boat"), std::string("Boat")));
    EXPECT_EQ(replay->replayed, std::vector<int>{}) << "never a level of the rotation";
    Frames(20);
    EXPECT_FALSE(panel->gameObject()->activeSelf());
    // Over: the album comes back on the page it was left on; previews are made once.
    replay->pendingEnd();
    Frames(20);
    EXPECT_TRUE(panel->gameObject()->activeSelf());
    EXPECT_TRUE(panel->madeHerePage->activeSelf());
    // Still one request for each level after the page was shown twice. That includes Boat, whose
    // maker gave nothing: an empty answer is remembered too.
    EXPECT_EQ(previewed.size(), 2u);
    EXPECT_EQ(store->writes, 0) << "browsing and playing write nothing";

    // A level that cannot be played keeps the album open.
    replay->refuse = true;
    MadeHere(0)->OnClickMadeHereItem();
    Frames(20);
    EXPECT_TRUE(panel->gameObject()->activeSelf());

    panel->ShowThirty();
    EXPECT_TRUE(panel->thirtyPage->activeSelf());
    // The count line is shared by both tabs, so going back must write the folded count over the
    // kept one.
    EXPECT_EQ(countText->text, "2 OF 4 FOLDED");
}

// The first OnClickRemove only arms the card, changing its name and colour, and a second one on
// the same card removes the level. A tap on the card in between disarms it.
TEST_F(AlbumTest, RemovingASavedLevelAsksOnceFirst)
{
    std::string error;
    for (const char* name : {"Kite", "Boat", "Fish"})
        ASSERT_TRUE(MadeHereLevels::Add(Code(name), error)) << error;
    panel->Show();
    panel->ShowMadeHere();
    Frames(20);

    MadeHere(1)->OnClickRemove();
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"Kite", "REMOVE?", "Fish"}));
    EXPECT_EQ(MadeHere(1)->card->color, MadeHere(1)->armedColor);
    // Asking has not touched the saved list yet.
    EXPECT_EQ(MadeHereLevels::List().size(), 3u);
    // A tap on the card takes it back, and does not play.
    MadeHere(1)->OnClickMadeHereItem();
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"Kite", "Boat", "Fish"}));
    EXPECT_TRUE(replay->played.empty());

    // Two calls are needed again, because the tap on the card took the first question back.
    MadeHere(1)->OnClickRemove();
    MadeHere(1)->OnClickRemove();
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"Kite", "Fish"}));
    EXPECT_EQ(countText->text, "2 OF 24 KEPT");
    // Fish now stands at index 1, where the armed Boat was, and must not take over its armed
    // state: otherwise a single tap would remove it.
    EXPECT_EQ(MadeHere(1)->card->color, MadeHere(1)->cardColor) << "the card that moved up is not asking";
    // Index 0 both times: once Kite is gone, Fish moves up into its place.
    for (int i = 0; i < 2; ++i) {
        MadeHere(0)->OnClickRemove();
        MadeHere(0)->OnClickRemove();
    }
    EXPECT_TRUE(ShownNames().empty());
    EXPECT_TRUE(MadeHereLevels::List().empty());
    // The line for an empty page comes back with the last removal, without the page being opened
    // again.
    EXPECT_TRUE(emptyLine->activeSelf());
    EXPECT_EQ(countText->text, "0 OF 24 KEPT");
}

} // namespace
} // namespace crease
