#include "progress/AlbumItem.h"
#include "progress/AlbumPanel.h"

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
#include "progress/PlayerPrefsManager.h"
#include "progress/ProgressTypes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

// The album of four levels' pictures, read from the saved level counter.
namespace crease {
namespace {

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
    bool IsReplaying() const override { return static_cast<bool>(pendingEnd); }
    std::vector<int> replayed;
    std::function<void()> pendingEnd;
    bool refuse = false;
};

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
    static constexpr int LEVELS = 4;

    void SetUp() override
    {
        RegisterRenderTypes();
        RegisterUITypes();
        RegisterProgressTypes();
        previous = KeyValueStore::SetCurrent(store);
        root = std::filesystem::path(::testing::TempDir()) /
               ("album-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "Album");
        // Level n's picture: 2n x 2 pixels, opaque colour on the left half, clear on the right.
        for (int n = 1; n <= LEVELS; ++n) {
            Texture2D picture(2 * n, 2);
            for (int x = 0; x < n; ++x)
                for (int y = 0; y < 2; ++y)
                    picture.SetPixel(x, y, {0.8f, 0.2f, 0.1f, 1.0f});
            ASSERT_TRUE(picture.SavePNG((root / ("Album/Level" + std::to_string(n) + ".png")).string()));
        }
        engine.resources().SetRoot(root);
        auto data = std::make_shared<DataManager>();
        data->publicLevel = LEVELS;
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
        page->SetActive(false);
        countText = engine.CreateGameObject("Count")->AddComponent<Text>();

        panel = panelObject->AddComponent<AlbumPanel>();
        panel->levelController = replay;
        panel->itemTemplate = item;
        panel->itemContainer = container->transform();
        panel->countText = countText;
        panelObject->SetActive(false);
    }
    void TearDown() override
    {
        DataManager::cachedInstance = nullptr;
        KeyValueStore::SetCurrent(previous);
        std::filesystem::remove_all(root);
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            FrameSystems::Of(engine).RunFrame(1.0f / 60.0f);
    }
    AlbumItem* Page(int i) { return panel->items.at(static_cast<std::size_t>(i)).Get(); }

    Engine engine;
    std::shared_ptr<WriteCounter> store = std::make_shared<WriteCounter>();
    std::shared_ptr<KeyValueStore> previous;
    std::filesystem::path root;
    FakeReplay* replay = nullptr;
    AlbumPanel* panel = nullptr;
    Text* countText = nullptr;
};

TEST_F(AlbumTest, FoldedLevelsShowInColourTheRestAsWhiteSilhouettes)
{
    PlayerPrefsManager::currentLevel(2);
    PlayerPrefsManager::winCount(2);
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
        EXPECT_EQ(page->folded, i < 2);
        EXPECT_EQ(page->gameObject()->GetComponent<Button>()->interactable, i < 2);
        EXPECT_EQ(page->card->color, i < 2 ? page->foldedCard : page->unfoldedCard);
        const Texture2D& shown = *page->picture->sprite.texture;
        ASSERT_EQ(shown.width(), 2 * (i + 1));
        // The picture's own colour, or white where it is drawn; clear where it is clear.
        const glm::vec4 drawn = shown.GetPixel(0, 0);
        const glm::vec4 want = i < 2 ? glm::vec4(0.8f, 0.2f, 0.1f, 1.0f) : glm::vec4(1.0f);
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(drawn[c], want[c], 1.0f / 255.0f) << "channel " << c;
        EXPECT_EQ(shown.GetPixel(2 * (i + 1) - 1, 1).a, 0.0f);
        // Fitted into its box with its proportions.
        const glm::vec2 size = page->picture->gameObject()->GetComponent<RectTransform>()->sizeDelta;
        EXPECT_FLOAT_EQ(size.x / size.y, static_cast<float>(i + 1));
        EXPECT_LE(std::max(size.x, size.y), 150.0f + 1e-3f);
    }
    // The album only reads the store.
    EXPECT_EQ(store->writes, 0);
}

TEST_F(AlbumTest, TheCountStopsAtEveryLevelOnceTheRotationComesRound)
{
    const struct {
        int currentLevel;
        const char* text;
    } cases[] = {{0, "0 OF 4 FOLDED"}, {3, "3 OF 4 FOLDED"}, {4, "4 OF 4 FOLDED"}, {9, "4 OF 4 FOLDED"}, {-5, "0 OF 4 FOLDED"}};
    for (const auto& c : cases) {
        PlayerPrefsManager::currentLevel(c.currentLevel);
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
    EXPECT_FALSE(Page(3)->gameObject()->GetComponent<Button>()->Press());

    ASSERT_TRUE(Page(1)->gameObject()->GetComponent<Button>()->IsInteractable());
    Page(1)->OnClickAlbumItem();
    EXPECT_EQ(replay->replayed, std::vector<int>{1});
    Frames(20);
    EXPECT_FALSE(panel->gameObject()->activeSelf());
    replay->pendingEnd();
    Frames(20);
    EXPECT_TRUE(panel->gameObject()->activeSelf());

    // A refused replay keeps the album open.
    replay->refuse = true;
    Page(0)->OnClickAlbumItem();
    Frames(20);
    EXPECT_TRUE(panel->gameObject()->activeSelf());
}

} // namespace
} // namespace crease
