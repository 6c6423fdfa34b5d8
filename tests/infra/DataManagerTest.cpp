/*
 * Checks how the configuration asset is loaded, cached and used by level creation, camera lookup
 * and screen scaling. The first DataManager::Instance() call reads the asset below the current
 * resource root and keeps it in a static pointer, so the root has to be set before that call. The
 * fixture clears the pointer around each test and supplies a fresh engine and a log capture. One
 * test reads the real asset folder; the others start from small fixture folders, including a
 * damaged one.
 */
#include "core/Log.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "infra/AutoScaler.h"
#include "infra/DataManager.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace crease {
namespace {

const std::filesystem::path FIXTURES = std::filesystem::path(CREASE_SOURCE_DIR) / "tests/infra/fixtures";

// The members are built before the constructor body runs, so engine.resources() is ready there.
// The destructor body runs before engine is destroyed, so the static pointer is cleared while the
// engine still exists.
struct Configuration : ::testing::Test {
    Configuration()
    {
        // The pointer is static and outlives a test's engine. Left set, it would make the next
        // test use the previous engine's data instead of loading.
        DataManager::cachedInstance = nullptr;
        engine.resources().SetRoot(FIXTURES);
    }
    ~Configuration() override { DataManager::cachedInstance = nullptr; }
    Engine engine;
    LogCapture log;
};

TEST_F(Configuration, TheShippedAssetLoadsWithItsAuthoredValues)
{
    // Replaces the root chosen by the fixture; this has to happen before Instance() because the
    // asset is loaded only once.
    engine.resources().SetRoot(std::filesystem::path(CREASE_SOURCE_DIR) / "assets");
    EXPECT_EQ(DataManager::FileName(), "DataManager");
    EXPECT_EQ(DataManager::ResourcePath(), "DataManager");
    DataManager* data = DataManager::Instance();
    ASSERT_NE(data, nullptr) << (log.Texts().empty() ? "" : log.Texts().front());
    EXPECT_GT(data->publicLevel, 0);
    EXPECT_EQ(data->rateUsShowValue, 9);
    ASSERT_EQ(data->soundDict.size(), 6u);
    EXPECT_EQ(data->soundDict.at(SoundType::Fail), "Sounds/Fail");
    EXPECT_EQ(data->soundDict.at(SoundType::UnlockTheme), "Sounds/UnlockTheme");
    ASSERT_FALSE(data->themes.empty());
    EXPECT_EQ(data->themes[0].unlockCondtion, 0);
    EXPECT_FALSE(data->themes[0].isNeedWatchVideo) << "the first theme is owned from the start";
    bool someNeedVideo = false;
    // Starts at 1 because each threshold is compared with the one before it, and the first theme
    // is checked separately above.
    for (size_t i = 1; i < data->themes.size(); ++i) {
        someNeedVideo = someNeedVideo || data->themes[i].isNeedWatchVideo;
        EXPECT_GT(data->themes[i].unlockCondtion, data->themes[i - 1].unlockCondtion) << "thresholds ascend";
        // That win shows the rating prompt instead of the unlock panel, and only the panel marks
        // a theme reached: a theme there would stay locked for good.
        EXPECT_NE(data->themes[i].unlockCondtion, data->rateUsShowValue) << data->themes[i].themeName;
    }
    EXPECT_TRUE(someNeedVideo) << "the themes that leave the flag out take its default, a video";
    EXPECT_TRUE(log.Texts().empty());
}

TEST_F(Configuration, LoadedOnceThenKeptWhateverTheFolderHolds)
{
    DataManager* first = DataManager::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->publicLevel, 6);
    engine.resources().UnloadUnusedAssets();
    // Loading from this folder fails, as the next test shows, so getting the same pointer without
    // a log line means that nothing was read again.
    engine.resources().SetRoot(FIXTURES / "broken");
    EXPECT_EQ(DataManager::Instance(), first);
    EXPECT_TRUE(log.Texts().empty());
}

TEST_F(Configuration, MissingOrDamagedAssetIsNoneWithOneErrorLine)
{
    struct Case { const char* folder; const char* mentions; };
    // A folder without the asset must name the asset in its error, while a damaged asset must name
    // the field that could not be used.
    for (const Case c : {Case{"Levels", "DataManager"}, Case{"broken", "publicLevel"}}) {
        // The static pointer, the resource cache and the log are all reset, so each case really
        // loads from its own folder and the count of one error belongs to it alone.
        DataManager::cachedInstance = nullptr;
        engine.resources().Clear();
        engine.resources().SetRoot(FIXTURES / c.folder);
        log.Clear();
        EXPECT_EQ(DataManager::Instance(), nullptr) << c.folder;
        ASSERT_EQ(log.Texts(LogLevel::Error).size(), 1u) << c.folder;
        EXPECT_NE(log.Texts(LogLevel::Error)[0].find(c.mentions), std::string::npos) << log.Texts(LogLevel::Error)[0];
    }
}

