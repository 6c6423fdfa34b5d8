// crease-levels: compiles level sources into the templates the game loads, draws the guide a
// designer paints a level's picture over, and checks compiled levels by playing them.
#include "Assembly.h"
#include "Compiler.h"
#include "ContactSheet.h"
#include "Guide.h"
#include "LevelSession.h"
#include "Solver.h"
#include "TapCheck.h"

#include "authoring/PicturePattern.h"
#include "core/LevelCode.h"
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "level/BaseLevel.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace crease;
using namespace crease::levels;

namespace {

const char* const USAGE =
    "usage: crease-levels guide LevelN [--assets DIR] [--out FILE]\n"
    "       crease-levels compile [--check] [--assets DIR] [LevelN ...]\n"
    "       crease-levels check [--assets DIR] [LevelN ...]\n"
    "       crease-levels play LevelN --order 0,1,2 [--assets DIR]\n"
    "       crease-levels preview [--assets DIR] [--out FILE] [LevelN ...]\n"
    "       crease-levels code LevelN   (the level as a code to share: crease --level CODE, or #level=CODE)\n"
    "       crease-levels taps LevelN [--assets DIR]   (where a player taps to win it, and to fail it first)\n";

struct Args {
    std::string command;
    fs::path assets = fs::path(CREASE_SOURCE_DIR) / "assets";
    fs::path out;
    std::vector<std::string> levels;
    bool check = false;
    std::vector<int> order;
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
        else if (a == "--order" && i + 1 < argc) {
            std::stringstream list(argv[++i]);
            for (std::string item; std::getline(list, item, ',');)
                args.order.push_back(std::atoi(item.c_str()));
        } else if (a == "--check")
            args.check = true;
        else if (!a.empty() && a[0] == '-')
            return false;
        else
            args.levels.push_back(a);
    }
    return true;
}

// The one level a command names, read and folded in its winning order. Else the exit code: 2
// for a command line without exactly one level, 1 (with the error) for a source that fails.
int ReadOneLevel(const Args& args, LevelSource& source, FoldedSheet& sheet)
{
    if (args.levels.size() != 1) {
        std::cerr << USAGE;
        return 2;
    }
    std::string error;
    if (!ReadLevelSource(args.assets, args.levels[0], source, error) || !FindWinningOrder(source, sheet, error)) {
        if (error.rfind(source.file, 0) != 0 && !source.file.empty())
            error = source.file + ": " + error;
        std::cerr << "error: " << error << "\n";
        return 1;
    }
    return 0;
}

int Guide(const Args& args)
{
    LevelSource source;
    FoldedSheet sheet;
    if (const int failed = ReadOneLevel(args, source, sheet))
        return failed;
    const std::string& name = args.levels[0];
    std::string error;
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
    glm::ivec2 has{0};
    std::string none;
    if (PictureSize(args.assets, source.picture, has, none)) {
        const double off = (static_cast<double>(has.x) / has.y) / (static_cast<double>(size.x) / size.y) - 1.0;
        std::cout << name << ": " << source.picture << " is " << has.x << "x" << has.y
                  << (std::abs(off) <= PICTURE_RATIO_TOLERANCE ? ", the right shape" : ", not the shape the sheet wants")
                  << "\n";
    }
    return 0;
}

// The file a level's errors name: its source when there is one, else its template.
std::string FileOf(const fs::path& assets, const std::string& name)
{
    return fs::exists(assets / "LevelSources" / (name + ".json")) ? "LevelSources/" + name + ".json"
                                                                   : "Levels/" + name + ".json";
}

