/*
 * Answers what a LogId says and what it is called, from two constant arrays indexed by the id's
 * number. Both arrays are expanded from the list that also makes the enum, so a given position
 * means the same line in all three.
 */
#include "core/LogText.h"

#include <array>
#include <ostream>

namespace crease {

namespace {
constexpr std::array<std::string_view, static_cast<std::size_t>(LogId::Count)> kTexts = {
    "",
#define CREASE_LOG_TEXT(id, text) text,
    CREASE_LOG_TEXTS(CREASE_LOG_TEXT)
#undef CREASE_LOG_TEXT
};

constexpr std::array<std::string_view, static_cast<std::size_t>(LogId::Count)> kNames = {
    "None",
#define CREASE_LOG_NAME(id, text) #id,
    CREASE_LOG_TEXTS(CREASE_LOG_NAME)
#undef CREASE_LOG_NAME
};

// Count and any number above it map to slot 0, so an id outside the table reads as None with empty
// text instead of indexing past the array.
std::size_t Index(LogId id)
{
    const auto index = static_cast<std::size_t>(id);
    return index < kTexts.size() ? index : 0;
}
} // namespace

std::string_view LogTextOf(LogId id) { return kTexts[Index(id)]; }

std::string_view LogIdName(LogId id) { return kNames[Index(id)]; }

std::ostream& operator<<(std::ostream& out, LogId id) { return out << "LogId::" << LogIdName(id); }

} // namespace crease
