// The level compiler: level sources read with clear errors, templates the game can play, the
// guide a designer draws over, and the counts of the solver.
#include "levels/Compiler.h"
#include "levels/Guide.h"
#include "levels/Solver.h"
#include "levels/TapCheck.h"

#include "authoring/Folding.h"
#include "core/Log.h"
#include "engine/Engine.h"
#include "engine/Instantiate.h"
#include "engine/Resources.h"
#include "engine/Texture2D.h"
#include "level/BaseLevel.h"
#include "level/LevelTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

namespace crease::levels {
namespace {

namespace fs = std::filesystem;

// An assets folder of its own under the build tree: the game's materials, and whatever level
// sources and pictures a test writes into it.
class TempAssets {
public:
    TempAssets()
    {
        static std::atomic<int> counter{0};
        root = fs::path(CREASE_BINARY_DIR) / "tools-tests" /
               (std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(root);
        fs::create_directories(root / "LevelSources");
        fs::create_directories(root / "Pictures");
        fs::copy(fs::path(CREASE_SOURCE_DIR) / "assets" / "Materials", root / "Materials", fs::copy_options::recursive);
    }
    ~TempAssets() { fs::remove_all(root); }

    void Source(const std::string& name, const std::string& json) const
    {
        std::ofstream(root / "LevelSources" / (name + ".json")) << json;
    }
    // An opaque picture of the given size.
    void Picture(const std::string& name, int width, int height) const
    {
        Texture2D texture(width, height);
        std::vector<glm::vec4> pixels(static_cast<std::size_t>(width * height), glm::vec4(0.3f, 0.5f, 0.7f, 1.0f));
        texture.SetPixels(pixels);
        ASSERT_TRUE(texture.SavePNG((root / "Pictures" / (name + ".png")).string()));
    }
    // A starter level's source and picture, copied from the game's assets.
    void Starter(const std::string& name) const
    {
        const fs::path assets = fs::path(CREASE_SOURCE_DIR) / "assets";
        fs::copy_file(assets / "LevelSources" / (name + ".json"), root / "LevelSources" / (name + ".json"));
        fs::copy_file(assets / "Pictures" / (name + ".svg"), root / "Pictures" / (name + ".svg"));
    }
    bool Compiled(const std::string& name) const { return fs::exists(root / "Levels" / (name + ".json")); }

    fs::path root;
};

// A 4 x 2 sheet whose lines fold the left strip, then the right strip, then the lower half up;
// the third line is drawn once the first is folded.
const char* const kThreeFolds = R"({
  "outline": [[-2, -1], [-2, 1], [2, 1], [2, -1]],
  "foldLines": [
    {"A": [-1, -2], "B": [-1, 2], "show": [], "win": []},
    {"A": [1, 2], "B": [1, -2], "show": [], "win": [0]},
    {"A": [3, 0], "B": [-3, 0], "show": [0], "win": [0, 1]}
  ],
  "picture": "Pictures/Tiny",
  "backColor": [0.9, 0.8, 0.7, 1]
})";

struct SourceErrorCase {
    const char* what;
    std::string json;
    std::string error;
};

std::string TwoLines(const std::string& lineOne, const std::string& extra = "")
{
    return R"({"outline": [[-2, -1], [-2, 1], [2, 1], [2, -1]],
      "foldLines": [{"A": [-1, -2], "B": [-1, 2], "show": [], "win": []}, )" +
           lineOne + R"(], "picture": "Pictures/Tiny", "backColor": [1, 1, 1, 1])" + extra + "}";
}

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(LevelSourceErrors, NameTheFileAndTheFieldAndWriteNothing)
{
    const std::string five = R"({"outline": [[-2, -1], [-2, 1], [2, 1], [2, -1]], "foldLines": [
        {"A": [-1, -2], "B": [-1, 2]}, {"A": [-1.5, -2], "B": [-1.5, 2]}, {"A": [1, 2], "B": [1, -2], "win": [9]},
        {"A": [1.5, 2], "B": [1.5, -2]}, {"A": [3, 0], "B": [-3, 0]}],
      "picture": "Pictures/Tiny", "backColor": [1, 1, 1, 1]})";
    const std::vector<SourceErrorCase> cases = {
        {"a condition names a line the level lacks", five, "foldLines[2].win names line 9, the level has 5 lines"},
        {"a line waits on itself", TwoLines(R"({"A": [1, 2], "B": [1, -2], "show": [1]})"),
         "foldLines[1].show names the line itself"},
        {"a condition names line -1", TwoLines(R"({"A": [1, 2], "B": [1, -2], "win": [-1]})"),
         "foldLines[1].win names line -1, the level has 2 lines"},
        // 2^32 would be line 0 once cut to an int.
        {"a condition names a line past any whole number the game keeps", TwoLines(R"({"A": [1, 2], "B": [1, -2], "win": [4294967296]})"),
         "foldLines[1].win names line 4294967296, which no level has"},
        {"a picture outside the assets folder", Replace(TwoLines(R"({"A": [1, 2], "B": [1, -2]})"), "Pictures/Tiny", "../Pictures/Tiny"),
         R"(picture "../Pictures/Tiny": a resources path cannot step out of the assets folder with "..")"},
        {"a number out of range", TwoLines(R"({"A": [1e400, 2], "B": [1, -2]})"),
         "foldLines[1].A[0]: the number 1e400 is out of range (at byte 136)"},
        {"a bow tie",
         R"({"outline": [[-1, -1], [1, 1], [1, -1], [-1, 1]], "foldLines": [{"A": [0, -2], "B": [0, 2]}],
             "picture": "Pictures/Tiny", "backColor": [1, 1, 1, 1]})",
         "outline crosses itself between points 0-1 and 2-3"},
        {"an outline of two points",
         R"({"outline": [[0, 0], [1, 1]], "foldLines": [], "picture": "Pictures/Tiny", "backColor": [1, 1, 1, 1]})",
         "outline must be a list of at least 3 points [x, y]"},
        {"a sheet too wide for the play area",
         R"({"outline": [[-3, -1], [-3, 1], [3, 1], [3, -1]], "foldLines": [{"A": [0, -2], "B": [0, 2]}],
             "picture": "Pictures/Tiny", "backColor": [1, 1, 1, 1]})",
         "outline is 6 wide and 2 high; the play area holds at most 4.2 by 5.5"},
        {"a line beside the sheet", TwoLines(R"({"A": [2.5, 2], "B": [2.5, -2], "win": [0]})"),
         "foldLines[1] crosses no paper once 0 is folded"},
        {"a line that starts on the sheet", TwoLines(R"({"A": [1, 0], "B": [1, -2]})"),
         "foldLines[1].A lies inside the sheet"},
        {"a picture that is not there", Replace(TwoLines(R"({"A": [1, 2], "B": [1, -2]})"), "Pictures/Tiny", "Pictures/Level9"),
         "picture Pictures/Level9 has no assets/Pictures/Level9.svg / .png"},
        {"lines that wait on each other",
         Replace(TwoLines(R"({"A": [1, 2], "B": [1, -2], "win": [0]})"), R"("show": [], "win": [])", R"("win": [1])"),
         "no order of the lines wins: the win and show lists of the lines wait on each other in a circle"},
        {"a picture of the wrong shape", Replace(TwoLines(R"({"A": [1, 2], "B": [1, -2]})"), "Pictures/Tiny", "Pictures/Wide"),
         "picture is 400x500, the folded sheet wants 400x400 (width:height within 2%)"},
        {"a colour out of range", Replace(TwoLines(R"({"A": [1, 2], "B": [1, -2]})"), R"("backColor": [1, 1, 1, 1])", R"("backColor": [1, 2, 1, 1])"),
         "backColor[1] must lie between 0 and 1"},
        {"a misspelt field", TwoLines(R"({"A": [1, 2], "B": [1, -2], "wins": [0]})"),
         "foldLines[1].wins is not a field of a fold line (A, B, show, win)"},
        {"a missing field", R"({"outline": [[0, 0], [0, 1], [1, 0]], "picture": "Pictures/Tiny", "backColor": [1, 1, 1, 1]})",
         "foldLines is missing"},
        {"broken JSON", R"({"outline": [[0, 0], )", "is not well-formed JSON (at byte 22)"},
    };
    for (const SourceErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempAssets assets;
        assets.Picture("Tiny", 400, 200);
        assets.Picture("Wide", 400, 500);
        assets.Source("Level7", c.json);
        CompiledLevel level;
        std::string error;
        EXPECT_FALSE(CompileLevel(assets.root, "Level7", true, level, error));
        EXPECT_EQ(error, "LevelSources/Level7.json: " + c.error);
        EXPECT_FALSE(assets.Compiled("Level7"));
    }
}

