/*
 * Builds a complete screen environment in the fixture's constructor and takes it down in the
 * destructor. The process-wide backends are replaced before the components that use them are
 * created, then one frame runs and the analytics start-up is completed. Tests derive from the
 * fixture, move time on with its frame helpers and read the results from the recording classes,
 * the log capture and the saved statuses. Time advances in fixed steps, so waits are simulated
 * rather than slept through.
 */
#pragma once

// A gameplay screen in miniature for the theme and menu components: a configuration with its
// own themes and pictures on disk, the saved state in memory, a local ad network with a
// five-second rewarded video, analytics captured as they are logged, and a stand-in level.

#include "core/Log.h"
#include "engine/Engine.h"
#include "engine/FrameSystems.h"
#include "engine/GameObject.h"
#include "engine/KeyValueStore.h"
#include "engine/Material.h"
#include "engine/MemoryKeyValueStore.h"
#include "engine/MeshRenderer.h"
#include "engine/RenderTypes.h"
#include "engine/Resources.h"
#include "engine/UITypes.h"
#include "engine/Texture2D.h"
#include "engine/UrlOpener.h"
#include "infra/DataManager.h"
#include "infra/EventDispatcher.h"
#include "progress/LevelControl.h"
#include "progress/PlayerPrefsManager.h"
#include "progress/ProgressTypes.h"
#include "services/AdsManager.h"
#include "services/AnalyticsSdk.h"
#include "services/LocalAdNetwork.h"
#include "services/PlayerLevel.h"
#include "services/Settings.h"
#include "services/TelemetryManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace crease::testing {

// The level controller as the menu sees it.
class FakeLevel : public Component, public LevelControl {
public:
    // Answers with whatever the test has put in the field; the two actions below just count their
    // calls.
    bool IsLevelPlaying() const override { return playing; }
    void ResetLevel() override { ++resets; }
    void SkipLevel() override { ++skips; }
    bool playing = false;
    int resets = 0;
    int skips = 0;
};

class RecordingAnalytics : public AnalyticsSdk {
public:
    // Holds the callback instead of calling it, so the fixture decides when analytics becomes
    // available.
    void CheckAndFixDependencies(DependencyCallback onMainThread) override { pending = std::move(onMainThread); }
    void SetUserProperty(std::string_view, std::string_view) override {}
    void LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) override
    {
        events.emplace_back(std::string(name), parameters);
    }
    void CrashLog(std::string_view) override {}
    void CrashSetCustomKey(std::string_view, std::string_view) override {}

    DependencyCallback pending;
    std::vector<TelemetryManager::Event> events;
};

// Keeps the addresses in the order they were opened, and no browser starts.
class RecordingUrlOpener : public UrlOpener {
public:
    void Open(const std::string& url) override { opened.push_back(url); }
    std::vector<std::string> opened;
};

// Counts the posts of one event and keeps the last payload.
class EventCounter : public LifetimeTracked {
public:
    // Registered for the object's whole lifetime; the destructor must name the same id, object and
    // method to undo it.
    explicit EventCounter(EventID id) : id(id) { EventDispatcher::Instance().RegisterListener(id, {this, &EventCounter::On}); }
    ~EventCounter() { EventDispatcher::Instance().RemoveListener(id, {this, &EventCounter::On}); }
    void On(const EventParam& param)
    {
        ++count;
        last = param;
    }
    EventID id;
    int count = 0;
    EventParam last;
};

// Gives a resources path without extension, such as "Themes/T1/icon" for theme 1; WritePicture
// adds ".png" when it makes the file.
inline std::string ThemePicture(int theme, const char* kind) { return "Themes/T" + std::to_string(theme) + "/" + kind; }
inline const char* UNKNOWN_ICON = "Icons/Unknown";

