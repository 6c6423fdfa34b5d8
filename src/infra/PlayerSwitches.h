#pragma once

namespace crease {

// The player's music, sound and vibration switches and the first-launch flag, as the launch
// scene, the sound player and the vibration front read and write them. They are the saved keys
// "music_on", "sound_on", "vibration_on" and "first_setting" in the key-value store, in their
// saved forms (docs/formats.md, "Saved data": an int, a flag true only for exactly 1). The
// progress store reads the same keys; this layer sits below it and so reads the store itself.
class PlayerSwitches {
public:
    static constexpr const char* MUSIC_SETTING = "music_on";
    static constexpr const char* SOUND_SETTING = "sound_on";
    static constexpr const char* VIBRATION_SETTING = "vibration_on";
    static constexpr const char* FIRST_SETTING = "first_setting";

    static int music();
    static void music(int value);
    static int sound();
    static void sound(int value);
    static int vibration();
    static void vibration(int value);
    static bool isFirstSetting();
    static void isFirstSetting(bool value);

private:
    PlayerSwitches() = delete;
};

} // namespace crease
