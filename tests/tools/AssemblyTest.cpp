#include "levels/Assembly.h"
#include "levels/LevelSession.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

namespace crease::levels {
namespace {

namespace fs = std::filesystem;
const fs::path kAssets = CREASE_SOURCE_DIR "/assets";

std::unique_ptr<LevelSession> Folded(const fs::path& root, const std::string& name, const std::vector<int>& taps)
{
    std::string error;
    auto session = LevelSession::Open(root, name, error);
    EXPECT_NE(session, nullptr) << error;
    if (session)
        for (int line : taps)
            session->Tap(line);
    return session;
}

// The shipped assets, but for one level template changed by `edit`.
fs::path AssetsWithEditedLevel(const std::string& name, const std::function<void(nlohmann::json&)>& edit)
{
    const fs::path root = fs::path(CREASE_BINARY_DIR) / "assembly-assets" / name;
    fs::remove_all(root);
    fs::create_directories(root / "Levels");
    for (const auto& entry : fs::directory_iterator(kAssets))
        if (entry.path().filename() != "Levels")
            fs::create_symlink(entry.path(), root / entry.path().filename());
    nlohmann::json level = nlohmann::json::parse(std::ifstream(kAssets / "Levels" / (name + ".json")));
    edit(level);
    std::ofstream(root / "Levels" / (name + ".json")) << level.dump(1);
    return root;
}

TEST(Assembly, EveryStarterLevelInItsWinningOrderShowsItsPicture)
{
    const std::vector<std::pair<std::string, std::vector<int>>> levels = {
        {"Level1", {0}}, {"Level2", {0, 1}}, {"Level3", {0, 1, 2}}, {"Level4", {0, 1, 2, 3}}, {"Level5", {0, 1}}};
    for (const auto& [name, order] : levels) {
        SCOPED_TRACE(name);
        auto session = Folded(kAssets, name, order);
        ASSERT_NE(session, nullptr);
        ASSERT_TRUE(session->won());
        const AssemblyResult result = CheckAssembly(*session, "Pictures/" + name);
        EXPECT_TRUE(result.ok()) << result.where;
        // Most of each picture is drawing, not clear surround.
        EXPECT_GT(result.opaquePixels, 10000);
        EXPECT_EQ(result.wrongPixels, 0);
    }
}

// The right flap's picture coordinates moved by a tenth of the picture across.
fs::path Level2WithShiftedFlap()
{
    return AssetsWithEditedLevel("Level2", [](nlohmann::json& level) {
        for (nlohmann::json& layer : level["objects"][0]["children"])
            for (nlohmann::json& component : layer["components"])
                if (component["type"] == "TexturePieceCreator")
                    for (nlohmann::json& uv : component["listUVMesh"][1]["uv"])
                        uv[0] = uv[0].get<double>() + 0.1;
    });
}

TEST(Assembly, WrongFoldsOrWrongPictureCoordinatesFailClearly)
{
    const fs::path shifted = Level2WithShiftedFlap();
    struct Case {
        const char* what;
        fs::path root;
        std::string level;
        std::vector<int> taps;
        double minWrongShare; // of the opaque pixels, at least this many are not shown
        bool stray;           // part of the sheet lies outside the picture
    };
    const std::vector<Case> cases = {
        {"shifted coordinates", shifted, "Level2", {0, 1}, 0.01, false},
        // The lower layers carry the picture too, so inside the picture all looks right; the
        // bottom strip still hangs below it.
        {"two of three folds", kAssets, "Level3", {0, 1}, 0.0, true},
        {"the wrong order, which resets the sheet", kAssets, "Level2", {1, 0}, 0.5, true},
        {"nothing folded", kAssets, "Level1", {}, 0.5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto session = Folded(c.root, c.level, c.taps);
        ASSERT_NE(session, nullptr);
        const AssemblyResult result = CheckAssembly(*session, "Pictures/" + c.level);
        EXPECT_FALSE(result.ok()) << result.where;
        EXPECT_GE(result.share(), c.minWrongShare) << result.where;
        if (c.minWrongShare > 0.0) {
            EXPECT_LE(result.left, result.right);
            EXPECT_LE(result.bottom, result.top);
            EXPECT_NE(result.where.find("are not shown, in columns"), std::string::npos) << result.where;
        }
        EXPECT_EQ(result.strayPixels > 0, c.stray) << result.where;
    }
}

TEST(Assembly, SaysWhereThePictureIsWrong)
{
    // Level3 after its side folds: the bottom strip, 1.5 high, hangs right below the picture.
    auto session = Folded(kAssets, "Level3", {0, 1});
    ASSERT_NE(session, nullptr);
    AssemblyResult result = CheckAssembly(*session, "Pictures/Level3");
    EXPECT_NE(result.where.find("the sheet lies outside the picture over"), std::string::npos) << result.where;
    EXPECT_NE(result.where.find("to -1 from the picture's bottom left (world x -1 to 1, y -2.25 to -0.75)"), std::string::npos)
        << result.where;

    // Level2 with its flaps folded the right way: the right flap's picture moved left by a
    // tenth shows wrong pixels only where that flap lies on top, left of x = 0.25.
    session = Folded(Level2WithShiftedFlap(), "Level2", {0, 1});
    ASSERT_NE(session, nullptr);
    result = CheckAssembly(*session, "Pictures/Level2");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.strayPixels, 0);
    EXPECT_LT(result.right, 200) << result.where;
}

TEST(Assembly, NothingToCompareIsNotARightPicture)
{
    auto session = Folded(kAssets, "Level1", {0});
    ASSERT_NE(session, nullptr);
    const AssemblyResult result = CheckAssembly(*session, "Pictures/NoSuchPicture");
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.opaquePixels, 0);
    EXPECT_NE(result.where.find("Pictures/NoSuchPicture"), std::string::npos) << result.where;
}

} // namespace
} // namespace crease::levels
