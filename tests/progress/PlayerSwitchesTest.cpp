/*
 * Checks that two sets of accessors over the same saved keys agree, by writing with one and
 * reading with the other in both directions. Each table row holds the four functions for one
 * switch, and one loop runs the same steps over the rows. A last step plants a raw value that
 * neither flag setter can produce.
 */
#include "progress/PlayerPrefsManager.h"

#include "engine/KeyValueStore.h"
#include "engine/MemoryKeyValueStore.h"
#include "infra/PlayerSwitches.h"

#include <gtest/gtest.h>

#include <functional>

namespace crease {
namespace {

// The launch scene, the sound player and the vibration front sit below the progress store and
// read the switches from the saved keys themselves; both sides must see the same values.
TEST(PlayerSwitches, ReadAndWriteWhatTheProgressStoreDoes)
{
    // Starts empty, so the first read of each row sees an unset key.
    auto previous = KeyValueStore::SetCurrent(std::make_shared<MemoryKeyValueStore>());
    const struct {
        const char* name;
        std::function<void(int)> progressWrite;
        std::function<int()> switchRead;
        std::function<void(int)> switchWrite;
        std::function<int()> progressRead;
    } cases[] = {
        {"music", [](int v) { PlayerPrefsManager::music(v); }, [] { return PlayerSwitches::music(); },
         [](int v) { PlayerSwitches::music(v); }, [] { return PlayerPrefsManager::music(); }},
        {"sound", [](int v) { PlayerPrefsManager::sound(v); }, [] { return PlayerSwitches::sound(); },
         [](int v) { PlayerSwitches::sound(v); }, [] { return PlayerPrefsManager::sound(); }},
        {"vibration", [](int v) { PlayerPrefsManager::vibration(v); }, [] { return PlayerSwitches::vibration(); },
         [](int v) { PlayerSwitches::vibration(v); }, [] { return PlayerPrefsManager::vibration(); }},
        {"first setting", [](int v) { PlayerPrefsManager::isFirstSetting(v == 1); },
         [] { return PlayerSwitches::isFirstSetting() ? 1 : 0; }, [](int v) { PlayerSwitches::isFirstSetting(v == 1); },
         [] { return PlayerPrefsManager::isFirstSetting() ? 1 : 0; }},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.switchRead(), 0) << c.name << ": unset reads 0 on both sides";
        c.progressWrite(1);
        EXPECT_EQ(c.switchRead(), 1) << c.name;
        // Writes 0 over the 1 from the other side, so the read that follows cannot pass on a
        // default or on a write that went to a different key.
        c.switchWrite(0);
        EXPECT_EQ(c.progressRead(), 0) << c.name;
    }
    KeyValueStore::Current().SetInt(PlayerPrefsManager::FIRST_SETTING, 2);
    EXPECT_EQ(PlayerSwitches::isFirstSetting(), PlayerPrefsManager::isFirstSetting()) << "a flag is true only for exactly 1";
    KeyValueStore::SetCurrent(previous);
}

} // namespace
} // namespace crease