// Plays a compiled level every way the rules allow, then each winning order as a player would,
// checking the picture it assembles. Prints the counts; every finding goes to stderr.
bool CheckLevel(const fs::path& assets, const std::string& name)
{
    const std::string file = FileOf(assets, name);
    SolveCounts counts;
    std::string error;
    if (!Solve(assets, name, counts, error)) {
        std::cerr << "error: " << (error.rfind(file, 0) == 0 ? "" : file + ": ") << error << "\n";
        return false;
    }
    std::vector<std::string> errors = SolveErrors(counts, file);
    // Each winning order played at the game's own pace, to its "Wining", and its picture looked at.
    for (std::size_t k = 0; k < counts.distinctLooks.size(); ++k) {
        const std::vector<int>& order = counts.distinctLooks[k];
        std::unique_ptr<LevelSession> session = LevelSession::Open(assets, name, error);
        if (!session) {
            errors.push_back(file + ": " + error);
            break;
        }
        for (int line : order)
            session->Tap(line);
        if (!session->won()) {
            errors.push_back(file + ": the winning order " + OrderText(order) + " played tap by tap never logs \"Wining\"");
            continue;
        }
        if (k == 0)
            std::cout << name << ": played " << OrderText(order) << " headless: Wining\n";
        BaseLevel& level = session->level();
        const std::string picture =
            level._meshFolder ? session->engine().resources().PathOf(level._meshFolder->mainImageTexture.get()) : "";
        const AssemblyResult assembled = CheckAssembly(*session, picture);
        const bool assembles = assembled.ok();
        if (assembles && k == 0)
            std::cout << name << ": the picture assembles (" << assembled.wrongPixels << " of "
                      << assembled.opaquePixels << " picture pixels differ)\n";
        if (!assembles)
            errors.push_back(file + ": the picture does not assemble in the order " + OrderText(order) + ": " +
                             std::to_string(assembled.wrongPixels) + " of " + std::to_string(assembled.opaquePixels) +
                             " picture pixels wrong, " + assembled.where);
    }
    std::cout << name << ": " << CountsText(counts) << "\n";
    // Taps as a player makes them, along the first winning order.
    if (!counts.winningOrders.empty()) {
        TapCounts taps;
        if (!CheckTaps(assets, name, file, counts.winningOrders.front(), taps, error))
            errors.push_back(file + ": " + error);
        std::cout << name << ": " << TapCountsText(taps) << "\n";
        errors.insert(errors.end(), taps.findings.begin(), taps.findings.end());
    }
    if (!counts.afterFailure.empty())
        std::cerr << "warning: " << file << ": " << counts.afterFailure << "\n";
    for (const std::string& e : errors)
        std::cerr << "error: " << e << "\n";
    return errors.empty();
}

// Taps the lines in the given order at the game's pace and prints, after each tap, where every
// piece of the plain paper layer lies: for finding out why a level plays the way it does.
int Play(const Args& args)
{
    if (args.levels.size() != 1) {
        std::cerr << USAGE;
        return 2;
    }
    std::string error;
    std::unique_ptr<LevelSession> session = LevelSession::Open(args.assets, args.levels[0], error);
    if (!session) {
        std::cerr << "error: " << error << "\n";
        return 1;
    }
    BaseLevel& level = session->level();
    for (int line : args.order) {
        session->Tap(line);
        std::cout << "tap " << line << ": folded " << OrderText(level.foldedlines) << "\n";
        for (std::size_t i = 0; i < level.paperPieceCreator->pieceCache.size(); ++i) {
            BasePiece* piece = level.paperPieceCreator->pieceCache[i].Get();
            std::cout << "  " << piece->gameObject()->name << " folds [" << OrderText(piece->foldLines) << "] marks ["
                      << OrderText(piece->leftSideOfLines) << "] at " << level.paperPieceCreator->polygonCache[i]->ToString()
                      << "\n";
        }
    }
    std::cout << (session->won() ? "Wining\n" : "not won\n");
    return 0;
}

// One picture of every compiled level, flat and folded in its winning order.
int Preview(const Args& args)
{
    std::vector<SheetEntry> entries;
    std::vector<std::string> names = args.levels.empty() ? ListLevelSources(args.assets) : args.levels;
    int failed = 0;
    for (const std::string& name : names) {
        if (!fs::exists(args.assets / "Levels" / (name + ".json")))
            continue; // not compiled (yet)
        LevelSource source;
        FoldedSheet sheet;
        std::string error;
        if (!ReadLevelSource(args.assets, name, source, error) || !FindWinningOrder(source, sheet, error)) {
            std::cerr << "error: " << (error.rfind("LevelSources/", 0) == 0 ? "" : source.file + ": ") << error << "\n";
            ++failed;
            continue;
        }
        entries.push_back({name, sheet.order});
    }
    const fs::path out = args.out.empty() ? fs::path(CREASE_SOURCE_DIR) / "build" / "level-preview.png" : args.out;
    std::error_code ec;
    fs::create_directories(out.parent_path(), ec);
    std::string error;
    std::size_t drawn = 0;
    const auto progress = [&](const std::string& name) {
        std::cerr << "preview: drawing " << name << " (" << ++drawn << " of " << entries.size() << ")\n";
    };
    if (entries.empty() || !WriteContactSheet(args.assets, entries, out, error, progress)) {
        std::cerr << "error: " << (entries.empty() ? "no compiled levels to show" : error) << "\n";
        return 1;
    }
    std::cout << entries.size() << " levels: " << out.string() << "\n";
    return failed ? 1 : 0;
}

