/*
 * Checks that paper layers survive the way through scene files: loading a template, instantiating
 * it, playing a fold, writing the result and reading it again. The reader and writer also have to
 * refuse picture coordinates that do not fit the outlines, and to name the exact spot of a fault.
 * The reader hands its message back through a string, while the writer logs it, so the tests look
 * in different places for it.
 */
#include "PaperFixture.h"

#include "paper/PaperTypes.h"

#include <fstream>
#include <functional>

namespace crease::test {
namespace {

class PaperFilesTest : public PaperTest {
protected:
    // The component types have to be registered before a file naming them can be read. The base
    // SetUp comes first, as it makes the level that the copies are placed under.
    void SetUp() override
    {
        PaperTest::SetUp();
        RegisterRenderTypes();
        RegisterPaperTypes();
        engine.resources().SetRoot(std::string(CREASE_SOURCE_DIR) + "/tests/paper/fixtures");
    }
};

TEST_F(PaperFilesTest, ATemplateCarriesPreCutPiecesWithTheirLists)
{
    GameObject* source = engine.resources().LoadTemplate("PreCutPicture");
    ASSERT_NE(source, nullptr);
    GameObject* copy = Instantiate(source, level->transform());
    ASSERT_NE(copy, nullptr);
    auto* layer = copy->GetComponent<TexturePieceCreator>();
    ASSERT_NE(layer, nullptr);
    EXPECT_LAYER_SOUND(*layer);
    EXPECT_EQ(layer->CheckAuthoredUV(), "");
    ASSERT_EQ(layer->pieceCache.size(), 2u);
    EXPECT_EQ(layer->pieceCache[0]->gameObject()->name, "Sheet(0)");
    EXPECT_EQ(layer->pieceCache[0]->transform()->parent(), layer->transform()) << "references point into the copy";
    EXPECT_EQ(layer->pieceCache[0]->sliceLines, (std::vector<int>{0}));
    EXPECT_EQ(layer->pieceCache[0]->leftSideOfLines, (std::vector<int>{0}));
    EXPECT_TRUE(layer->pieceCache[1]->leftSideOfLines.empty());
    EXPECT_EQ(Coords(*layer->polygonCache[1]), (std::vector<std::pair<double, double>>{{1, 0}, {1, 2}, {2, 2}, {2, 0}}));

    layer->GenerateInPlaying({std::make_shared<Texture2D>(1, 1), std::make_shared<Texture2D>(1, 1)});
    // The first point of piece 1 is (1, 0). On a picture 2 wide that is 1 / 2 = 0.5 across.
    EXPECT_EQ(layer->pieceCache[1]->mesh->mesh->uv()[0], glm::vec2(0.5f, 0.0f));
    // Played without cutting, the authored mark decides which piece turns.
    Transform* pivot = engine.CreateGameObject("pivot", level->transform())->transform();
    PieceCompletion done = layer->Fold(Line(1, -1, 1, 3), 0, pivot, false, false);
    ASSERT_TRUE(done);
    EXPECT_EQ(done.Pieces(), (std::vector<int>{0}));
    done();

    // Written out and read back, the layer keeps its lists and outlines.
    // The pictures handed in at run time have no file form; a level gets its own when it is
    // prepared.
    for (const Handle<BasePiece>& piece : layer->pieceCache)
        piece->meshRenderer->material = nullptr;
    nlohmann::json document;
    // The copy is written after its fold, so the new fold record and the mirrored outline have to
    // make the trip too, not just what the template held.
    ASSERT_TRUE(SceneWriter(engine).Write({copy}, document));
    std::vector<GameObject*> roots;
    std::string error;
    ASSERT_TRUE(SceneReader(engine).Read(document, "written", roots, &error)) << error;
    GameObject* again = Instantiate(roots[0], level->transform());
    auto* read = again->GetComponent<TexturePieceCreator>();
    ASSERT_NE(read, nullptr);
    EXPECT_LAYER_SOUND(*read);
    EXPECT_EQ(read->pieceCache[0]->foldLines, (std::vector<int>{0}));
    EXPECT_EQ(read->pieceCache[0]->leftSideOfLines, (std::vector<int>{0}));
    // A tolerance of 0: the outline's doubles must come back from the file unchanged.
    ExpectSameOutline(*read->polygonCache[0], *layer->polygonCache[0], 0.0);
    EXPECT_EQ(read->listUVMesh[1].uv, layer->listUVMesh[1].uv);
    EXPECT_EQ(read->pieceCache[1]->mesh->mesh->uv(), layer->pieceCache[1]->mesh->mesh->uv());
    // These are the objects the reader made. The instance checked above is a separate object under
    // the level.
    for (GameObject* r : roots)
        DestroyImmediate(r);
}

// Picture coordinates that do not match the pieces would leave a piece without a coordinate per
// point: reading refuses such a file, and writing refuses to make one.
TEST_F(PaperFilesTest, PictureCoordinatesThatDoNotMatchThePiecesAreRefused)
{
    nlohmann::json good;
    std::ifstream(std::string(CREASE_SOURCE_DIR) + "/tests/paper/fixtures/PreCutPicture.json") >> good;
    const std::string at = "PreCutPicture.json: objects[0].components[0] (TexturePieceCreator): ";
    struct Case {
        std::function<void(nlohmann::json& layer)> damage;
        std::string error;
    };
    // Each case breaks the one-to-one match in its own way: the second outline loses the last of
    // its four coordinates, the second entry goes, or the whole list goes. A missing list is not
    // reported as a missing field but reads as one with 0 entries.
    const Case cases[] = {
        {[](nlohmann::json& layer) { layer["listUVMesh"][1]["uv"].erase(3); },
         at + "listUVMesh[1] has 3 coordinates for an outline of 4 points"},
        {[](nlohmann::json& layer) { layer["listUVMesh"].erase(1); }, at + "listUVMesh has 1 entries for 2 pieces"},
        {[](nlohmann::json& layer) { layer.erase("listUVMesh"); }, at + "listUVMesh has 0 entries for 2 pieces"},
    };
    for (const Case& c : cases) {
        // Each case damages its own copy, so the faults do not add up.
        nlohmann::json document = good;
        c.damage(document["objects"][0]["components"][0]);
        std::vector<GameObject*> roots;
        std::string error;
        EXPECT_FALSE(SceneReader(engine).Read(document, "PreCutPicture.json", roots, &error));
        EXPECT_EQ(error, c.error);
    }

    GameObject* source = engine.resources().LoadTemplate("PreCutPicture");
    ASSERT_NE(source, nullptr);
    // Here the damage is done to the loaded object in memory, leaving 3 coordinates for 4 points,
    // because the reader would not let such a file through.
    source->GetComponent<TexturePieceCreator>()->listUVMesh[0].uv.pop_back();
    nlohmann::json written;
    LogCapture log;
    // The name passed last serves as the prefix of the message; the object itself came from the
    // template.
    EXPECT_FALSE(SceneWriter(engine).Write({source}, written, "Levels/Level1.json"));
    EXPECT_EQ(log.Texts(LogLevel::Error),
              std::vector<std::string>{"Levels/Level1.json: objects[0].components[0] (TexturePieceCreator): listUVMesh[0] "
                                       "has 3 coordinates for an outline of 4 points"});
}

TEST_F(PaperFilesTest, AMalformedOutlineIsNamedWithItsField)
{
    // The third point has one number instead of two. The fault lies within a single field, so the
    // message follows the path down to points[2], counted from 0, instead of stopping at the
    // component.
    const nlohmann::json document = nlohmann::json::parse(R"({"objects": [{"name": "Paper", "components": [
        {"type": "BasePieceCreator", "polygonCache": [{"points": [[0, 0], [0, 2], [2]]}]}]}]})");
    std::vector<GameObject*> roots;
    std::string error;
    EXPECT_FALSE(SceneReader(engine).Read(document, "Levels/Level3.json", roots, &error));
    EXPECT_EQ(error, "Levels/Level3.json: objects[0].components[0] (BasePieceCreator).polygonCache[0].points[2]: "
                     "expected a point [x, y]");
}

} // namespace
} // namespace crease::test
