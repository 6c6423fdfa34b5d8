// crease-levels: compiles level sources into the templates the game loads, draws the guide a
// designer paints a level's picture over, and checks compiled levels by playing them.
#include "Compiler.h"
#include "Guide.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace crease::levels;

namespace {

const char* const USAGE =
    "usage: crease-levels guide LevelN [--assets DIR] [--out FILE]\n"
    "       crease-levels compile [--assets DIR] [LevelN ...]\n";

struct Args {
    std::string command;
    fs::path assets = fs::path(CREASE_SOURCE_DIR) / "assets";
    fs::path out;
    std::vector<std::string> levels;
};

bool Parse(int argc, char** argv, Args& args)
{
    if (argc < 2)
        return false;
    args.command = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--assets" || a == "--out") && i + 1 < argc)
            (a == "--assets" ? args.assets : args.out) = argv[++i];
        else if (!a.empty() && a[0] == '-')
            return false;
        else
            args.levels.push_back(a);
    }
    return true;
}

int Guide(const Args& args)
{
    if (args.levels.size() != 1) {
        std::cerr << USAGE;
        return 2;
    }
    const std::string& name = args.levels[0];
    LevelSource source;
    FoldedSheet sheet;
    std::string error;
    if (!ReadLevelSource(args.assets, name, source, error) || !FindWinningOrder(source, sheet, error)) {
        if (error.rfind(source.file, 0) != 0 && !source.file.empty())
            error = source.file + ": " + error;
        std::cerr << "error: " << error << "\n";
        return 1;
    }
    const glm::ivec2 size = WantedPictureSize(sheet);
    const fs::path out = args.out.empty() ? fs::path(CREASE_SOURCE_DIR) / "build" / "level-guides" / (name + ".svg") : args.out;
    if (!WriteFileAtomically(out, GuideSvg(source, sheet, size), error)) {
        std::cerr << "error: " << error << "\n";
        return 1;
    }
    std::cout << name << ": winning order " << OrderText(sheet.order) << "\n"
              << name << ": picture " << size.x << "x" << size.y << " px (the folded sheet, " << sheet.BoxSize().x
              << " x " << sheet.BoxSize().y << " units, from " << sheet.boxMin.x << ", " << sheet.boxMin.y << ")\n"
              << name << ": guide " << out.string() << "\n";
    return 0;
}

int Compile(const Args& args)
{
    std::vector<std::string> names = args.levels.empty() ? ListLevelSources(args.assets) : args.levels;
    if (names.empty()) {
        std::cerr << "error: no level sources under " << (args.assets / "LevelSources").string() << "\n";
        return 1;
    }
    int failed = 0;
    for (const std::string& name : names) {
        CompiledLevel level;
        std::string error;
        if (!CompileLevel(args.assets, name, true, level, error)) {
            std::cerr << "error: " << error << "\n";
            ++failed;
            continue;
        }
        std::cout << name << ": " << level.sheet.paper.size() << " pieces, winning order "
                  << OrderText(level.sheet.order) << ", picture " << level.pictureSize.x << "x" << level.pictureSize.y
                  << " -> Levels/" << name << ".json\n";
    }
    return failed ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    Args args;
    if (!Parse(argc, argv, args)) {
        std::cerr << USAGE;
        return 2;
    }
    if (args.command == "guide")
        return Guide(args);
    if (args.command == "compile")
        return Compile(args);
    std::cerr << USAGE;
    return 2;
}