int Check(const Args& args)
{
    std::vector<std::string> names = args.levels;
    if (names.empty())
        for (const std::string& source : ListLevelSources(args.assets))
            if (fs::exists(args.assets / "Levels" / (source + ".json")))
                names.push_back(source);
    int failed = 0;
    for (const std::string& name : names)
        failed += CheckLevel(args.assets, name) ? 0 : 1;
    return failed ? 1 : 0;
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
            // A template from an earlier compile no longer says what the source says.
            std::error_code ec;
            fs::remove(args.assets / "Levels" / (name + ".json"), ec);
            ++failed;
            continue;
        }
        std::cout << name << ": " << level.sheet.paper.size() << " pieces, winning order "
                  << OrderText(level.sheet.order) << ", picture " << level.pictureSize.x << "x" << level.pictureSize.y
                  << " -> Levels/" << name << ".json\n";
        if (args.check && !CheckLevel(args.assets, name)) {
            // A level that does not play is not left for the game to load.
            std::error_code ec;
            fs::remove(args.assets / "Levels" / (name + ".json"), ec);
            ++failed;
        }
    }
    return failed ? 1 : 0;
}

// The source's own bytes, so the code gives back the file as the designer wrote it.
int Code(const Args& args)
{
    if (args.levels.size() != 1) {
        std::cerr << USAGE;
        return 2;
    }
    const std::string& name = args.levels[0];
    LevelSource source;
    std::string error, text;
    if (!ReadLevelSource(args.assets, name, source, error, &text)) {
        std::cerr << "error: " << error << "\n";
        return 1;
    }
    std::cout << LevelCodeOf(text) << "\n";
    return 0;
}

// Script lines for the headless runner (docs/headless.md): "win LINE X Y" for each tap of the
// winning order, and, when the level has one, "fail LINE X Y" for an order that folds every line
// without a win, after which the winning taps still win.
int Taps(const Args& args)
{
    LevelSource source;
    FoldedSheet sheet;
    if (const int failed = ReadOneLevel(args, source, sheet))
        return failed;
    const std::string& name = args.levels[0];
    std::string error;
    std::vector<std::vector<glm::dvec2>> points;
    std::vector<std::string> outcomes;
    if (!TapPoints(args.assets, name, {sheet.order}, points, outcomes, error) || outcomes[0] != "won") {
        std::cerr << "error: " << FileOf(args.assets, name) << ": "
                  << (error.empty() ? "the winning order " + OrderText(sheet.order) + " tapped on the paper does not win" : error)
                  << "\n";
        return 1;
    }
    auto print = [](const char* kind, const std::vector<int>& order, const std::vector<glm::dvec2>& at) {
        char text[96];
        for (std::size_t i = 0; i < order.size(); ++i) {
            std::snprintf(text, sizeof text, "%s %d %.4f %.4f\n", kind, order[i], at[i].x, at[i].y);
            std::cout << text;
        }
    };
    print("win", sheet.order, points[0]);
    // The last orders first: they put off longest the lines the win lists want early. A few
    // tries are enough for the shipped levels.
    const std::vector<std::vector<int>> orders = ConditionOrders(source, 720, false);
    int tries = 0;
    for (auto it = orders.rbegin(); it != orders.rend() && tries < 4; ++it) {
        const std::vector<int>& order = *it;
        if (order == sheet.order)
            continue;
        ++tries;
        std::vector<std::vector<glm::dvec2>> both;
        std::string why;
        if (TapPoints(args.assets, name, {order, sheet.order}, both, outcomes, why) && outcomes[0] == "failed" &&
            outcomes[1] == "won" && both[1] == points[0]) {
            print("fail", order, both[0]);
            break;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    RegisterPatternPictures();
    Args args;
    if (!Parse(argc, argv, args)) {
        std::cerr << USAGE;
        return 2;
    }
    if (args.command == "guide")
        return Guide(args);
    if (args.command == "compile")
        return Compile(args);
    if (args.command == "check")
        return Check(args);
    if (args.command == "play")
        return Play(args);
    if (args.command == "preview")
        return Preview(args);
    if (args.command == "code")
        return Code(args);
    if (args.command == "taps")
        return Taps(args);
    std::cerr << USAGE;
    return 2;
}