// Base for tests that need the whole screen. A derived fixture's constructor runs after this one,
// so it can add its own objects to a world that has already started.
struct ProgressWorld : ::testing::Test {
    ProgressWorld()
    {
        FrameSystems::Of(engine);
        RegisterRenderTypes();
        RegisterUITypes();
        RegisterProgressTypes();
        // The engine's singletons start fresh with it; the process's backends are swapped here.
        previousStore = KeyValueStore::SetCurrent(store);
        previousOpener = UrlOpener::SetCurrent(opener);

        // Each test name gets its own folder, and whatever an earlier run left there is removed
        // before new pictures are written.
        root = std::filesystem::path(::testing::TempDir()) /
               ("progress-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(root);
        engine.resources().SetRoot(root);
        // Needs the root folder chosen above, since it writes the theme pictures there.
        Configure({0, 5, 10});

        Settings settings;
        settings.rewardedAdId = "rewarded-unit";
        settings.interstitialAdId = "interstitial-unit";
        settings.storePageUrl = "https://store.example/crease";
        settings.privacyPolicyUrl = "https://example.org/privacy";
        Settings::SetCurrent(settings);
        // The helpers below rely on these times: LoadVideo waits longer than the one-second load,
        // and FinishVideo runs past or stops short of the five-second video.
        network = std::make_shared<LocalAdNetwork>(LocalAdNetworkConfig{
            .initDelaySeconds = 0.0, .interstitialLoadDelaySeconds = 1.0, .rewardedLoadDelaySeconds = 1.0, .adSeconds = 5.0});
        // Made current before AdsManager is created, so that the manager finds this network when
        // it starts.
        AdMediationSdk::SetCurrent(network);
        PlayerLevel::SetSource([] { return 0; }); // below every interstitial and banner threshold
        engine.CreateGameObject("Ads")->AddComponent<AdsManager>();

        AnalyticsSdk::SetCurrent(analytics);
        engine.CreateGameObject("Telemetry")->AddComponent<TelemetryManager>();

        background = engine.CreateGameObject("Background")->AddComponent<MeshRenderer>();
        // BackgroundPath reads the texture through this material without a null check, so it must
        // be there from the start.
        background->material = std::make_shared<Material>();
        level = engine.CreateGameObject("Level")->AddComponent<FakeLevel>();

        // The first frame lets the new components start; if telemetry asked for the dependency
        // check by then, its callback is waiting and is answered here.
        Frame();
        if (analytics->pending)
            analytics->pending(DependencyStatus::Available);
    }
    // This body runs before the members are destroyed, so the backends are already put back when
    // the engine goes.
    ~ProgressWorld() override
    {
        AnalyticsSdk::SetCurrent(nullptr);
        AdMediationSdk::SetCurrent(nullptr);
        PlayerLevel::SetSource(nullptr);
        Settings::SetCurrent(Settings{});
        UrlOpener::SetCurrent(previousOpener);
        KeyValueStore::SetCurrent(previousStore);
        std::filesystem::remove_all(root);
    }

    // Themes named T0, T1, … at the given thresholds, every one needing a video unless listed.
    void Configure(const std::vector<int>& thresholds, const std::vector<int>& withoutVideo = {})
    {
        // The new DataManager replaces the old one whole. Fields a test set on the earlier one,
        // such as quickNotification, have to be set again after calling this.
        auto data = std::make_shared<DataManager>();
        for (int i = 0; i < static_cast<int>(thresholds.size()); ++i) {
            ThemeStruct theme;
            theme.unlockCondtion = thresholds[static_cast<std::size_t>(i)];
            // The list holds theme indexes: with {1}, theme 1 needs no video and the others do.
            theme.isNeedWatchVideo = std::find(withoutVideo.begin(), withoutVideo.end(), i) == withoutVideo.end();
            theme.icon = ThemePicture(i, "icon");
            theme.iconLarge = ThemePicture(i, "iconLarge");
            theme.sprite = ThemePicture(i, "background");
            theme.themeName = "Theme t" + std::to_string(i);
            data->themes.push_back(theme);
            // The width grows with the index, so theme 0 gets pictures 2 wide and theme 1 pictures
            // 3 wide.
            for (const char* kind : {"icon", "iconLarge", "background"})
                WritePicture(ThemePicture(i, kind), 2 + i, 2);
        }
        data->unknowIcon = UNKNOWN_ICON;
        WritePicture(UNKNOWN_ICON, 3, 3);
        DataManager::cachedInstance = data;
        // The cached statuses were sized for the previous themes, so the next read must build them
        // anew.
        PlayerPrefsManager::ResetThemeCache();
    }
    void WritePicture(const std::string& path, int width, int height)
    {
        const std::filesystem::path file = root / (path + ".png");
        std::filesystem::create_directories(file.parent_path());
        // A failed ASSERT returns from this function alone; the caller carries on, with the test
        // marked as failed.
        ASSERT_TRUE(Texture2D(width, height).SavePNG(file.string()));
    }
    // The resources path a picture was read from; empty for none.
    std::string PathOf(const std::shared_ptr<Texture2D>& texture)
    {
        return texture ? engine.resources().PathOf(texture.get()) : std::string();
    }
    std::string BackgroundPath() { return PathOf(background->material->mainTexture()); }
    // Goes through the normal setter, so it saves the array and posts the theme event just as the
    // game does.
    void SetStatuses(std::vector<int> statuses) { PlayerPrefsManager::themeStatusArr(std::move(statuses)); }
    // An index past the array throws from at() instead of reading outside it.
    int Status(int theme) { return PlayerPrefsManager::themeStatusArr().at(static_cast<std::size_t>(theme)); }

    void Frame() { engine.Update(static_cast<float>(Time::FIXED_STEP)); }
    void RunFor(double seconds)
    {
        // Adding 0.5 rounds to the nearest frame: a quotient of 89.9999 gives 90 frames, where
        // plain truncation would give 89.
        const int frames = static_cast<int>(seconds / Time::FIXED_STEP + 0.5);
        for (int i = 0; i < frames; ++i)
            Frame();
    }
    // Lets the first rewarded video load.
    void LoadVideo()
    {
        RunFor(1.5);
        ASSERT_TRUE(network->IsRewardedAdReady("rewarded-unit"));
    }
    // Plays the video that is showing to its end, or closes it two seconds in.
    void FinishVideo(bool watched)
    {
        // A video must already be showing; otherwise the helper stops here, before any time
        // passes.
        ASSERT_NE(network->Showing(), nullptr);
        RunFor(watched ? 5.5 : 2.0);
        network->Close();
        // One more frame passes after the close, before the caller checks what came of it.
        Frame();
    }

    // Every analytics event logged so far, delivered or still queued, by name.
    std::vector<TelemetryManager::Event> Logged(const std::string& name) const
    {
        // Works on a copy, so filtering by name leaves both the recorded events and the queue as
        // they were.
        std::vector<TelemetryManager::Event> all = analytics->events;
        all.insert(all.end(), TelemetryManager::logQueue().begin(), TelemetryManager::logQueue().end());
        std::erase_if(all, [&](const TelemetryManager::Event& e) { return e.first != name; });
        return all;
    }

    int LogLines(LogId id) const { return static_cast<int>(log.Count(id)); }
    // Counts lines whose whole text equals the argument; a partial match does not count.
    int LogLines(const std::string& text) const
    {
        const auto texts = log.Texts();
        return static_cast<int>(std::count(texts.begin(), texts.end(), text));
    }

    // Declared first, so it is already capturing while the other members and the constructor body
    // run, and it is destroyed last.
    LogCapture log;
    std::shared_ptr<MemoryKeyValueStore> store = std::make_shared<MemoryKeyValueStore>();
    std::shared_ptr<KeyValueStore> previousStore;
    std::shared_ptr<RecordingUrlOpener> opener = std::make_shared<RecordingUrlOpener>();
    std::shared_ptr<UrlOpener> previousOpener;
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    std::shared_ptr<LocalAdNetwork> network;
    std::filesystem::path root;
    // Declared after the store, the recorders and the network, so it is destroyed before this
    // fixture lets go of them.
    Engine engine;
    // Set in the constructor to components on the engine's objects; the fixture does not delete
    // them.
    MeshRenderer* background = nullptr;
    FakeLevel* level = nullptr;
};

} // namespace crease::testing