TEST(LevelSource, IsStoredClockwiseAndListedInLevelOrder)
{
    TempAssets assets;
    assets.Picture("Tiny", 400, 200);
    // Counter-clockwise as written.
    assets.Source("Level10", R"({"outline": [[-1, -1], [1, -1], [1, 1], [-1, 1]], "foldLines": [{"A": [0, -2], "B": [0, 2]}],
                                 "picture": "Pictures/Tiny", "backColor": [1, 1, 1, 1]})");
    assets.Source("Level2", kThreeFolds);
    assets.Source("Level1", kThreeFolds);
    EXPECT_EQ(ListLevelSources(assets.root), (std::vector<std::string>{"Level1", "Level2", "Level10"}));
    LevelSource source;
    std::string error;
    ASSERT_TRUE(ReadLevelSource(assets.root, "Level10", source, error)) << error;
    EXPECT_LT(SignedArea(source.outline), 0.0);
    EXPECT_EQ(source.frontColor, glm::vec4(1.0f));
    EXPECT_FALSE(source.ignoreSliceValue);
}

// The compiled template, loaded as the game loads it.
class CompiledTemplate : public ::testing::Test {
protected:
    void SetUp() override { RegisterLevelTypes(); }

    BaseLevel* Load(const TempAssets& assets, const std::string& name)
    {
        engine.resources().SetRoot(assets.root);
        GameObject* original = engine.resources().LoadTemplate("Levels/" + name);
        GameObject* copy = original ? Instantiate(original) : nullptr;
        return copy ? copy->GetComponent<BaseLevel>() : nullptr;
    }

