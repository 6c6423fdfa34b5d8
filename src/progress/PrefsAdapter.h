#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace crease {

// How the game's saved values look in the key-value store (KeyValueStore::Current()). The forms
// are part of the saved format: an int is the store's int; a boolean is the int 1 or 0 and reads
// true only for exactly 1; an int array is text, each element's decimal text followed by "|"
// ("0|2|1|", the empty array as ""). Missing keys read 0, false and the empty array.
class PrefsAdapter {
public:
    static constexpr char ARRAY_SEPARATOR = '|';

    static void SetInt(std::string_view key, int value);
    static int GetInt(std::string_view key);
    static void SetBool(std::string_view key, bool value);
    static bool GetBool(std::string_view key);
    static void SetIntArray(std::string_view key, const std::vector<int>& values);
    // A damaged array is read as far as it can be, with one warning naming the key: an entry
    // that is not a whole number reads 0 in its place (so later entries keep their index), and
    // a last entry without its closing "|" is kept.
    static std::vector<int> GetIntArray(std::string_view key);

    static std::string ArrayToText(const std::vector<int>& values);

    // The key list of the store's protected mode. The plain operations above do not use it.
    static void SetKeys(std::vector<std::string> keys);
    static const std::vector<std::string>& Keys();

private:
    PrefsAdapter() = delete;
};

} // namespace crease
