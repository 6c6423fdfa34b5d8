/*
 * Translates between the game's values and the forms the key-value store holds. Booleans pass
 * through the int operations, and int arrays through text, written by ArrayToText and parsed by
 * GetIntArray. Each operation goes to the current store and nothing is cached here; the key list
 * is separate state that the reads and writes do not consult.
 */
#include "progress/PrefsAdapter.h"

#include "engine/KeyValueStore.h"

#include "core/Format.h"

#include <charconv>

namespace crease {

namespace {
// Built on first use, so it can be called during static initialisation whatever the order of the
// source files.
std::vector<std::string>& KeyList()
{
    static std::vector<std::string> keys;
    return keys;
}
} // namespace

void PrefsAdapter::SetInt(std::string_view key, int value) { KeyValueStore::Current().SetInt(key, value); }

int PrefsAdapter::GetInt(std::string_view key) { return KeyValueStore::Current().GetInt(key, 0); }

void PrefsAdapter::SetBool(std::string_view key, bool value) { SetInt(key, value ? 1 : 0); }

bool PrefsAdapter::GetBool(std::string_view key) { return GetInt(key) == 1; }

// The separator closes each element instead of standing between two, which keeps the empty array
// "" apart from {0}, written "0|".
std::string PrefsAdapter::ArrayToText(const std::vector<int>& values)
{
    std::string text;
    for (int value : values) {
        text += std::to_string(value);
        text += ARRAY_SEPARATOR;
    }
    return text;
}

void PrefsAdapter::SetIntArray(std::string_view key, const std::vector<int>& values)
{
    KeyValueStore::Current().SetText(key, ArrayToText(values));
}

std::vector<int> PrefsAdapter::GetIntArray(std::string_view key)
{
    KeyValueStore& store = KeyValueStore::Current();
    const std::string text = store.GetText(key);
    std::vector<int> values;
    int unreadable = 0;
    std::size_t start = 0;
    // For "0|2|1|" the pieces start at 0, 2 and 4; `start` then equals the size, 6, so the last
    // separator adds no empty entry.
    while (start < text.size()) {
        std::size_t end = text.find(ARRAY_SEPARATOR, start);
        const bool closed = end != std::string::npos;
        if (!closed)
            end = text.size();
        const std::string_view piece(text.data() + start, end - start);
        int value = 0;
        const auto [ptr, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        // The whole piece must be used up: "12x" parses as 12 but stops early, so the value is put
        // back to 0. An empty piece, a leading space or plus sign, and a number too large for an
        // int fail as well; "-3" is accepted.
        if (ec != std::errc() || ptr != piece.data() + piece.size() || piece.empty()) {
            value = 0;
            ++unreadable;
        }
        // In "0|2" the 2 is kept but still counted, so the missing separator is reported. A piece
        // that is both unclosed and malformed counts twice, which does no harm as the count is
        // only compared with 0.
        if (!closed)
            ++unreadable;
        values.push_back(value);
        start = end + 1;
    }
    if (unreadable > 0 && !store.WarnedAbout(key)) {
        // A damaged list can be as long as the store holds; the warning stays a line.
        std::string read = ArrayToText(values);
        if (read.size() > 60)
            read = Format("{0} entries", values.size());
        store.WarnDamaged(key, Format("holds the text {0}, which is not a list of whole numbers each closed by \"|\"; "
                                      "reading {1} with unreadable entries as 0",
                                      KeyValueStore::Quoted(text), read));
    }
    return values;
}

void PrefsAdapter::SetKeys(std::vector<std::string> keys) { KeyList() = std::move(keys); }

const std::vector<std::string>& PrefsAdapter::Keys() { return KeyList(); }

} // namespace crease
