#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace crease {

struct MadeHereLevel {
    std::string name;
    std::string code; // a level code (core/LevelCode.h)
};

// The levels made or saved on this device, for the album's "made here" page: level codes kept
// under one saved key (KEY, docs/formats.md), oldest first. They are never part of the rotation
// and touch no other key. Saved data is outside input: an entry that is not a level code is left
// out of the list with a warning naming the key, and dropped, with another, at the next write.
class MadeHereLevels {
public:
    static constexpr const char* KEY = "made_here_levels";
    // Room for one album page of them, and a bound on what a damaged or hostile value can cost.
    static constexpr std::size_t MAX_LEVELS = 24;
    static constexpr std::size_t MAX_CODE = 4096;
    // Longest name taken from a source; a longer one is cut.
    static constexpr std::size_t MAX_NAME = 24;

    static std::vector<MadeHereLevel> List();
    // Appends the level of `code` (surrounding whitespace ignored). False, storing nothing, with
    // `error` a sentence for the player, when the code is not a level, is too long, is already
    // in the list, or the list is full.
    static bool Add(const std::string& code, std::string& error);
    // False when there is no level at `index`.
    static bool Remove(std::size_t index);
    static bool Contains(const std::string& code);

    // The name a level is listed under: the source's "name", else "MADE HERE n" for the n-th.
    static std::string NameOf(const std::string& source, std::size_t index);

private:
    MadeHereLevels() = delete;
};

} // namespace crease
