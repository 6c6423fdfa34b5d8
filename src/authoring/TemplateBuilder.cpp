/*
 * Turns a level source's text into the JSON template of a level. CompileSourceText parses the
 * text, folds the sheet, loads the picture and checks its shape. BuildTemplate then sets up a
 * temporary object tree in the engine it is given, writes the tree to the document and destroys
 * it. Folding has to come before loading, because a pattern picture's path depends on the size the
 * folded sheet wants. InstallSharedLevelBuilder offers the same path for shared codes, run in a
 * scratch engine.
 */
#include "authoring/TemplateBuilder.h"

#include "authoring/PicturePattern.h"
#include "core/LevelCode.h"
#include "core/Log.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/MeshRenderer.h"
#include "engine/Resources.h"
#include "engine/SceneFile.h"
#include "engine/Texture2D.h"
#include "engine/Transform.h"
#include "level/BaseLevel.h"
#include "level/LevelTypes.h"
#include "level/LineRenderComponent.h"
#include "level/SharedLevel.h"
#include "paper/TexturePieceFitting.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace crease::levels {

glm::ivec2 WantedPictureSize(const FoldedSheet& sheet)
{
    const glm::dvec2 size = sheet.BoxSize();
    double scale = PICTURE_PIXELS_PER_UNIT;
    // One scale serves both sides, so the ratio survives the limit. A 3 x 2 sheet gives 600 x 400;
    // a 4 x 2 sheet would give 800 x 400, so its scale drops to 640 / 4 = 160 and it gives 640 x
    // 320.
    if (std::max(size.x, size.y) * scale > MAX_PICTURE_SIDE)
        scale = MAX_PICTURE_SIDE / std::max(size.x, size.y);
    return {static_cast<int>(std::lround(size.x * scale)), static_cast<int>(std::lround(size.y * scale))};
}

std::string PicturePathFor(const LevelSource& source, const FoldedSheet& sheet)
{
    return IsPatternPicture(source.picture) ? PatternPicturePath(source.picture, WantedPictureSize(sheet))
                                            : source.picture;
}

bool CheckPictureShape(const LevelSource& source, glm::ivec2 wanted, glm::ivec2 has, std::string& error)
{
    // Only the ratios are compared, so a picture may have another resolution than the wanted one.
    // The floor of 1 keeps a height of zero from dividing.
    const double want = static_cast<double>(wanted.x) / std::max(wanted.y, 1);
    const double ratio = static_cast<double>(has.x) / std::max(has.y, 1);
    // The difference is relative to the wanted ratio. For a wanted 640x320, a picture of 650x320
    // is about 1.6% off and passes, while 660x320 is about 3.1% off and fails.
    if (std::abs(ratio / want - 1.0) <= PICTURE_RATIO_TOLERANCE)
        return true;
    error = source.file + ": picture is " + std::to_string(has.x) + "x" + std::to_string(has.y) +
            ", the folded sheet wants " + std::to_string(wanted.x) + "x" + std::to_string(wanted.y) +
            " (width:height within 2%)";
    return false;
}

namespace {

Ref<Polygon2D> Outline(const std::vector<glm::dvec2>& points)
{
    PointList list;
    for (const glm::dvec2& p : points)
        list.push_back(Vector2D::New(p.x, p.y));
    return Polygon2D::New(list);
}

// Fewer digits than a double carries, so a template reads the same on every machine and the
// numbers a designer looks at are the ones the geometry meant (2 rather than 1.9999999).
double Clean(double v)
{
    const double r = std::round(v * 1e5) / 1e5;
    // A tiny negative such as -0.000001 rounds to -0.0, which compares equal to zero, so this
    // returns a plain 0.0 and no minus sign reaches the template.
    return r == 0.0 ? 0.0 : r;
}

} // namespace

