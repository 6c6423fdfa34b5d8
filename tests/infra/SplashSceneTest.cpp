/*
 * Plays the launch scene frame by frame and notes when each thing happens. The slider's listener
 * records each reported bar value with its frame, the store records each write, and a copy of the
 * writes at the first bar value ties the two orders together. Start wakes the controller, after
 * which FramesUntilGameplay steps the engine by the fixed step until the gameplay scene is active,
 * so waits in seconds turn into exact frame counts.
 */
#include "core/Log.h"
#include "engine/Engine.h"
#include "engine/FrameSystems.h"
#include "engine/KeyValueStore.h"
#include "engine/MemoryKeyValueStore.h"
#include "engine/Resources.h"
#include "engine/Slider.h"
#include "infra/PlayerSwitches.h"
#include "infra/SplashSceneController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>

namespace crease {
namespace {

// A memory store that also notes every write, in order.
class JournalStore : public MemoryKeyValueStore {
public:
    std::vector<std::string> writes;

protected:
    void Store(std::string_view key, const StoredValue& value) override
    {
        // The view may not outlive the call, so the journal keeps its own copy of the key.
        writes.emplace_back(key);
        MemoryKeyValueStore::Store(key, value);
    }
};

struct Launch : ::testing::Test {
    Launch()
    {
        previousStore = KeyValueStore::SetCurrent(store);
        engine.resources().SetRoot(FIXTURES);
        engine.NewScene("SplashScene");
    }
    ~Launch() override { KeyValueStore::SetCurrent(previousStore); }

    // The launch scene's bar and controller; the bar notes each value with the frame it came in.
    SplashSceneController* Start()
    {
        GameObject* bar = engine.CreateGameObject("Loading");
        slider = bar->AddComponent<Slider>();
        slider->AddListener([this](float value) {
            steps.push_back({value, FrameSystems::Of(engine).time.frameCount()});
            // Holds on to the first copy. In a launch without writes it stays empty and is simply
            // taken again.
            if (storeAtFirstStep.empty())
                storeAtFirstStep = store->writes;
        });
        GameObject* controller = engine.CreateGameObject("SplashSceneController");
        // Inactive until the slider is set, so the controller does not wake without its bar.
        controller->SetActive(false);
        auto* splash = controller->AddComponent<SplashSceneController>();
        splash->slider = slider;
        controller->SetActive(true);
        return splash;
    }

    // Frames at the fixed step until the gameplay scene is there; the frames it took.
    std::int64_t FramesUntilGameplay(std::int64_t limit = 1000)
    {
        // Counted from this call, not from the engine's start; -1 means the limit was reached
        // first.
        for (std::int64_t frame = 1; frame <= limit; ++frame) {
            engine.Update(static_cast<float>(Time::FIXED_STEP));
            if (engine.activeScene().name() == "GameplayScene")
                return frame;
        }
        return -1;
    }

    static inline const std::filesystem::path FIXTURES = std::filesystem::path(CREASE_SOURCE_DIR) / "tests/infra/fixtures";
    std::shared_ptr<JournalStore> store = std::make_shared<JournalStore>();
    std::shared_ptr<KeyValueStore> previousStore;
    Engine engine;
    LogCapture log;
    Handle<Slider> slider;
    struct Step {
        float value;
        std::int64_t frame;
        // Lets whole vectors of steps be compared, with the floats matched exactly.
        bool operator==(const Step&) const = default;
    };
    std::vector<Step> steps;
    std::vector<std::string> storeAtFirstStep;
};

TEST_F(Launch, TheBarFillsInEightStepsThenTheGameplaySceneLoadsAt2Point4Seconds)
{
    Start();
    const std::int64_t loaded = FramesUntilGameplay();
    // The scene starts in the first frame, with the first value; each next value comes 0.3 s
    // (18 frames) after the one before, and the load 2.4 s after the start.
    const std::vector<Step> expected = {{0.2f, 1},  {0.3f, 19},  {0.4f, 37},  {0.6f, 55},
                                        {0.7f, 73}, {0.75f, 91}, {0.8f, 109}, {1.0f, 127}};
    EXPECT_EQ(steps, expected);
    // The sequence starts in frame 1 and the load comes in frame 145: 2.4 s * 60 = 144 frames.
    EXPECT_EQ(loaded - steps.front().frame, 144);
    EXPECT_EQ(FrameSystems::Of(engine).time.targetFrameRate(), 60);
    EXPECT_TRUE(log.Texts().empty()) << log.Texts().front();
}

TEST_F(Launch, TheWaitsFollowTheTimeScale)
{
    FrameSystems::Of(engine).time.SetTimeScale(0.5f);
    Start();
    // Less 1 because the start falls in frame 1; 144 frames become 288 when scaled time runs at
    // half speed.
    EXPECT_EQ(FramesUntilGameplay() - 1, 288) << "twice as many frames at half speed";
}

TEST_F(Launch, TheSequenceStopsWithTheLaunchScene)
{
    SplashSceneController* splash = Start();
    engine.Update(static_cast<float>(Time::FIXED_STEP));
    DestroyImmediate(splash->gameObject());
    // The limit of 200 lies past frame 145, where the load would have come.
    EXPECT_EQ(FramesUntilGameplay(200), -1);
    EXPECT_EQ(steps.size(), 1u);
}

TEST_F(Launch, FirstLaunchStoresTheSwitchesOnBeforeTheBarMoves)
{
    Start();
    engine.Update(static_cast<float>(Time::FIXED_STEP));
    const std::vector<std::string> order = {"first_setting", "sound_on", "music_on", "vibration_on"};
    EXPECT_EQ(storeAtFirstStep, order);
    EXPECT_TRUE(PlayerSwitches::isFirstSetting());
    EXPECT_EQ(PlayerSwitches::music(), 1);
    EXPECT_EQ(PlayerSwitches::sound(), 1);
    EXPECT_EQ(PlayerSwitches::vibration(), 1);
}

TEST_F(Launch, ALaterLaunchKeepsTheSwitchesAsThePlayerSetThem)
{
    PlayerSwitches::isFirstSetting(true);
    PlayerSwitches::music(0);
    PlayerSwitches::vibration(0);
    // The setup above wrote to the journal too, so it is emptied to leave only what the launch
    // writes.
    store->writes.clear();
    Start();
    FramesUntilGameplay();
    EXPECT_TRUE(store->writes.empty());
    EXPECT_EQ(PlayerSwitches::music(), 0);
    EXPECT_EQ(PlayerSwitches::sound(), 0) << "never written, still unset";
    EXPECT_EQ(PlayerSwitches::vibration(), 0);
}

} // namespace
} // namespace crease
