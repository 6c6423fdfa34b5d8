/*
 * Turns one level source into the JSON template the game loads, or only checks that it could be.
 * CompileLevel reads the source, searches for a winning fold order, then compares the picture size
 * the folded sheet wants with the size PictureSize finds. Each step feeds on the one before, and
 * the first failure ends the run with a message in `error`. An engine is created only when the
 * template is to be written, and WriteFileAtomically puts it in place as the last step.
 */
#include "Compiler.h"

#include "authoring/PicturePattern.h"

#include "engine/Engine.h"
#include "engine/Resources.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>

namespace crease::levels {

namespace fs = std::filesystem;

// The PNG wins when both files exist: once it opens, the SVG is not consulted, even if the PNG
// turns out unreadable.
bool PictureSize(const fs::path& assetsRoot, const std::string& picture, glm::ivec2& size, std::string& error)
{
    const fs::path png = assetsRoot / (picture + ".png");
    if (std::ifstream in{png, std::ios::binary}) {
        // The signature and the start of the header chunk fill 24 bytes, with width at byte 16 and
        // height at 20. A shorter file fails the read and is reported as no PNG.
        unsigned char header[24] = {};
        in.read(reinterpret_cast<char*>(header), sizeof header);
        if (in && header[1] == 'P' && header[2] == 'N' && header[3] == 'G') {
            // Big-endian: bytes 0, 0, 4, 0 give 1024.
            auto be = [&](int at) {
                return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
            };
            size = {be(16), be(20)};
            return true;
        }
        error = "assets/" + picture + ".png is not a PNG file";
        return false;
    }
    std::ifstream svg{assetsRoot / (picture + ".svg"), std::ios::binary};
    if (!svg) {
        error = picture + " has no assets/" + picture + ".svg / .png";
        return false;
    }
    std::stringstream text;
    text << svg.rdbuf();
    const std::string s = text.str();
    std::smatch element;
    if (!std::regex_search(s, element, std::regex("<svg\\b[^>]*>"))) {
        error = "assets/" + picture + ".svg has no <svg> element";
        return false;
    }
    const std::string tag = element.str();
    std::smatch w, h;
    // The leading whitespace keeps `stroke-width` from matching as `width`. Plain numbers and px
    // pass; "100%" or "20mm" do not.
    const std::regex width("\\swidth\\s*=\\s*\"\\s*([0-9.]+)\\s*(px)?\\s*\""),
        height("\\sheight\\s*=\\s*\"\\s*([0-9.]+)\\s*(px)?\\s*\"");
    if (!std::regex_search(tag, w, width) || !std::regex_search(tag, h, height)) {
        error = "assets/" + picture + ".svg gives no width and height in pixels on its <svg> element";
        return false;
    }
    size = {static_cast<int>(std::lround(std::stod(w[1]))), static_cast<int>(std::lround(std::stod(h[1])))};
    return true;
}

bool WriteFileAtomically(const fs::path& path, const std::string& text, std::string& error)
{
    // The result is not looked at here: without the folder, opening the temporary file fails below
    // and reports it.
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::random_device seed;
    const fs::path temp = path.parent_path() /
                          ("." + path.filename().string() + "." + std::to_string(seed()) + ".tmp");
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        // Closing flushes the buffer, so a full disk may show only now; the stream is tested after
        // it.
        out.close();
        if (!out) {
            error = temp.string() + ": cannot be written";
            fs::remove(temp, ec);
            return false;
        }
    }
    fs::rename(temp, path, ec);
    if (ec) {
        error = path.string() + ": cannot be replaced (" + ec.message() + ")";
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

bool CompileLevel(const fs::path& assetsRoot, const std::string& name, bool write, CompiledLevel& out,
                  std::string& error)
{
    out = CompiledLevel{};
    if (!ReadLevelSource(assetsRoot, name, out.source, error))
        return false;
    const LevelSource& source = out.source;
    const bool pattern = IsPatternPicture(source.picture);
    const fs::path picture = assetsRoot / source.picture;
    if (!pattern && !fs::exists(picture.string() + ".svg") && !fs::exists(picture.string() + ".png")) {
        error = source.file + ": picture " + source.picture + " has no assets/" + source.picture + ".svg / .png";
        return false;
    }
    std::string why;
    if (!FindWinningOrder(source, out.sheet, why)) {
        error = source.file + ": " + why;
        return false;
    }
    out.wantedSize = WantedPictureSize(out.sheet);
    // A pattern is drawn at the size the sheet wants.
    if (pattern)
        out.pictureSize = out.wantedSize;
    else if (!PictureSize(assetsRoot, source.picture, out.pictureSize, why)) {
        error = source.file + ": picture " + why;
        return false;
    }
    if (!CheckPictureShape(source, out.wantedSize, out.pictureSize, error))
        return false;
    // A check ends here, so errors from BuildTemplate appear only when writing.
    if (!write)
        return true;
    Engine engine;
    engine.resources().SetRoot(assetsRoot);
    nlohmann::json document;
    if (!BuildTemplate(engine, source, out.sheet, document, error))
        return false;
    return WriteFileAtomically(assetsRoot / "Levels" / (name + ".json"), document.dump(1) + "\n", error);
}

} // namespace crease::levels
