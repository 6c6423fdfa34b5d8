/*
 * Reads and writes the player's settings straight in the current key-value store, with no copy
 * kept here, so a getter sees what was last set there.
 */
#include "infra/PlayerSwitches.h"

#include "engine/KeyValueStore.h"

namespace crease {

int PlayerSwitches::music() { return KeyValueStore::Current().GetInt(MUSIC_SETTING, 0); }
void PlayerSwitches::music(int value) { KeyValueStore::Current().SetInt(MUSIC_SETTING, value); }
int PlayerSwitches::sound() { return KeyValueStore::Current().GetInt(SOUND_SETTING, 0); }
void PlayerSwitches::sound(int value) { KeyValueStore::Current().SetInt(SOUND_SETTING, value); }
int PlayerSwitches::vibration() { return KeyValueStore::Current().GetInt(VIBRATION_SETTING, 0); }
void PlayerSwitches::vibration(int value) { KeyValueStore::Current().SetInt(VIBRATION_SETTING, value); }
// Only a stored 1 counts as true; a missing key reads as 0 and so gives false.
bool PlayerSwitches::isFirstSetting() { return KeyValueStore::Current().GetInt(FIRST_SETTING, 0) == 1; }
void PlayerSwitches::isFirstSetting(bool value) { KeyValueStore::Current().SetInt(FIRST_SETTING, value ? 1 : 0); }

} // namespace crease
