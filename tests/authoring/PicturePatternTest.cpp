// Flat colour patterns in place of a shipped picture: drawn at the folded sheet's own size.
#include "authoring/PicturePattern.h"
#include "authoring/TemplateBuilder.h"

#include "core/LevelCode.h"
#include "core/Log.h"
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "engine/Texture2D.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace crease::levels {
namespace {

namespace fs = std::filesystem;

const fs::path ASSETS = fs::path(CREASE_SOURCE_DIR) / "assets";

// A long sheet folded once: 3 by 1.2 units folded, a shape no shipped picture has.
std::string LongSheet(const std::string& picture)
{
    // The outline is 4 by 1.2 units. Folding at x = 1 lays the last unit back over the sheet,
    // leaving x from -2 to 1, hence 3 by 1.2. The picture name is pasted in unescaped, so it must
    // not hold quotes or backslashes.
    return R"({"name": "Long", "outline": [[-2, -0.6], [-2, 0.6], [2, 0.6], [2, -0.6]],
  "foldLines": [{"A": [1, -3], "B": [1, 3]}], "picture": ")" + picture + R"(", "backColor": [0.2, 0.3, 0.4, 1]})";
}

// Walks objects and arrays to any depth and appends the pattern paths in the order met. Repeats
// are kept, so a caller can check every place that names one.
void FindPatternPaths(const nlohmann::json& node, std::vector<std::string>& out)
{
    if (node.is_string() && IsPatternPicture(node.get<std::string>()))
        out.push_back(node.get<std::string>());
    if (node.is_structured())
        for (const auto& child : node)
            FindPatternPaths(child, out);
}

// The share of pixels within a small distance of each colour.
std::pair<double, double> Shares(const Texture2D& t, glm::vec4 first, glm::vec4 second)
{
    // The distance is taken over all four channels, so a pixel with the right colour but the wrong
    // alpha is not counted. A pixel near both colours counts for both, and one blended between
    // them may count for neither, so the shares need not add up to 1.
    double a = 0, b = 0;
    for (const glm::vec4& p : t.GetPixels()) {
        a += glm::length(p - first) < 0.02f;
        b += glm::length(p - second) < 0.02f;
    }
    const double n = static_cast<double>(t.GetPixels().size());
    return {a / n, b / n};
}

TEST(PicturePattern, ALevelOfAnyShapeGetsItsPatternDrawnAtTheSizeItsFoldedSheetWants)
{
    RegisterPatternPictures();
    Engine engine;
    engine.resources().SetRoot(ASSETS);
    nlohmann::json document;
    std::string error;
    {
        // Holds back the log lines of the refusal expected here; the sink is restored at the end
        // of the block.
        LogCapture quiet;
        // A shipped picture cannot cover it without distortion...
        EXPECT_FALSE(CompileSourceText(engine, LongSheet("Pictures/Level1"), "Shared.json", document, error));
        // 600x240 is the folded 3 by 1.2 units at 200 pixels per unit. The unfolded sheet, 4 units
        // wide, would come to 800x240.
        EXPECT_NE(error.find("the folded sheet wants 600x240"), std::string::npos) << error;
        // ...a pattern can.
        ASSERT_TRUE(CompileSourceText(engine, LongSheet("pattern:stripes:#e07a5f:#f2cc8f"), "Shared.json", document, error))
            << error;
    }
    std::vector<std::string> paths;
    FindPatternPaths(document, paths);
    // Without this the loop below would pass on an empty list.
    ASSERT_FALSE(paths.empty());
    // The source names no size; the compiler appends it after the '@', and every place in the
    // template that names the pattern must carry the same one.
    for (const std::string& path : paths)
        EXPECT_EQ(path, "pattern:stripes:#e07a5f:#f2cc8f@600x240");

    // The template reads back in another engine, which draws the pattern from its path alone.
    Engine game;
    game.resources().SetRoot(ASSETS);
    ASSERT_NE(game.resources().AddTemplate("Levels/Shared", document, error), nullptr) << error;
    // The size in the path is all this engine has to draw by, so the width and height checked
    // below show that it was read back from there.
    const auto picture = game.resources().TryLoad<Texture2D>(paths.front(), error);
    ASSERT_TRUE(picture) << error;
    EXPECT_EQ(picture->width(), 600);
    EXPECT_EQ(picture->height(), 240);
    const auto [first, second] =
        Shares(*picture, {0xe0 / 255.0f, 0x7a / 255.0f, 0x5f / 255.0f, 1}, {0xf2 / 255.0f, 0xcc / 255.0f, 0x8f / 255.0f, 1});
    // Stripes of equal width would give each colour about 0.5; 0.4 leaves room for uneven or
    // blended edges while still failing a picture that is mostly one colour.
    EXPECT_GT(first, 0.4);
    EXPECT_GT(second, 0.4);
}

