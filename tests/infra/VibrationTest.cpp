/*
 * Checks that the vibration calls obey the player's stored switch and that the haptics are
 * initialised by a scene component. The fixture swaps in an in-memory store and a haptics object
 * that writes its pulses to the log, so a test sets the switch, calls the manager and compares the
 * captured log lines. The previous store and haptics are put back when the fixture is destroyed.
 */
#include "core/Log.h"
#include "engine/Engine.h"
#include "engine/Haptics.h"
#include "engine/KeyValueStore.h"
#include "engine/MemoryKeyValueStore.h"
#include "infra/PlayerSwitches.h"
#include "infra/VibrationManager.h"

#include <gtest/gtest.h>

namespace crease {
namespace {

struct Vibration : ::testing::Test {
    Vibration()
    {
        previousStore = KeyValueStore::SetCurrent(std::make_shared<MemoryKeyValueStore>());
        // The member initialisers run before this body, so haptics already points at an object
        // here.
        previousHaptics = Haptics::SetCurrent(haptics);
    }
    ~Vibration() override
    {
        Haptics::SetCurrent(previousHaptics);
        KeyValueStore::SetCurrent(previousStore);
    }
    std::shared_ptr<LogHaptics> haptics = std::make_shared<LogHaptics>();
    std::shared_ptr<KeyValueStore> previousStore;
    std::shared_ptr<Haptics> previousHaptics;
    LogCapture log;
};

TEST_F(Vibration, PulsesFollowTheSwitchReadAtEachPulse)
{
    // The never-written case has to come first: the cases share one store, and once a value is
    // written no later case can find the switch unset.
    const struct {
        const char* stored; // nullptr: never written
        int value;
        std::vector<std::string> lines;
    } cases[] = {
        {nullptr, 0, {}},
        {"off", 0, {}},
        {"on", 1, {"Haptics: 50 ms pulse", "Haptics: 100 ms pulse"}},
        {"any other number counts as on", 3, {"Haptics: 50 ms pulse", "Haptics: 100 ms pulse"}},
    };
    for (const auto& c : cases) {
        log.Clear();
        if (c.stored)
            PlayerSwitches::vibration(c.value);
        VibrationManager::SoftVibration();
        VibrationManager::HardVibration();
        EXPECT_EQ(log.Texts(), c.lines) << (c.stored ? c.stored : "never written");
    }
}

TEST_F(Vibration, TheSceneComponentInitialisesTheHapticsWhenItStarts)
{
    Engine engine;
    engine.CreateGameObject("Vibration")->AddComponent<VibrationManager>();
    EXPECT_FALSE(haptics->initialised());
    // Adding the component is not enough; its start runs within the first update.
    engine.Update(1.0f / 60.0f);
    EXPECT_TRUE(haptics->initialised());
}

} // namespace
} // namespace crease
