/*
 * Checks that a copied material keeps its own property values while pointing at the same texture
 * object, and that a material loads from a JSON file under the resources root. The loading test
 * writes its own files to a temporary folder, loads one good material, then several bad ones, each
 * of which must return null and log a single error.
 */
#include "engine/Material.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/Log.h"
#include "engine/Engine.h"
#include "engine/RenderTypes.h"
#include "engine/Resources.h"

namespace crease {
namespace {

TEST(MaterialTest, ACopyIsIndependentButSharesItsTextures)
{
    auto picture = std::make_shared<Texture2D>(2, 2);
    Material paper("Paper");
    paper.SetInt("_UsingTexture", 1);
    paper.SetMainTexture(picture);
    paper.SetColor({1, 0, 0, 1});
    paper.SetFloat("_Glossiness", 0.25f);

    std::shared_ptr<Material> piece = paper.Copy();
    piece->SetInt("_UsingTexture", 0);
    piece->SetColor({0, 0, 1, 0.5f});
    piece->SetFloat("_Glossiness", 0.75f);
    piece->SetMainTexture(nullptr);
    // Set on the source after copying, to show that changes don't reach the copy either.
    paper.SetInt("_Extra", 3);

    EXPECT_EQ(paper.GetInt("_UsingTexture"), 1);
    EXPECT_EQ(paper.color(), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(paper.GetFloat("_Glossiness"), 0.25f);
    EXPECT_EQ(paper.mainTexture(), picture);
    EXPECT_EQ(piece->GetInt("_UsingTexture"), 0);
    EXPECT_EQ(piece->color(), glm::vec4(0, 0, 1, 0.5f));
    EXPECT_FALSE(piece->HasProperty("_Extra"));
    EXPECT_EQ(piece->shaderName, "Paper");

    // The copy shares the picture itself, as two pieces of one picture do.
    std::shared_ptr<Material> other = paper.Copy();
    // Compares addresses: an equal picture at another address would fail.
    EXPECT_EQ(other->mainTexture().get(), picture.get());

    // Properties never set read as neutral values.
    Material blank;
    EXPECT_EQ(blank.GetInt("_UsingTexture"), 0);
    EXPECT_EQ(blank.color(), glm::vec4(1.0f));
    EXPECT_EQ(blank.mainTexture(), nullptr);
}

// A material file names its picture by resources path; a bad entry gives one error naming the
// file and the field.
TEST(MaterialTest, LoadsFromItsFileWithItsPictureAndNamesTheBadField)
{
    RegisterRenderTypes();
    const auto root = std::filesystem::temp_directory_path() / "crease-material-test";
    // The folders must exist first, since neither std::ofstream nor the picture's save is relied
    // on to create them.
    std::filesystem::create_directories(root / "Materials");
    std::filesystem::create_directories(root / "Pictures");
    Texture2D dot(1, 1);
    dot.SetPixel(0, 0, {1, 0, 0, 1});
    ASSERT_TRUE(dot.SavePNG((root / "Pictures/Dot.png").string()));
    auto write = [&](const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // it is loaded.
        std::ofstream(root / "Materials" / (name + ".json")) << text;
    };
    // The texture is named relative to the resources root and without its extension:
    // "Pictures/Dot" finds Pictures/Dot.png.
    write("White", R"({"type": "Material", "shader": "Paper", "ints": {"_UsingTexture": 1},
        "floats": {"_Cutoff": 0.5}, "colors": {"_Color": [1, 0.5, 0, 1]}, "textures": {"_MainTex": "Pictures/Dot"}})");
    // Three faults of different kinds: a fraction where a whole number belongs, a string where a
    // colour array belongs, and a picture that was never written.
    write("BadInt", R"({"type": "Material", "ints": {"_UsingTexture": 1.5}})");
    write("BadColor", R"({"type": "Material", "colors": {"_Color": "red"}})");
    write("NoPicture", R"({"type": "Material", "textures": {"_MainTex": "Pictures/Cat"}})");

    Engine engine;
    engine.resources().SetRoot(root);
    auto material = engine.resources().Load<Material>("Materials/White");
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->shaderName, "Paper");
    EXPECT_EQ(material->GetInt("_UsingTexture"), 1);
    EXPECT_EQ(material->GetFloat("_Cutoff"), 0.5f);
    EXPECT_EQ(material->color(), glm::vec4(1, 0.5f, 0, 1));
    ASSERT_NE(material->mainTexture(), nullptr);
    EXPECT_EQ(material->mainTexture()->GetPixel(0, 0), glm::vec4(1, 0, 0, 1));

    struct Case {
        const char* path;
        const char* field;
    };
    const Case cases[] = {
        {"Materials/BadInt", "ints._UsingTexture"},
        {"Materials/BadColor", "colors._Color"},
        {"Materials/NoPicture", "Pictures/Cat"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case, so the count of one error covers that load alone.
        LogCapture capture;
        EXPECT_EQ(engine.resources().Load<Material>(c.path), nullptr) << c.path;
        const auto errors = capture.Texts(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u) << c.path;
        // Load takes the path without an extension, but the message must name the actual file,
        // such as Materials/BadInt.json.
        EXPECT_NE(errors[0].find(std::string(c.path) + ".json"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.field), std::string::npos) << errors[0];
    }
    std::filesystem::remove_all(root);
}

} // namespace
} // namespace crease
