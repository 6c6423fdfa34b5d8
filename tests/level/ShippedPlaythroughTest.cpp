// The game as it ships, played from the launch scene through all thirty levels with its own
// settings file and no environment: no ad card or banner ever shows, and no text on screen is
// an ad unit identifier or the network's key.
#include "core/Log.h"
#include "engine/AudioBackend.h"
#include "engine/Engine.h"
#include "engine/FrameSystems.h"
#include "engine/GameObject.h"
#include "engine/KeyValueStore.h"
#include "engine/MemoryKeyValueStore.h"
#include "engine/Resources.h"
#include "engine/Text.h"
#include "engine/UIPress.h"
#include "infra/DataManager.h"
#include "infra/EventDispatcher.h"
#include "level/BaseLevel.h"
#include "level/GameTypes.h"
#include "level/LevelController.h"
#include "progress/PlayerPrefsManager.h"
#include "services/AdMediationSdk.h"
#include "services/AppOpenAdSdk.h"
#include "services/LocalAdPresenter.h"
#include "services/Settings.h"
#include "services/TelemetryManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>

namespace crease {
namespace {

struct ShippedPlaythrough : ::testing::Test {
    ShippedPlaythrough()
    {
        previousStore = KeyValueStore::SetCurrent(std::make_shared<MemoryKeyValueStore>());
        previousBackend = AudioBackend::SetCurrent(std::make_shared<SilentAudioBackend>());
        EventDispatcher::Instance().ClearAllListener();
        RegisterGameTypes();
        TelemetryManager::started = false;
        DataManager::cachedInstance = nullptr;
        AdMediationSdk::SetCurrent(nullptr);
        AppOpenAdSdk::SetCurrent(nullptr);
        const std::filesystem::path assets = std::filesystem::path(CREASE_SOURCE_DIR) / "assets";
        engine.resources().SetRoot(assets);
        settings = Settings::Load(assets / "settings.json", [](const char*) -> const char* { return nullptr; });
        Settings::SetCurrent(settings);
    }
    ~ShippedPlaythrough() override
    {
        TelemetryManager::started = false;
        DataManager::cachedInstance = nullptr;
        EventDispatcher::Instance().ClearAllListener();
        AdMediationSdk::SetCurrent(nullptr);
        AppOpenAdSdk::SetCurrent(nullptr);
        Settings::SetCurrent(Settings{});
        AudioBackend::SetCurrent(previousBackend);
        KeyValueStore::SetCurrent(previousStore);
    }

    // One frame, then what a player could see in it.
    void Frame()
    {
        engine.Update(1.0f / 60.0f);
        ++frames;
        for (GameObject* o : engine.AllObjects(false)) {
            if (!o->activeInHierarchy())
                continue;
            if (o->name == LocalAdPresenter::CARD_NAME || o->name == LocalAdPresenter::BANNER_NAME)
                adsSeen.insert(o->name);
            if (const Text* t = o->GetComponent<Text>(); t && !t->text.empty()) {
                const bool id = std::regex_search(t->text, unitId);
                const bool key = !settings.sdkKey.empty() && t->text.find(settings.sdkKey) != std::string::npos;
                if (id || key)
                    badTexts.insert(o->name + ": " + t->text);
            }
        }
    }
    void Run(double seconds)
    {
        for (double t = 0; t < seconds; t += 1.0 / 60.0)
            Frame();
    }
    // Runs frames until `done`, at most `seconds` of them.
    template <typename Done>
    bool RunUntil(Done done, double seconds)
    {
        for (double t = 0; t < seconds; t += 1.0 / 60.0) {
            if (done())
                return true;
            Frame();
        }
        return done();
    }
    LevelController* Controller() const { return engine.FindObjectOfType<LevelController>(); }
    BaseLevel* Level() const
    {
        LevelController* controller = Controller();
        return controller ? controller->level.Get() : nullptr;
    }

    // The next line of a winning order: the first pickable line whose win conditions are folded.
    static int NextWinningLine(const BaseLevel& level)
    {
        const auto& lines = level.FoldLines();
        for (int i : level.GetFoldableLineList(level.foldedlines, false)) {
            const auto& needed = lines[static_cast<std::size_t>(i)].conditionWinLineList;
            if (std::ranges::all_of(needed, [&](int n) { return std::ranges::find(level.foldedlines, n) != level.foldedlines.end(); }))
                return i;
        }
        return -1;
    }

    std::shared_ptr<KeyValueStore> previousStore;
    std::shared_ptr<AudioBackend> previousBackend;
    LogCapture log;
    Engine engine;
    Settings settings;
    const std::regex unitId{"[0-9a-fA-F]{16}"};
    std::set<std::string> adsSeen;
    std::set<std::string> badTexts;
    long frames = 0;
};

TEST_F(ShippedPlaythrough, ThirtyLevelsWithTheShippedSettingsShowNoAdAndNoIdentifier)
{
    ASSERT_EQ(settings.adProvider, "none");
    ASSERT_TRUE(engine.LoadScene("SplashScene"));
    ASSERT_TRUE(RunUntil([&] { return Level() != nullptr; }, 5.0)) << "no level 1 within 5 s of the launch";

    for (int played = 0; played < 30; ++played) {
        SCOPED_TRACE("level " + std::to_string(played + 1));
        BaseLevel* level = Level();
        ASSERT_NE(level, nullptr);
        const Handle<BaseLevel> current(level);
        ASSERT_EQ(PlayerPrefsManager::currentLevel(), played);
        while (!level->isWin()) {
            const int line = NextWinningLine(*level);
            ASSERT_GE(line, 0) << "no line of a winning order is pickable";
            level->DoActionForLineIndex(line);
            ASSERT_TRUE(RunUntil([&] { return !level->isPlaying; }, 2.0));
        }
        // The celebration, then whatever panel the win opens (claimed or put off as a player
        // would), then the next level.
        bool pressed = false;
        ASSERT_TRUE(RunUntil(
            [&] {
                std::string why;
                for (const char* button : {"Watch Video To Unlock", "Rate Later"})
                    if (!pressed && PressByName(engine, button, why) == UIPressResult::Pressed)
                        pressed = true;
                return played == 29 ? PlayerPrefsManager::currentLevel() == 30 && !Controller()->IsLevelPlaying()
                                    : !current && Level() != nullptr;
            },
            10.0))
            << "the next level did not come";
    }
    Run(5.0);
    EXPECT_EQ(PlayerPrefsManager::winCount(), 30);
    EXPECT_EQ(PlayerPrefsManager::currentLevel(), 30);
    EXPECT_EQ(adsSeen, std::set<std::string>{}) << "an ad card or banner showed";
    EXPECT_EQ(badTexts, std::set<std::string>{}) << "a unit identifier or the key on screen";
    // Every theme after the first (owned from the start, so never stored) was claimed on its
    // panel without a video, and the banner's turn came (level 3 on) with nothing to show.
    const std::vector<int> statuses = PlayerPrefsManager::themeStatusArr();
    ASSERT_EQ(statuses.size(), 8u);
    EXPECT_EQ(std::vector<int>(statuses.begin() + 1, statuses.end()), std::vector<int>(7, PlayerPrefsManager::THEME_OWNED));
    const auto texts = log.Texts();
    EXPECT_NE(std::ranges::find(texts, LogText(LogId::BannerId, settings.bannerAdId)), texts.end());
    EXPECT_EQ(log.Count(LogId::BannerLoaded), 0u);
    EXPECT_GT(frames, 30 * 60);
}

} // namespace
} // namespace crease
