/*
 * Keeps the saved levels as one text under one key, their codes divided by a separator. List, Add,
 * Remove and Contains read the store anew through Read, which leaves out what does not decode; Add
 * and Remove then store the changed list through Write. Nothing is held between calls, so an index
 * is good only until the list next changes. Names are not stored apart: NameOf takes them from the
 * decoded source.
 */
#include "progress/MadeHereLevels.h"

#include "core/LevelCode.h"
#include "engine/KeyValueStore.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string_view>

namespace crease {

namespace {

// A code containing this character would be split in two on reading.
constexpr char SEPARATOR = '|';

std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    // Blank text must return here, as substr would throw on a start of npos.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Finds the top-level "name" without building the document: the source is outside input and
// may nest without end, which a streaming read stops early.
class NameReader : public nlohmann::json_sax<nlohmann::json> {
public:
    std::string name;

    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t& value) override
    {
        // Depth 1 is the outermost object: {"meta":{"name":"a"},"name":"b"} gives b. If the key is
        // repeated there, the last string wins.
        if (depth == 1 && nameNext)
            name = value;
        return Value();
    }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override { return Open(); }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(); }
    bool end_array() override { return Close(); }
    bool key(string_t& value) override
    {
        // Holds for the very next value only; Value and Open clear it, so a name given as a list
        // or an object is passed over.
        nameNext = depth == 1 && value == "name";
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    static constexpr int MAX_DEPTH = 16;
    bool Value()
    {
        nameNext = false;
        return true;
    }
    bool Open()
    {
        nameNext = false;
        // Returning false ends the parse at the 17th nested level; a name read before that is
        // kept.
        return ++depth <= MAX_DEPTH;
    }
    bool Close()
    {
        --depth;
        return true;
    }
    int depth = 0;
    bool nameNext = false;
};

// Read fills codes and sources in step. Add and Remove change only the codes afterwards, which is
// enough for Write, as it uses no sources.
struct Stored {
    std::vector<std::string> codes;
    std::vector<std::string> sources;
    std::size_t dropped = 0;
};

Stored Read()
{
    Stored stored;
    KeyValueStore& store = KeyValueStore::Current();
    const std::optional<StoredValue> value = store.Get(MadeHereLevels::KEY);
    if (!value)
        return stored;
    const std::string* text = std::get_if<std::string>(&*value);
    if (text == nullptr) {
        store.WarnDamaged(MadeHereLevels::KEY, "not a list of level codes; read as no levels");
        // Counts the whole unreadable value as one entry, so that the next Write reports it as
        // gone.
        stored.dropped = 1;
        return stored;
    }
    std::size_t start = 0;
    while (start < text->size()) {
        std::size_t end = text->find(SEPARATOR, start);
        // Write puts a separator after each code, but a last code without one is read too.
        if (end == std::string::npos)
            end = text->size();
        const std::string code = text->substr(start, end - start);
        start = end + 1;
        // The length is tested first so that an overlong piece is never decoded.
        const LevelCode::Decoded decoded =
            code.size() <= MadeHereLevels::MAX_CODE ? LevelCode::Decode(code) : LevelCode::Decoded{};
        const bool fits = stored.codes.size() < MadeHereLevels::MAX_LEVELS;
        // The first of two equal codes stays. Repeats, undecodable pieces and those beyond the
        // limit all count as dropped and disappear from the store with the next Write.
        if (decoded.ok && fits && std::find(stored.codes.begin(), stored.codes.end(), code) == stored.codes.end()) {
            stored.codes.push_back(code);
            stored.sources.push_back(decoded.source);
        } else {
            ++stored.dropped;
        }
    }
    if (stored.dropped > 0)
        store.WarnDamaged(MadeHereLevels::KEY, std::to_string(stored.dropped) +
                                                   " entries are not level codes (or are one too many); left out");
    return stored;
}

void Write(const Stored& stored)
{
    std::string text;
    for (const std::string& code : stored.codes)
        text += code + SEPARATOR;
    KeyValueStore::Current().SetText(MadeHereLevels::KEY, text);
    // The warning on reading named the key; this says the damaged part is now gone.
    if (stored.dropped > 0)
        KeyValueStore::Current().WarnDamaged(MadeHereLevels::KEY,
                                             "rewritten without its " + std::to_string(stored.dropped) + " damaged entries");
}

} // namespace

std::string MadeHereLevels::NameOf(const std::string& source, std::size_t index)
{
    NameReader reader;
    // The result is not needed: a broken source leaves either the name read so far or an empty
    // one. The last argument lets text follow the document without an error.
    nlohmann::json::sax_parse(source, &reader, nlohmann::json::input_format_t::json, false);
    std::string name = Trimmed(reader.name);
    if (name.size() > MAX_NAME) {
        // Cut before the character the limit falls in, never inside it.
        std::size_t cut = MAX_NAME;
        // Bytes of the form 10xxxxxx continue a UTF-8 character. If the limit falls on the third
        // byte of one, the cut moves back two bytes to its start and the whole character goes.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        name = Trimmed(name.substr(0, cut));
    }
    // The fallback counts from one, so index 0 becomes "MADE HERE 1".
    return name.empty() ? "MADE HERE " + std::to_string(index + 1) : name;
}

std::vector<MadeHereLevel> MadeHereLevels::List()
{
    const Stored stored = Read();
    std::vector<MadeHereLevel> levels;
    for (std::size_t i = 0; i < stored.codes.size(); ++i)
        levels.push_back({NameOf(stored.sources[i], i), stored.codes[i]});
    return levels;
}

bool MadeHereLevels::Add(const std::string& given, std::string& error)
{
    const std::string code = Trimmed(given);
    if (code.size() > MAX_CODE) {
        error = "This level is too large to keep.";
        return false;
    }
    if (!LevelCode::Decode(code).ok) {
        error = "This is not a level that can be kept.";
        return false;
    }
    Stored stored = Read();
    // Tested before the limit, so a full album still says that the level is already there. As in
    // Contains, codes are compared as trimmed text.
    if (std::find(stored.codes.begin(), stored.codes.end(), code) != stored.codes.end()) {
        error = "This level is already in the album.";
        return false;
    }
    if (stored.codes.size() >= MAX_LEVELS) {
        error = "The album holds " + std::to_string(MAX_LEVELS) + " levels made here; remove one first.";
        return false;
    }
    stored.codes.push_back(code);
    Write(stored);
    return true;
}

bool MadeHereLevels::Remove(std::size_t index)
{
    Stored stored = Read();
    // Returns before Write, so a bad index leaves the stored text as it was.
    if (index >= stored.codes.size())
        return false;
    stored.codes.erase(stored.codes.begin() + static_cast<std::ptrdiff_t>(index));
    Write(stored);
    return true;
}

bool MadeHereLevels::Contains(const std::string& code)
{
    const Stored stored = Read();
    return std::find(stored.codes.begin(), stored.codes.end(), Trimmed(code)) != stored.codes.end();
}

} // namespace crease
