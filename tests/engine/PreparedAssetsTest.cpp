#include "core/Log.h"
#include "engine/Engine.h"
#include "engine/FrameSystems.h"
#include "engine/GameObject.h"
#include "engine/RenderTypes.h"
#include "engine/Resources.h"
#include "engine/Texture2D.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace crease {
namespace {

namespace fs = std::filesystem;

// An assets folder of its own: a drawing tall enough for several bands, a broken drawing and
// a picture file.
class PreparedAssetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterRenderTypes();
        root = fs::temp_directory_path() / ("crease-prepared-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(root / "Pictures");
        Write("Pictures/Tall.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="256" height="300">)"
                                   R"(<circle cx="128" cy="150" r="120" fill="#3060c0"/><rect x="10" y="280" width="236" height="15" fill="#c04020"/></svg>)");
        Write("Pictures/Broken.svg", R"svg(<svg width="64" height="64"><rect width="64" height="64" fill="url(#missing)"/></svg>)svg");
        fs::create_directories(root / "Levels");
        Write("Levels/Sheet.json", R"({"objects": [{"name": "Sheet", "children": [{"name": "Fold"}]}]})");
        Write("Levels/Torn.json", R"({"objects": [{"name": )");
        engine.resources().SetRoot(root);
    }
    void TearDown() override { fs::remove_all(root); }
    void Write(const std::string& rel, const std::string& text) { std::ofstream(root / rel, std::ios::binary) << text; }
    std::vector<std::uint8_t> Reference(const std::string& rel)
    {
        std::ifstream in(root / rel, std::ios::binary);
        const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string error;
        auto t = Texture2D::DecodeSVG(bytes, rel, error);
        EXPECT_TRUE(t) << error;
        return t ? t->Bytes() : std::vector<std::uint8_t>{};
    }
    fs::path root;
    Engine engine;
};

// Prepared, a drawing takes a band a frame and is in the cache when done, with the bytes a
// load at once would have given; nothing is logged on the way.
TEST_F(PreparedAssetsTest, ADrawingIsDrawnABandAFrameAndThenCached)
{
    LogCapture log;
    engine.resources().Prepare<Texture2D>("Pictures/Tall");
    engine.resources().Prepare<Texture2D>("Pictures/Tall"); // once is enough
    EXPECT_EQ(engine.resources().preparing(), 1u);
    EXPECT_TRUE(engine.resources().CachedOfType<Texture2D>().empty()) << "nothing is drawn before the first frame";
    int frames = 0;
    while (engine.resources().preparing() > 0 && frames < 100) {
        FrameSystems::Of(engine).RunFrame(1.0f / 60.0f);
        ++frames;
    }
    EXPECT_GT(frames, 2) << "spread over several frames";
    EXPECT_LT(frames, 100);
    const auto cached = engine.resources().CachedOfType<Texture2D>();
    ASSERT_EQ(cached.size(), 1u);
    EXPECT_EQ(engine.resources().Load<Texture2D>("Pictures/Tall"), cached[0]) << "the load finds the prepared drawing";
    EXPECT_TRUE(cached[0]->Bytes() == Reference("Pictures/Tall.svg"));
    EXPECT_EQ(cached[0]->name, "Pictures/Tall.svg");
    EXPECT_EQ(log.Texts(), std::vector<std::string>{});
}

// Needed before it is done, a prepared drawing is finished at once: the same texture, with the
// same bytes, and nothing left to step.
TEST_F(PreparedAssetsTest, LoadingAPreparedDrawingFinishesItAtOnce)
{
    engine.resources().Prepare<Texture2D>("Pictures/Tall");
    FrameSystems::Of(engine).RunFrame(1.0f / 60.0f);
    ASSERT_EQ(engine.resources().preparing(), 1u) << "one band is not the whole drawing";
    auto texture = engine.resources().Load<Texture2D>("Pictures/Tall");
    ASSERT_TRUE(texture);
    EXPECT_EQ(engine.resources().preparing(), 0u);
    EXPECT_TRUE(texture->Bytes() == Reference("Pictures/Tall.svg"));
    EXPECT_EQ(engine.resources().Load<Texture2D>("Pictures/Tall"), texture);
}

// A fault stays quiet while preparing; the load that needs the asset reports it in the words it
// always has. A missing file prepares nothing.
TEST_F(PreparedAssetsTest, FaultsAreLeftToTheLoadThatNeedsTheAsset)
{
    std::vector<std::string> unprepared;
    {
        Engine other;
        other.resources().SetRoot(root);
        LogCapture log;
        EXPECT_FALSE(other.resources().Load<Texture2D>("Pictures/Broken"));
        EXPECT_FALSE(other.resources().Load<Texture2D>("Pictures/Missing"));
        unprepared = log.Texts();
    }
    ASSERT_EQ(unprepared.size(), 2u);
    LogCapture log;
    engine.resources().Prepare<Texture2D>("Pictures/Broken");
    engine.resources().Prepare<Texture2D>("Pictures/Missing");
    for (int i = 0; i < 5; ++i)
        FrameSystems::Of(engine).RunFrame(1.0f / 60.0f);
    EXPECT_EQ(engine.resources().preparing(), 0u);
    EXPECT_EQ(log.Texts(), std::vector<std::string>{});
    EXPECT_FALSE(engine.resources().Load<Texture2D>("Pictures/Broken"));
    EXPECT_FALSE(engine.resources().Load<Texture2D>("Pictures/Missing"));
    EXPECT_EQ(log.Texts(), unprepared);
}

// A template is read in one frame and made in the next, and its load then makes nothing new;
// one that cannot be read logs the line LoadTemplate logs, and its load logs it again as ever.
TEST_F(PreparedAssetsTest, ATemplateIsReadInOneFrameAndMadeInTheNext)
{
    LogCapture log;
    engine.resources().PrepareTemplate("Levels/Sheet");
    const std::size_t before = engine.resources().cachedCount();
    FrameSystems::Of(engine).RunFrame(1.0f / 60.0f);
    EXPECT_EQ(engine.resources().cachedCount(), before) << "the file only";
    EXPECT_EQ(engine.resources().preparing(), 1u);
    FrameSystems::Of(engine).RunFrame(1.0f / 60.0f);
    EXPECT_EQ(engine.resources().preparing(), 0u);
    EXPECT_EQ(engine.resources().cachedCount(), before + 1);
    GameObject* sheet = engine.resources().LoadTemplate("Levels/Sheet");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->name, "Sheet");
    EXPECT_EQ(engine.resources().cachedCount(), before + 1);
    EXPECT_EQ(log.Texts(), std::vector<std::string>{});

    // Needed after its file was read: made at once from what was read.
    engine.resources().Clear();
    engine.resources().PrepareTemplate("Levels/Sheet");
    FrameSystems::Of(engine).RunFrame(1.0f / 60.0f);
    ASSERT_NE(engine.resources().LoadTemplate("Levels/Sheet"), nullptr);
    EXPECT_EQ(engine.resources().preparing(), 0u);

    std::vector<std::string> unprepared;
    {
        Engine other;
        other.resources().SetRoot(root);
        LogCapture otherLog;
        EXPECT_EQ(other.resources().LoadTemplate("Levels/Torn"), nullptr);
        unprepared = otherLog.Texts();
    }
    ASSERT_EQ(unprepared.size(), 1u);
    log.Clear();
    engine.resources().PrepareTemplate("Levels/Torn");
    FrameSystems::Of(engine).RunFrame(1.0f / 60.0f);
    EXPECT_EQ(log.Texts(), unprepared);
    EXPECT_EQ(engine.resources().LoadTemplate("Levels/Torn"), nullptr);
    EXPECT_EQ(log.Texts(), std::vector<std::string>({unprepared[0], unprepared[0]}));
}

// Clearing the resources drops what is being prepared with the rest.
TEST_F(PreparedAssetsTest, ClearingDropsPreparations)
{
    engine.resources().Prepare<Texture2D>("Pictures/Tall");
    engine.resources().Clear();
    EXPECT_EQ(engine.resources().preparing(), 0u);
    FrameSystems::Of(engine).RunFrame(1.0f / 60.0f);
    EXPECT_TRUE(engine.resources().CachedOfType<Texture2D>().empty());
}

} // namespace
} // namespace crease