bool BuildTemplate(Engine& engine, const LevelSource& source, const FoldedSheet& sheet, nlohmann::json& document,
                   std::string& error)
{
    RegisterLevelTypes();
    RegisterPatternPictures();
    Resources& res = engine.resources();
    std::string why;
    // Each load is tried only if the one before it succeeded, so a single test of the picture
    // covers all three and the reason is that of the first failure. No object exists yet, so
    // returning here leaves nothing to destroy.
    std::shared_ptr<Material> paperMaterial = res.TryLoad<Material>("Materials/Paper", why);
    std::shared_ptr<Material> pictureMaterial = paperMaterial ? res.TryLoad<Material>("Materials/Picture", why) : nullptr;
    std::shared_ptr<Texture2D> picture =
        pictureMaterial ? res.TryLoad<Texture2D>(PicturePathFor(source, sheet), why) : nullptr;
    if (!picture) {
        error = source.file + ": picture " + why;
        return false;
    }

    // Everything made below hangs under this root, so writing it writes the whole level and
    // destroying it removes the whole level.
    GameObject* root = engine.CreateGameObject(source.name);
    BaseLevel* level = root->AddComponent<BaseLevel>();
    MeshFolder2D* folder = root->AddComponent<MeshFolder2D>();
    LevelData* data = root->AddComponent<LevelData>();
    LineRenderComponent* lines = root->AddComponent<LineRenderComponent>();
    level->_meshFolder = folder;
    level->levelData = data;
    level->ignoreSliceValue = source.ignoreSliceValue;
    lines->baseLevel = level;
    folder->mainImageTexture = picture;
    folder->polygon = Outline(source.outline);
    folder->foldLines = GameFoldLines(source);

    const glm::dvec2 lo = sheet.boxMin, size = sheet.BoxSize();
    const Rect box{static_cast<float>(lo.x), static_cast<float>(lo.y), static_cast<float>(size.x),
                   static_cast<float>(size.y)};
    // Fills one layer with a child object for each piece. The piece and polygon caches grow
    // together, so the same index means the same piece in both. Passing picturePieces also adds
    // one coordinate list and one texture entry for each piece; the paper layers pass null and get
    // neither.
    auto layer = [&](BasePieceCreator* creator, const std::vector<LandedPiece>& pieces, float z,
                     glm::vec4 colour, std::shared_ptr<Material> material, TexturePieceCreator* picturePieces) {
        creator->material = std::move(material);
        creator->color = colour;
        for (const LandedPiece& landed : pieces) {
            std::vector<glm::dvec2> flat;
            for (const glm::dvec2& p : landed.flat)
                flat.emplace_back(Clean(p.x), Clean(p.y));
            GameObject* object = engine.CreateGameObject(landed.name, creator->transform());
            object->transform()->SetLocalPosition({0.0f, 0.0f, z});
            MeshFilter* filter = object->AddComponent<MeshFilter>();
            MeshRenderer* renderer = object->AddComponent<MeshRenderer>();
            BasePiece* piece = object->AddComponent<BasePiece>();
            piece->mesh = filter;
            piece->meshRenderer = renderer;
            piece->sliceLines = landed.sliceLines;
            piece->leftSideOfLines = landed.leftSideOfLines;
            piece->unfoldLines = landed.unfoldLines;
            creator->pieceCache.push_back(piece);
            // The shape comes from the flat outline, while the picture coordinates below come from
            // where the piece lands, so the picture comes together only when the paper is folded.
            creator->polygonCache.push_back(Outline(flat));
            if (picturePieces) {
                // The coordinates of the place the piece lands, point for point with its outline.
                std::vector<glm::vec2> uv;
                for (const glm::dvec2& p : landed.landed) {
                    const glm::vec2 c = TexturePieceFitting::CalculateUVPosition(glm::vec2(p), box);
                    uv.emplace_back(static_cast<float>(Clean(c.x)), static_cast<float>(Clean(c.y)));
                }
                picturePieces->listUVMesh.emplace_back(std::move(uv));
                data->mainTextureList.push_back(picture);
            }
        }
    };
    auto child = [&](const char* name) { return engine.CreateGameObject(name, root->transform()); };
    BasePieceCreator* paper = child("PaperPieceCreator")->AddComponent<BasePieceCreator>();
    TexturePieceCreator* pictureLayer = child("TexturePieceCreator")->AddComponent<TexturePieceCreator>();
    BasePieceCreator* back = child("PaperBackCreator")->AddComponent<BasePieceCreator>();
    // The layers share one plane and differ in depth only by these small z offsets: 0 for the
    // paper, 0.001 for the back and 0.005 for the picture.
    layer(paper, sheet.paper, 0.0f, source.frontColor, paperMaterial, nullptr);
    layer(pictureLayer, sheet.picture, 0.005f, glm::vec4(1.0f), pictureMaterial, pictureLayer);
    layer(back, sheet.back, 0.001f, source.backColor, paperMaterial, nullptr);
    level->paperPieceCreator = paper;
    level->texturePieceCreator = pictureLayer;
    level->paperBackCreator = back;

    // The flat picture: the unit quad about its object, placed and sized over the folded sheet's
    // rectangle, so the win's copy glides its origin to the centre.
    GameObject* image = child("MainImage");
    image->SetActive(false);
    // For a rectangle from (-1, 0) sized 4 x 2, the object sits at (1, 1) with scale (4, 2), so
    // the quad's corners at -0.5 and 0.5 reach x from -1 to 3 and y from 0 to 2.
    image->transform()->SetLocalPosition(
        {static_cast<float>(Clean(lo.x + size.x / 2)), static_cast<float>(Clean(lo.y + size.y / 2)), 0.0f});
    image->transform()->SetLocalScale({static_cast<float>(Clean(size.x)), static_cast<float>(Clean(size.y)), 1.0f});
    MeshFilter* quad = image->AddComponent<MeshFilter>();
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "MainImage";
    // Corners run bottom left, top left, top right, bottom right, and both triangles wind the same
    // way. Each texture coordinate is its corner plus 0.5.
    mesh->SetData({{-0.5f, -0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}}, {0, 1, 2, 0, 2, 3},
                  {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}});
    quad->mesh = mesh;
    image->AddComponent<MeshRenderer>()->castShadows = false;
    folder->mainImageMesh = quad;

    // The writer returns only success or failure, so the capture has to be in place before the
    // call to get the reason from the error log.
    LogCapture log;
    const bool written = SceneWriter(engine).Write({root}, document, "Levels/" + source.name + ".json");
    // Destroyed before the result is looked at, so a failed write leaves no objects in the engine
    // either.
    engine.DestroyImmediate(root);
    if (!written) {
        const auto errors = log.Texts(LogLevel::Error);
        error = source.file + ": the template cannot be written: " + (errors.empty() ? "" : errors.front());
        return false;
    }
    return true;
}

