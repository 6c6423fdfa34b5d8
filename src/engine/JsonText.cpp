/*
 * Reads JSON text that may be broken, and turns JSON values and keys into short pieces of log
 * lines. ParseJson counts brackets first and then parses; only when that parse fails does it read
 * the text again with WhereSax, which rebuilds the field path to the failure. Keys in that path go
 * through KeyForPath, and JsonForLog walks a value with AppendBounded until its budget is spent.
 * No state is kept between calls.
 */
#include "engine/JsonText.h"

#include "core/Format.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace crease {

using json = nlohmann::json;

namespace {

// Where the first bracket beyond `maxDepth` opens, or npos. Counting brackets outside texts is
// enough: what it lets through cannot nest deeper once parsed.
std::size_t TooDeepAt(std::string_view text, int maxDepth)
{
    int depth = 0;
    bool inString = false, escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Brackets inside a text are data, and an escaped quote does not end the text: in "a\"["
        // the bracket is not counted.
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string_view::npos;
}

// Follows the field path while reading, only to say where a document that failed went wrong.
class WhereSax : public nlohmann::json_sax<json> {
public:
    std::size_t position = 0;
    std::string token;
    int errorId = 0;

    // An array level gives its index, an object level its current key. If the second number of a
    // position list fails, the innermost index is still 0 from the first number, and adding one
    // gives objects[0].transform.position[1]. Outer arrays have already counted the element that
    // is open.
    std::string Path() const
    {
        std::string out;
        for (std::size_t i = 0; i < stack.size(); ++i) {
            const Level& level = stack[i];
            if (level.isArray) {
                // The value that failed is not counted yet.
                const long index = level.index + (i + 1 == stack.size() ? 1 : 0);
                out += "[" + std::to_string(index < 0 ? 0 : index) + "]";
            } else if (level.hasKey) {
                out += (out.empty() ? "" : ".") + KeyForPath(level.key);
            }
        }
        constexpr std::size_t MAX_PATH = 200;
        if (out.size() > MAX_PATH) {
            // The end of the path is kept, being nearest the failure. The cut moves past UTF-8
            // continuation bytes so that the rest starts on a whole character.
            std::size_t cut = out.size() - MAX_PATH;
            while (cut < out.size() && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
                ++cut;
            out = "..." + out.substr(cut);
        }
        return out;
    }

    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override
    {
        Value();
        stack.push_back({false, false, {}, -1});
        return true;
    }
    bool key(string_t& k) override
    {
        stack.back().hasKey = true;
        stack.back().key = k;
        return true;
    }
    bool end_object() override
    {
        stack.pop_back();
        return true;
    }
    bool start_array(std::size_t) override
    {
        // Counted in the parent before the new level is pushed; afterwards the count would go to
        // the new level.
        Value();
        stack.push_back({true, false, {}, -1});
        return true;
    }
    bool end_array() override
    {
        stack.pop_back();
        return true;
    }
    bool parse_error(std::size_t at, const std::string& lastToken, const nlohmann::detail::exception& ex) override
    {
        position = at;
        token = lastToken;
        errorId = ex.id;
        return false;
    }

private:
    struct Level {
        bool isArray;
        bool hasKey;
        std::string key;
        long index;
    };
    std::vector<Level> stack;

    bool Value()
    {
        if (!stack.empty() && stack.back().isArray)
            ++stack.back().index;
        return true;
    }
};

// Checks the characters only, not number syntax. A token such as 1e400 passes and is shown bare.
bool PlainNumber(std::string_view token)
{
    if (token.empty() || token.size() > 40)
        return false;
    for (char c : token)
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'))
            return false;
    return true;
}

// `max` bounds the whole of `out`, not this one value, so nested calls share a budget. With max 1
// the list [1, 2] gives [...]: the opening bracket uses the budget, the loop stops before the
// first item, and the closing bracket is still written.
void AppendBounded(const json& value, std::string& out, std::size_t max)
{
    if (out.size() >= max)
        return;
    switch (value.type()) {
    case json::value_t::string:
        out += QuoteForLog(value.get_ref<const std::string&>(), max - out.size());
        return;
    case json::value_t::array:
    case json::value_t::object: {
        const bool isArray = value.is_array();
        out += isArray ? '[' : '{';
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            // Every level writes at least a bracket, so the budget also bounds the depth.
            if (out.size() >= max) {
                out += "...";
                break;
            }
            if (!first)
                out += ", ";
            first = false;
            // The separator may have used up the budget; subtracting then would wrap round to a
            // huge size, so the key gets 1.
            if (!isArray)
                out += QuoteForLog(it.key(), max > out.size() ? max - out.size() : 1) + ": ";
            AppendBounded(*it, out, max);
        }
        out += isArray ? ']' : '}';
        return;
    }
    default:
        out += value.dump(); // a number, true, false or null: short
    }
}

} // namespace

bool ParseJson(std::string_view text, json& out, std::string& problem, int maxDepth)
{
    // Done ahead of the parse, so that no deep document is built. This offset counts from 0 and
    // the parser's positions from 1, hence the + 1.
    if (const std::size_t at = TooDeepAt(text, maxDepth); at != std::string_view::npos) {
        problem = "nests deeper than " + std::to_string(maxDepth) + " levels (at byte " + std::to_string(at + 1) + ")";
        return false;
    }
    out = json::parse(text.begin(), text.end(), nullptr, false);
    if (!out.is_discarded())
        return true;
    // Leaves the caller null instead of the library's discarded value.
    out = nullptr;
    WhereSax where;
    json::sax_parse(text.begin(), text.end(), &where);
    const std::string byte = " (at byte " + std::to_string(where.position) + ")";
    // 406 is the library's id for a number too large to hold; the path is given only for this
    // error.
    if (where.errorId == 406) {
        const std::string path = where.Path();
        const std::string number = PlainNumber(where.token) ? where.token : QuoteForLog(where.token, 40);
        problem = (path.empty() ? "" : path + ": ") + "the number " + number + " is out of range" + byte;
    } else {
        problem = "is not well-formed JSON" + byte;
    }
    return false;
}

std::string JsonForLog(const json& value, std::size_t max)
{
    std::string out;
    AppendBounded(value, out, max);
    return out;
}

std::string KeyForPath(std::string_view key)
{
    constexpr std::size_t MAX_KEY = 40;
    bool plain = !key.empty() && key.size() <= MAX_KEY;
    // A dot or bracket in a key would read as path syntax, so such a key is quoted, as are empty,
    // long and non-ASCII ones.
    for (char c : key)
        plain = plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
    return plain ? std::string(key) : QuoteForLog(key, MAX_KEY);
}

} // namespace crease