    Engine engine;
};

TEST_F(CompiledTemplate, EveryStarterLevelHasThreeLayersCutAlikeWithOneCoordinatePerPoint)
{
    const std::vector<std::pair<std::string, std::size_t>> levels = {
        {"Level1", 2}, {"Level2", 3}, {"Level3", 6}, {"Level4", 5}, {"Level5", 4}};
    for (const auto& [name, pieces] : levels) {
        SCOPED_TRACE(name);
        TempAssets assets;
        assets.Starter(name);
        CompiledLevel compiled;
        std::string error;
        ASSERT_TRUE(CompileLevel(assets.root, name, true, compiled, error)) << error;
        LogCapture log;
        BaseLevel* level = Load(assets, name);
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{});
        TexturePieceCreator& picture = *level->texturePieceCreator;
        ASSERT_EQ(level->paperPieceCreator->pieceCache.size(), pieces);
        for (BasePieceCreator* layer : {level->paperPieceCreator.Get(), level->paperBackCreator.Get()}) {
            ASSERT_EQ(layer->pieceCache.size(), pieces);
            for (std::size_t i = 0; i < pieces; ++i) {
                // Cut alike: the same outline, the same cuts and marks in every layer.
                EXPECT_EQ(layer->polygonCache[i]->ToString(), picture.polygonCache[i]->ToString());
                EXPECT_EQ(layer->pieceCache[i]->sliceLines, picture.pieceCache[i]->sliceLines);
                EXPECT_EQ(layer->pieceCache[i]->leftSideOfLines, picture.pieceCache[i]->leftSideOfLines);
                EXPECT_TRUE(layer->polygonCache[i]->IsClockwise());
            }
        }
        EXPECT_EQ(picture.CheckAuthoredUV(), "");
        ASSERT_EQ(picture.listUVMesh.size(), pieces);
        for (std::size_t i = 0; i < pieces; ++i) {
            EXPECT_EQ(picture.listUVMesh[i].uv.size(), picture.polygonCache[i]->pointsList.size());
            for (const glm::vec2& uv : picture.listUVMesh[i].uv) {
                EXPECT_GE(uv.x, 0.0f);
                EXPECT_LE(uv.x, 1.0f);
                EXPECT_GE(uv.y, 0.0f);
                EXPECT_LE(uv.y, 1.0f);
            }
        }
        EXPECT_EQ(level->levelData->mainTextureList.size(), pieces);
        // Every piece that turns in the winning order carries the mark of each line it turns with.
        int marked = 0;
        for (const LandedPiece& landed : compiled.sheet.paper) {
            for (int line : landed.folds)
                EXPECT_NE(std::find(landed.leftSideOfLines.begin(), landed.leftSideOfLines.end(), line),
                          landed.leftSideOfLines.end())
                    << landed.name << " turns with line " << line;
            marked += landed.folds.empty() ? 0 : 1;
        }
        EXPECT_GT(marked, 0);
        engine.DestroyImmediate(level->gameObject());
    }
}

