// The scenes the game ships, read with every type the game registers: they must load without a
// single error or warning, and the gameplay scene must carry its sound player.
#include "core/Log.h"
#include "engine/AudioBackend.h"
#include "engine/Engine.h"
#include "engine/KeyValueStore.h"
#include "engine/MemoryKeyValueStore.h"
#include "engine/Resources.h"
#include "infra/DataManager.h"
#include "infra/EventDispatcher.h"
#include "infra/PlayerSwitches.h"
#include "infra/SoundManager.h"
#include "infra/VibrationManager.h"
#include "level/GameTypes.h"
#include "services/NoAds.h"
#include "services/TelemetryManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace crease {
namespace {

struct ShippedScenes : ::testing::Test {
    ShippedScenes()
    {
        previousStore = KeyValueStore::SetCurrent(std::make_shared<MemoryKeyValueStore>());
        previousBackend = AudioBackend::SetCurrent(backend);
        EventDispatcher::Instance().ClearAllListener();
        RegisterGameTypes();
        TelemetryManager::started = false; // once per process in the game; once per test here
        DataManager::cachedInstance = nullptr;
        engine.resources().SetRoot(std::filesystem::path(CREASE_SOURCE_DIR) / "assets");
    }
    ~ShippedScenes() override
    {
        TelemetryManager::started = false;
        DataManager::cachedInstance = nullptr;
        EventDispatcher::Instance().ClearAllListener();
        AudioBackend::SetCurrent(previousBackend);
        KeyValueStore::SetCurrent(previousStore);
    }

    std::shared_ptr<SilentAudioBackend> backend = std::make_shared<SilentAudioBackend>();
    std::shared_ptr<KeyValueStore> previousStore;
    std::shared_ptr<AudioBackend> previousBackend;
    LogCapture log;
    Engine engine;
};

TEST_F(ShippedScenes, EachLoadsWithoutAnErrorOrWarning)
{
    for (const char* scene : {"SplashScene", "GameplayScene"}) {
        log.Clear();
        ASSERT_TRUE(engine.LoadScene(scene)) << scene << ": " << (log.Texts().empty() ? "" : log.Texts().front());
        for (int frame = 0; frame < 3; ++frame)
            engine.Update(1.0f / 60.0f);
        // The app-open policy writes each failed load's reason as an error line; with no ads in
        // the build that is the one reason it can have.
        std::vector<std::string> errors = log.Texts(LogLevel::Error);
        std::erase(errors, NoAppOpenAdSource::NO_FILL);
        EXPECT_TRUE(errors.empty()) << scene << ": " << errors.front();
        EXPECT_TRUE(log.Texts(LogLevel::Warning).empty()) << scene << ": " << log.Texts(LogLevel::Warning).front();
    }
}

TEST_F(ShippedScenes, TheGameplaySceneWiresTheSoundPlayer)
{
    PlayerSwitches::music(1);
    PlayerSwitches::sound(1);
    ASSERT_TRUE(engine.LoadScene("GameplayScene")) << (log.Texts().empty() ? "" : log.Texts().front());
    engine.Update(1.0f / 60.0f);
    ASSERT_TRUE(SoundManager::instance);
    EXPECT_EQ(backend->Playing(), (std::vector<std::string>{"Sounds/Music"}));
    EXPECT_TRUE(backend->History().front().loop);
    EXPECT_NE(engine.FindObjectOfType<VibrationManager>(), nullptr);
    EXPECT_NE(engine.Find("Level Holder"), nullptr);
}

} // namespace
} // namespace crease
