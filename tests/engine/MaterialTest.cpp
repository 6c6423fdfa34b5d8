#include "engine/Material.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/Log.h"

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
    EXPECT_EQ(other->mainTexture().get(), picture.get());

    // Properties never set read as neutral values.
    Material blank;
    EXPECT_EQ(blank.GetInt("_UsingTexture"), 0);
    EXPECT_EQ(blank.color(), glm::vec4(1.0f));
    EXPECT_EQ(blank.mainTexture(), nullptr);
}

TEST(MaterialTest, ReadsItsAssetFormAndNamesTheBadField)
{
    auto picture = std::make_shared<Texture2D>(1, 1);
    auto loader = [&](const std::string& path) { return path == "Pictures/Cat" ? picture : nullptr; };
    const auto good = nlohmann::json::parse(R"({"shader": "Paper", "ints": {"_UsingTexture": 1},
        "floats": {"_Cutoff": 0.5}, "colors": {"_Color": [1, 0.5, 0]}, "textures": {"_MainTex": "Pictures/Cat"}})");
    auto material = Material::FromJson(good, "Materials/White.json", loader);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->shaderName, "Paper");
    EXPECT_EQ(material->GetInt("_UsingTexture"), 1);
    EXPECT_EQ(material->GetFloat("_Cutoff"), 0.5f);
    EXPECT_EQ(material->color(), glm::vec4(1, 0.5f, 0, 1));
    EXPECT_EQ(material->mainTexture(), picture);

    struct Case {
        const char* json;
        const char* error;
    };
    const Case cases[] = {
        {R"([1])", "Materials/White.json: (top level): expected an object"},
        {R"({"shader": 3})", "Materials/White.json: shader: expected a text"},
        {R"({"ints": {"_UsingTexture": 1.5}})", "Materials/White.json: ints._UsingTexture: expected a whole number"},
        {R"({"colors": {"_Color": [1, 0]}})", "Materials/White.json: colors._Color: expected [r, g, b] or [r, g, b, a] numbers"},
        {R"({"textures": {"_MainTex": "Pictures/Dog"}})", "Materials/White.json: textures._MainTex: no picture at \"Pictures/Dog\""},
    };
    for (const Case& c : cases) {
        LogCapture capture;
        EXPECT_EQ(Material::FromJson(nlohmann::json::parse(c.json), "Materials/White.json", loader), nullptr) << c.json;
        EXPECT_EQ(capture.Texts(LogLevel::Error), std::vector<std::string>{c.error});
    }
}

} // namespace
} // namespace crease