TEST_F(CompiledTemplate, TheLeftHalfOfLevel1ShowsThePictureWhereItLands)
{
    TempAssets assets;
    assets.Starter("Level1");
    CompiledLevel compiled;
    std::string error;
    ASSERT_TRUE(CompileLevel(assets.root, "Level1", true, compiled, error)) << error;
    BaseLevel* level = Load(assets, "Level1");
    ASSERT_NE(level, nullptr);
    const TexturePieceCreator& picture = *level->texturePieceCreator;
    ASSERT_EQ(picture.pieceCache.size(), 2u);
    // The left half (x -2 to 0) turns over x = 0 onto the right half, whose box is the picture:
    // its point (x, y) lands at (-x, y), at picture coordinate (-x / 2, (y + 1.5) / 3).
    int left = -1;
    for (int i = 0; i < 2; ++i)
        if (picture.polygonCache[static_cast<std::size_t>(i)]->GetBounds().x < -1.0f)
            left = i;
    ASSERT_GE(left, 0);
    const auto& outline = picture.polygonCache[static_cast<std::size_t>(left)]->pointsList;
    const auto& uv = picture.listUVMesh[static_cast<std::size_t>(left)].uv;
    ASSERT_EQ(outline.size(), uv.size());
    for (std::size_t j = 0; j < outline.size(); ++j) {
        EXPECT_NEAR(uv[j].x, -outline[j]->x / 2.0, 1e-5) << j;
        EXPECT_NEAR(uv[j].y, (outline[j]->y + 1.5) / 3.0, 1e-5) << j;
    }
    EXPECT_EQ(picture.pieceCache[static_cast<std::size_t>(left)]->leftSideOfLines, std::vector<int>{0});
    EXPECT_EQ(picture.pieceCache[static_cast<std::size_t>(1 - left)]->leftSideOfLines, std::vector<int>{});
    // The flat picture sits over the folded sheet, x 0 to 2 and y -1.5 to 1.5.
    const Transform* quad = level->_meshFolder->mainImageMesh->transform();
    EXPECT_EQ(quad->localPosition(), glm::vec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(quad->localScale(), glm::vec3(2.0f, 3.0f, 1.0f));
}

TEST(LevelGuide, IsThePictureSizeAndShowsWhereThePictureAndTheFrontLie)
{
    struct Case {
        std::string name, json;
        int width, height;
        int green, red; // pieces whose back, or front, is up
    };
    const std::vector<Case> cases = {
        // Both strips and then the lower half turn over. The strips' lower parts turn twice, but
        // the lower half of the middle ends on top of everything, back up.
        {"three folds", kThreeFolds, 400, 200, 3, 3},
        // A narrow strip turns onto the left of a 2 x 4 sheet: its back shows there, the front
        // beside it.
        {"one strip", R"({"outline": [[-1, -2], [-1, 2], [1, 2], [1, -2]], "foldLines": [{"A": [-0.5, -3], "B": [-0.5, 3]}],
           "picture": "Pictures/Tiny", "backColor": [1, 1, 1, 1]})",
         240, 640, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempAssets assets;
        assets.Picture("Tiny", 400, 200);
        assets.Source("Level3", c.json);
        LevelSource source;
        FoldedSheet sheet;
        std::string error;
        ASSERT_TRUE(ReadLevelSource(assets.root, "Level3", source, error)) << error;
        ASSERT_TRUE(FindWinningOrder(source, sheet, error)) << error;
        const glm::ivec2 size = WantedPictureSize(sheet);
        EXPECT_EQ(size, glm::ivec2(c.width, c.height));
        const std::string svg = GuideSvg(source, sheet, size);
        const std::string dims = "width=\"" + std::to_string(c.width) + "\" height=\"" + std::to_string(c.height) +
                                 "\" viewBox=\"0 0 " + std::to_string(c.width) + " " + std::to_string(c.height) + "\"";
        EXPECT_NE(svg.find(dims), std::string::npos) << svg.substr(0, 200);
        auto count = [&](const std::string& text) {
            int n = 0;
            for (std::size_t at = svg.find(text); at != std::string::npos; at = svg.find(text, at + 1))
                ++n;
            return n;
        };
        EXPECT_EQ(count("fill=\"#b8e6b0\""), c.green);
        EXPECT_EQ(count("fill=\"#f4b4b4\""), c.red);
        // Painted from the farthest piece to the nearest: the last one drawn is on top, and the
        // top of a folded sheet is always a flap that turned, back up (painted the other way
        // round, the flat paper underneath would end on top).
        const std::size_t sheetEnd = svg.find("</g>");
        const std::size_t last = svg.rfind("fill=\"", sheetEnd);
        EXPECT_EQ(svg.substr(last, 14), "fill=\"#b8e6b0\"");
        for (int line : sheet.order)
            EXPECT_NE(svg.find(">line " + std::to_string(line) + "</text>"), std::string::npos) << line;
        // Every point drawn lies in the picture.
        const std::regex number("[ML] (-?[0-9.]+) (-?[0-9.]+)");
        for (auto it = std::sregex_iterator(svg.begin(), svg.end(), number); it != std::sregex_iterator(); ++it) {
            EXPECT_GE(std::stod((*it)[1]), -0.01);
            EXPECT_LE(std::stod((*it)[1]), c.width + 0.01);
            EXPECT_GE(std::stod((*it)[2]), -0.01);
            EXPECT_LE(std::stod((*it)[2]), c.height + 0.01);
        }
    }
}