bool CompileSourceText(Engine& engine, std::string_view text, const std::string& file, nlohmann::json& document,
                       std::string& error)
{
    LevelSource source;
    if (!ParseLevelSourceText(text, file, source, error))
        return false;
    FoldedSheet sheet;
    std::string why;
    if (!FindWinningOrder(source, sheet, why)) {
        error = source.file + ": " + why;
        return false;
    }
    // The picture is loaded here before BuildTemplate runs, so the registration there would come
    // too late for a pattern picture.
    RegisterPatternPictures();
    std::shared_ptr<Texture2D> picture = engine.resources().TryLoad<Texture2D>(PicturePathFor(source, sheet), why);
    if (!picture) {
        error = source.file + ": picture " + why;
        return false;
    }
    // The check writes the complete error itself, file name included, so nothing is added here.
    if (!CheckPictureShape(source, WantedPictureSize(sheet), {picture->width(), picture->height()}, error))
        return false;
    return BuildTemplate(engine, source, sheet, document, error);
}

std::string LevelCodeOf(std::string_view text)
{
    // Read as the level is read; a source that does not parse is given the first version.
    LevelSource source;
    std::string error;
    // The picture is looked at only after a successful parse. The parse error is dropped, so the
    // source needs no file name.
    const bool pattern = ParseLevelSourceText(text, "", source, error) && IsPatternPicture(source.picture);
    return LevelCode::Encode(text, pattern ? LevelCode::NEWEST_VERSION : LevelCode::VERSION);
}

void InstallSharedLevelBuilder()
{
    RegisterPatternPictures();
    SharedLevel::SetBuilder([](Engine& engine, std::string_view text, const std::string& file, nlohmann::json& document,
                               std::string& error) {
        // Built in an engine of its own, so the game's scene never holds the authoring objects;
        // the game's log keeps only the outcome.
        LogCapture quiet;
        bool built = false;
        {
            Engine scratch;
            // With the same root, material and picture paths resolve as they do in the game's
            // engine.
            scratch.resources().SetRoot(engine.resources().root());
            built = CompileSourceText(scratch, text, file, document, error);
        }
        // Runs after the inner scope has destroyed the scratch engine, so the game's engine is the
        // current one again whether the build succeeded or not.
        engine.MakeCurrent();
        return built;
    });
}

} // namespace crease::levels