TEST(PicturePattern, EachKindDrawsBothColoursInItsOwnShare)
{
    // The least share of the first colour, then the least and greatest share of the second.
    struct Case {
        std::string picture;
        double firstMin, secondMin, secondMax;
    };
    // Plain names a single colour yet expects 1.0 for both, so the parsed second colour has to
    // match the first. For dots the first colour is the ground: it needs at least 0.6, and the
    // dots between 0.2 and 0.35. A swap of the two colours would fail both bounds.
    const std::vector<Case> cases = {
        {"pattern:plain:#3d405b", 1.0, 1.0, 1.0},
        {"pattern:stripes:#3d405b:#f4f1de", 0.4, 0.4, 0.6},
        {"pattern:checks:#3d405b:#f4f1de", 0.4, 0.4, 0.6},
        {"pattern:dots:#3d405b:#f4f1de", 0.6, 0.2, 0.35},
    };
    for (const Case& c : cases) {
        PicturePattern pattern;
        std::string error;
        ASSERT_TRUE(ParsePattern(c.picture, pattern, error)) << error;
        const auto texture = DrawPattern(pattern, {280, 140});
        ASSERT_EQ(texture->width(), 280);
        ASSERT_EQ(texture->height(), 140);
        // The colours come from the parsed pattern, so this checks the drawing against the
        // parser's result and not against the hex text.
        const auto [first, second] = Shares(*texture, pattern.first, pattern.second);
        EXPECT_GE(first, c.firstMin) << c.picture;
        EXPECT_GE(second, c.secondMin) << c.picture;
        EXPECT_LE(second, c.secondMax) << c.picture;
        // An assertion stops at the first bad pixel; an expectation could report up to 280 x 140 =
        // 39200 of them.
        for (const glm::vec4& p : texture->GetPixels())
            ASSERT_EQ(p.a, 1.0f) << c.picture << ": a pattern covers its whole picture";
    }
}

TEST(PicturePattern, BadPatternsAreRefusedWithWhatIsWrong)
{
    Engine engine;
    engine.resources().SetRoot(ASSETS);
    struct Case {
        std::string picture;
        std::string error;
    };
    // The whole message is compared, so a change of wording in the compiler has to be made here
    // too. The cases cover an unknown name, one colour too few, one too many, a short colour, a
    // colour with letters that are not hex digits, and an empty name.
    const std::vector<Case> cases = {
        {"pattern:waves:#ffffff:#000000",
         "Shared.json: picture names the pattern \"waves\"; the patterns are plain, stripes, checks and dots"},
        {"pattern:stripes:#ffffff", "Shared.json: picture pattern stripes takes two colours as #rrggbb, each after a ':'"},
        {"pattern:plain:#ffffff:#000000", "Shared.json: picture pattern plain takes one colour as #rrggbb, each after a ':'"},
        {"pattern:plain:#fff", "Shared.json: picture colour \"#fff\" is not #rrggbb"},
        {"pattern:dots:#ffffff:#00zz00", "Shared.json: picture colour \"#00zz00\" is not #rrggbb"},
        {"pattern:", "Shared.json: picture names the pattern \"\"; the patterns are plain, stripes, checks and dots"},
    };
    for (const Case& c : cases) {
        nlohmann::json document;
        std::string error;
        LogCapture quiet;
        EXPECT_FALSE(CompileSourceText(engine, LongSheet(c.picture), "Shared.json", document, error)) << c.picture;
        EXPECT_EQ(error, c.error);
    }
    // A template is outside input too: its pattern path must carry a sane size.
    RegisterPatternPictures();
    // In turn: no size, a zero width, a width that is too large, a height that is not a number,
    // and an unknown pattern with a good size. These go straight to the loader, without the
    // compiler's checks in front.
    for (const std::string path : {"pattern:plain:#ffffff", "pattern:plain:#ffffff@0x5", "pattern:plain:#ffffff@5000x5",
                                   "pattern:plain:#ffffff@12xq", "pattern:nothing:#ffffff@10x10"}) {
        std::string error;
        EXPECT_FALSE(engine.resources().TryLoad<Texture2D>(path, error)) << path;
        // Only the start of the message is fixed: the path and a colon, hence the length plus one.
        // What follows is free to change.
        EXPECT_EQ(error.substr(0, std::string(path).size() + 1), std::string(path) + ":") << error;
    }
}

TEST(PicturePattern, APatternLevelsCodeIsOfTheNewerVersionAndThePlainOnesStayAsTheyWere)
{
    const std::string plain = LongSheet("Pictures/Level1"), pattern = LongSheet("pattern:dots:#3d405b:#f4f1de");
    // A level without a pattern must get exactly the code the plain encoder gives, beginning with
    // '1'; only a pattern level moves to '2'.
    EXPECT_EQ(LevelCodeOf(plain), LevelCode::Encode(plain));
    EXPECT_EQ(LevelCodeOf(plain)[0], '1');
    const std::string code = LevelCodeOf(pattern);
    EXPECT_EQ(code[0], '2');
    const auto decoded = LevelCode::Decode(code);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    // The source comes back character for character, including the line break and spaces inside
    // its JSON.
    EXPECT_EQ(decoded.source, pattern);
}

} // namespace
} // namespace crease::levels