// Two lines that wait on each other beside many free ones: the orders of the free ones must not
// be tried one by one (14! prefixes) to find that no order folds them all.
TEST(LevelSource, ACircleOfConditionsIsFoundWithoutTryingEveryOrder)
{
    LevelSource source;
    source.foldLines.resize(16);
    source.foldLines[0].win = {1};
    source.foldLines[1].show = {0};
    EXPECT_TRUE(ConditionOrders(source, 64).empty());

    source.foldLines[0].win.clear();
    const std::vector<std::vector<int>> orders = ConditionOrders(source, 64);
    ASSERT_EQ(orders.size(), 64u);
    for (const std::vector<int>& order : orders)
        EXPECT_LT(std::find(order.begin(), order.end(), 0), std::find(order.begin(), order.end(), 1));
}

TEST(LevelSolver, CountsTheOrdersOfATinyLevel)
{
    TempAssets assets;
    assets.Picture("Tiny", 400, 200);
    assets.Source("Level1", kThreeFolds);
    CompiledLevel compiled;
    std::string error;
    ASSERT_TRUE(CompileLevel(assets.root, "Level1", true, compiled, error)) << error;
    EXPECT_EQ(compiled.sheet.order, (std::vector<int>{0, 1, 2}));
    SolveCounts counts;
    ASSERT_TRUE(Solve(assets.root, "Level1", counts, error)) << error;
    // Line 2 can be tapped only after 0: the orders 0 1 2, 0 2 1 and 1 0 2. Only the first
    // folds 1 after 0 and 2 after both.
    EXPECT_EQ(counts.orders, 3);
    EXPECT_EQ(counts.winning, 1);
    EXPECT_EQ(counts.failing, 2);
    EXPECT_EQ(counts.blocked, 0);
    EXPECT_EQ(counts.leastTapsToWin, 3);
    EXPECT_EQ(counts.winningOrders, (std::vector<std::vector<int>>{{0, 1, 2}}));
    EXPECT_EQ(counts.pickedByTap, (std::set<int>{0, 1, 2}));
    EXPECT_TRUE(counts.differentLayouts.empty());
    EXPECT_EQ(SolveErrors(counts, "LevelSources/Level1.json"), std::vector<std::string>{});
    EXPECT_EQ(CountsText(counts), "3 orders fold every line: 1 wins, 2 fail; least taps to win 3");
}

