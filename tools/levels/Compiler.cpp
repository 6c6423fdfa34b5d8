#include "Compiler.h"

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
#include "paper/TexturePieceFitting.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <thread>

namespace crease::levels {

namespace fs = std::filesystem;

glm::ivec2 WantedPictureSize(const FoldedSheet& sheet)
{
    const glm::dvec2 size = sheet.BoxSize();
    double scale = PICTURE_PIXELS_PER_UNIT;
    if (std::max(size.x, size.y) * scale > MAX_PICTURE_SIDE)
        scale = MAX_PICTURE_SIDE / std::max(size.x, size.y);
    return {static_cast<int>(std::lround(size.x * scale)), static_cast<int>(std::lround(size.y * scale))};
}

bool PictureSize(const fs::path& assetsRoot, const std::string& picture, glm::ivec2& size, std::string& error)
{
    const fs::path png = assetsRoot / (picture + ".png");
    if (std::ifstream in{png, std::ios::binary}) {
        unsigned char header[24] = {};
        in.read(reinterpret_cast<char*>(header), sizeof header);
        if (in && header[1] == 'P' && header[2] == 'N' && header[3] == 'G') {
            auto be = [&](int at) {
                return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
            };
            size = {be(16), be(20)};
            return true;
        }
        error = "assets/" + picture + ".png is not a PNG file";
        return false;
    }
    std::ifstream svg{assetsRoot / (picture + ".svg"), std::ios::binary};
    if (!svg) {
        error = picture + " has no assets/" + picture + ".svg / .png";
        return false;
    }
    std::stringstream text;
    text << svg.rdbuf();
    const std::string s = text.str();
    std::smatch element;
    if (!std::regex_search(s, element, std::regex("<svg\\b[^>]*>"))) {
        error = "assets/" + picture + ".svg has no <svg> element";
        return false;
    }
    const std::string tag = element.str();
    std::smatch w, h;
    const std::regex width("\\swidth\\s*=\\s*\"\\s*([0-9.]+)\\s*(px)?\\s*\""),
        height("\\sheight\\s*=\\s*\"\\s*([0-9.]+)\\s*(px)?\\s*\"");
    if (!std::regex_search(tag, w, width) || !std::regex_search(tag, h, height)) {
        error = "assets/" + picture + ".svg gives no width and height in pixels on its <svg> element";
        return false;
    }
    size = {static_cast<int>(std::lround(std::stod(w[1]))), static_cast<int>(std::lround(std::stod(h[1])))};
    return true;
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
    return r == 0.0 ? 0.0 : r;
}

} // namespace

bool BuildTemplate(Engine& engine, const LevelSource& source, const FoldedSheet& sheet, nlohmann::json& document,
                   std::string& error)
{
    RegisterLevelTypes();
    Resources& res = engine.resources();
    std::string why;
    std::shared_ptr<Material> paperMaterial = res.TryLoad<Material>("Materials/Paper", why);
    std::shared_ptr<Material> pictureMaterial = paperMaterial ? res.TryLoad<Material>("Materials/Picture", why) : nullptr;
    std::shared_ptr<Texture2D> picture = pictureMaterial ? res.TryLoad<Texture2D>(source.picture, why) : nullptr;
    if (!picture) {
        error = source.file + ": picture " + why;
        return false;
    }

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
    image->transform()->SetLocalPosition(
        {static_cast<float>(Clean(lo.x + size.x / 2)), static_cast<float>(Clean(lo.y + size.y / 2)), 0.0f});
    image->transform()->SetLocalScale({static_cast<float>(Clean(size.x)), static_cast<float>(Clean(size.y)), 1.0f});
    MeshFilter* quad = image->AddComponent<MeshFilter>();
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "MainImage";
    mesh->SetData({{-0.5f, -0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}}, {0, 1, 2, 0, 2, 3},
                  {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}});
    quad->mesh = mesh;
    image->AddComponent<MeshRenderer>()->castShadows = false;
    folder->mainImageMesh = quad;

    LogCapture log;
    const bool written = SceneWriter(engine).Write({root}, document, "Levels/" + source.name + ".json");
    engine.DestroyImmediate(root);
    if (!written) {
        const auto errors = log.Texts(LogLevel::Error);
        error = source.file + ": the template cannot be written: " + (errors.empty() ? "" : errors.front());
        return false;
    }
    return true;
}

bool WriteFileAtomically(const fs::path& path, const std::string& text, std::string& error)
{
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::random_device seed;
    const fs::path temp = path.parent_path() /
                          ("." + path.filename().string() + "." + std::to_string(seed()) + ".tmp");
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) {
            error = temp.string() + ": cannot be written";
            fs::remove(temp, ec);
            return false;
        }
    }
    fs::rename(temp, path, ec);
    if (ec) {
        error = path.string() + ": cannot be replaced (" + ec.message() + ")";
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

bool CompileLevel(const fs::path& assetsRoot, const std::string& name, bool write, CompiledLevel& out,
                  std::string& error)
{
    out = CompiledLevel{};
    if (!ReadLevelSource(assetsRoot, name, out.source, error))
        return false;
    const LevelSource& source = out.source;
    const fs::path picture = assetsRoot / source.picture;
    if (!fs::exists(picture.string() + ".svg") && !fs::exists(picture.string() + ".png")) {
        error = source.file + ": picture " + source.picture + " has no assets/" + source.picture + ".svg / .png";
        return false;
    }
    std::string why;
    if (!FindWinningOrder(source, out.sheet, why)) {
        error = source.file + ": " + why;
        return false;
    }
    out.wantedSize = WantedPictureSize(out.sheet);
    if (!PictureSize(assetsRoot, source.picture, out.pictureSize, why)) {
        error = source.file + ": picture " + why;
        return false;
    }
    const double wanted = static_cast<double>(out.wantedSize.x) / out.wantedSize.y;
    const double has = static_cast<double>(out.pictureSize.x) / std::max(out.pictureSize.y, 1);
    if (std::abs(has / wanted - 1.0) > PICTURE_RATIO_TOLERANCE) {
        error = source.file + ": picture is " + std::to_string(out.pictureSize.x) + "x" +
                std::to_string(out.pictureSize.y) + ", the folded sheet wants " + std::to_string(out.wantedSize.x) +
                "x" + std::to_string(out.wantedSize.y) + " (width:height within 2%)";
        return false;
    }
    if (!write)
        return true;
    if (!fs::exists(assetsRoot / (source.picture + ".png"))) {
        error = source.file + ": picture " + source.picture + " has no assets/" + source.picture +
                ".png yet (the build rasterises the .svg: build the crease_assets target)";
        return false;
    }
    Engine engine;
    engine.resources().SetRoot(assetsRoot);
    nlohmann::json document;
    if (!BuildTemplate(engine, source, out.sheet, document, error))
        return false;
    return WriteFileAtomically(assetsRoot / "Levels" / (name + ".json"), document.dump(1) + "\n", error);
}

} // namespace crease::levels
