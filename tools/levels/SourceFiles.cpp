/*
 * Finds and reads the level source files under the assets root. Reading takes the whole file in
 * binary mode and leaves all checking to ParseLevelSourceText; listing collects file stems and
 * sorts them by a key that understands numbers.
 */
#include "SourceFiles.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <tuple>

namespace crease::levels {

namespace fs = std::filesystem;

bool ReadLevelSource(const fs::path& assetsRoot, const std::string& name, LevelSource& out, std::string& error,
                     std::string* text)
{
    const std::string file = "LevelSources/" + name + ".json";
    std::ifstream in(assetsRoot / file, std::ios::binary);
    if (!in) {
        error = file + ": cannot be read (looked under " + assetsRoot.string() + ")";
        return false;
    }
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string read = bytes.str();
    const bool parsed = ParseLevelSourceText(read, file, out, error);
    // The text is handed out even when parsing failed, and moved only after the parser has used
    // it.
    if (text)
        *text = std::move(read);
    return parsed;
}

std::vector<std::string> ListLevelSources(const fs::path& assetsRoot)
{
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator(assetsRoot / "LevelSources", ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            names.push_back(entry.path().stem().string());
    // Numbers in the name compare as numbers: Level2 before Level10.
    auto key = [](const std::string& s) {
        // Level10 gives ("Level", 10, "Level10"). A name without digits is its own head with
        // number -1, and the full name breaks ties such as Level2 and Level02.
        std::size_t digits = s.find_first_of("0123456789");
        const std::string head = s.substr(0, digits);
        const long number = digits == std::string::npos ? -1 : std::strtol(s.c_str() + digits, nullptr, 10);
        return std::tuple(head, number, s);
    };
    std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) { return key(a) < key(b); });
    return names;
}

} // namespace crease::levels