// Along 0, 1, 2: lines 0 and 1 on the fresh sheet, then 1 and 2 (2 ends on the crease of 0),
// then 2 alone between the two creases. Every tap on a drawn line picks it; a crease tap where
// line 2 ends on it picks line 2; nothing off the sheet or on the hint below it folds.
TEST(LevelTapCheck, TapsEveryDrawnLineEveryCreaseAndOffTheSheet)
{
    TempAssets assets;
    assets.Picture("Tiny", 400, 200);
    assets.Source("Level1", kThreeFolds);
    CompiledLevel compiled;
    std::string error;
    ASSERT_TRUE(CompileLevel(assets.root, "Level1", true, compiled, error)) << error;
    TapCounts counts;
    // Without the configuration's line template nothing is drawn: no line can be seen to tap.
    ASSERT_TRUE(CheckTaps(assets.root, "Level1", "LevelSources/Level1.json", {0, 1, 2}, counts, error)) << error;
    ASSERT_FALSE(counts.findings.empty());
    EXPECT_EQ(counts.findings[0], "LevelSources/Level1.json: on the fresh sheet, foldLines[0] can be picked but is not drawn");
    EXPECT_EQ(counts.undrawnPickable, 5);

    const fs::path game = fs::path(CREASE_SOURCE_DIR) / "assets";
    fs::copy_file(game / "DataManager.json", assets.root / "DataManager.json");
    fs::create_directories(assets.root / "Templates");
    fs::copy_file(game / "Templates" / "FoldLine.json", assets.root / "Templates" / "FoldLine.json");
    ASSERT_TRUE(CheckTaps(assets.root, "Level1", "LevelSources/Level1.json", {0, 1, 2}, counts, error)) << error;
    EXPECT_EQ(counts.findings, std::vector<std::string>{});
    EXPECT_EQ(counts.lineTaps, 55);
    EXPECT_EQ(counts.right, 55);
    EXPECT_EQ(counts.creaseTaps, 27);
    EXPECT_EQ(counts.creaseShared, 3);
    EXPECT_EQ(counts.farTaps, 3 * (40 + 45));
    EXPECT_EQ(counts.farFolding, 0);
    EXPECT_EQ(TapCountsText(counts), "55 of 55 taps on drawn lines pick them; 24 of 27 taps on creases unfold them "
                                     "(3 more where a line ends on the crease); 0 of 255 far taps fold");

    EXPECT_FALSE(CheckTaps(assets.root, "Level1", "LevelSources/Level1.json", {0, 0, 2}, counts, error));
    EXPECT_EQ(error, "the winning order 0, 0, 2 did not fold line 0");
}

TEST(LevelSolver, ReportsWinningOrdersThatLayTheSheetDifferently)
{
    TempAssets assets;
    assets.Picture("Tall", 320, 640);
    // The left half over x = 0 and the upper left over the diagonal, in either order: the two
    // reflections do not commute, so the sheet ends in two different shapes.
    assets.Source("Level1", R"({"outline": [[-2, -2], [-2, 2], [2, 2], [2, -2]], "foldLines": [
        {"A": [0, -3], "B": [0, 3]}, {"A": [-3, -3], "B": [3, 3]}],
      "picture": "Pictures/Tall", "backColor": [1, 1, 1, 1]})");
    CompiledLevel compiled;
    std::string error;
    ASSERT_TRUE(CompileLevel(assets.root, "Level1", true, compiled, error)) << error;
    SolveCounts counts;
    ASSERT_TRUE(Solve(assets.root, "Level1", counts, error)) << error;
    EXPECT_EQ(counts.orders, 2);
    EXPECT_EQ(counts.winning, 2);
    EXPECT_EQ(counts.distinctLooks.size(), 2u);
    const std::vector<std::string> errors = SolveErrors(counts, "LevelSources/Level1.json");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("LevelSources/Level1.json: the winning orders 0, 1 and 1, 0 lay the sheet differently: "
                              "piece ",
                              0),
              0u)
        << errors[0];
}

TEST(LevelFiles, AreReplacedWholeThroughARename)
{
    TempAssets assets;
    const fs::path file = assets.root / "Levels" / "Level1.json";
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(file, "first\n", error)) << error;
    ASSERT_TRUE(WriteFileAtomically(file, "second\n", error)) << error;
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "second\n");
    // No temporary file is left beside it.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1);
}

} // namespace
} // namespace crease::levels