TEST_F(Configuration, GetLevelAtCopiesTemplateNumberIndexPlusOne)
{
    DataManager* data = DataManager::Instance();
    ASSERT_NE(data, nullptr);
    struct Case { int index; const char* name; size_t children; };
    // Index 0 stands for template number 1 and index 5 for number 6. The child count shows that
    // the hierarchy below the root is copied too.
    for (const Case c : {Case{0, "First level", 0}, Case{5, "Sixth level", 1}}) {
        GameObject* level = data->GetLevelAt(c.index);
        ASSERT_NE(level, nullptr) << c.index;
        EXPECT_EQ(level->name, c.name);
        EXPECT_EQ(level->scene(), &engine.activeScene());
        EXPECT_EQ(level->transform()->childCount(), c.children);
    }
    // The copy keeps the position stored in the template.
    EXPECT_EQ(engine.Find("First level")->transform()->position(), glm::vec3(1, 2, 0));
    // Two copies of one template are two objects.
    EXPECT_NE(data->GetLevelAt(0), engine.Find("First level"));
    EXPECT_TRUE(log.Texts().empty());

    // Index 1 asks for Levels/Level2, which the fixtures do not have: the result is null with one
    // error naming the path. The log was empty just before, so the count is exact.
    EXPECT_EQ(data->GetLevelAt(1), nullptr);
    ASSERT_EQ(log.Texts(LogLevel::Error).size(), 1u);
    EXPECT_NE(log.Texts(LogLevel::Error)[0].find("Levels/Level2"), std::string::npos) << log.Texts(LogLevel::Error)[0];
    EXPECT_TRUE(engine.CheckInvariants().empty());
}

TEST_F(Configuration, CameraIsCachedUntilItIsDestroyed)
{
    DataManager* data = DataManager::Instance();
    ASSERT_NE(data, nullptr);
    // Finding no camera is not remembered: the next call, made after one was added, returns it.
    EXPECT_EQ(data->camera(), nullptr);
    Camera* first = engine.CreateGameObject("Main Camera")->AddComponent<Camera>();
    EXPECT_EQ(data->camera(), first);
    Camera* second = engine.CreateGameObject("Second Camera")->AddComponent<Camera>();
    EXPECT_EQ(data->camera(), first) << "cached";
    // Takes effect at once, without waiting for a frame. The cached pointer must then be
    // recognised as dead and the lookup repeated, which finds the second camera.
    DestroyImmediate(first->gameObject());
    EXPECT_EQ(data->camera(), second);
}

TEST_F(Configuration, AutoScalerShrinksOnlyNarrowerScreens)
{
    ASSERT_NE(DataManager::Instance(), nullptr);
    Camera* camera = engine.CreateGameObject("Main Camera")->AddComponent<Camera>();
    struct Case { float aspect; float factor; };
    // The factor is the aspect divided by 0.5625, capped at 1: 0.45 / 0.5625 = 0.8, and 9 / 19.5 =
    // 0.4615 gives 0.8205. Wider screens keep their scale.
    const Case cases[] = {{4.0f / 3.0f, 1.0f}, {0.5625f, 1.0f}, {0.45f, 0.8f}, {9.0f / 19.5f, 0.8205128f}};
    for (const Case c : cases) {
        camera->SetAspect(c.aspect);
        GameObject* panel = engine.CreateGameObject("Panel");
        // Unequal axes show that the factor multiplies the existing scale instead of replacing it:
        // at 0.8, x goes from 2 to 1.6 and y from 3 to 2.4, while z stays 4.
        panel->transform()->SetLocalScale({2.0f, 3.0f, 4.0f});
        AutoScaler* scaler = panel->AddComponent<AutoScaler>();
        // One frame is enough for the scaler to do its work.
        engine.Update(1.0f / 60.0f);
        EXPECT_FLOAT_EQ(scaler->currentAspect, c.aspect);
        const glm::vec3 scale = panel->transform()->localScale();
        EXPECT_NEAR(scale.x, 2.0f * c.factor, 1e-5f) << c.aspect;
        EXPECT_NEAR(scale.y, 3.0f * c.factor, 1e-5f) << c.aspect;
        EXPECT_EQ(scale.z, 4.0f) << c.aspect;
    }
    // Its own camera wins over the main one.
    Camera* own = engine.CreateGameObject("Own Camera")->AddComponent<Camera>();
    own->isMainCamera = false;
    own->SetAspect(0.45f);
    // With aspect 1 the main camera would give factor 1, so a scale of 0.8 can only come from the
    // scaler's own camera.
    camera->SetAspect(1.0f);
    GameObject* panel = engine.CreateGameObject("Panel");
    AutoScaler* scaler = panel->AddComponent<AutoScaler>();
    // Set before the first update, because the scaler does its work in that frame.
    scaler->cam = own;
    engine.Update(1.0f / 60.0f);
    EXPECT_NEAR(panel->transform()->localScale().x, 0.8f, 1e-5f);
}

} // namespace
} // namespace crease
