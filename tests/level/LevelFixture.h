#pragma once

#include "core/Log.h"
#include "level/BaseLevel.h"
#include "level/FoldlineManager.h"
#include "level/LevelTypes.h"
#include "level/LineRenderComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace crease::test {

// One level copied from a template of tests/level/fixtures into a scene with a line pool, its
// configuration read from the same folder, and frames stepped at the game's fixed rate.
class LevelPlay : public ::testing::Test {
protected:
    Engine engine;
    FrameSystems& frame = FrameSystems::Of(engine);
    FoldlineManager* pool = nullptr;
    BaseLevel* level = nullptr;

    void SetUp() override
    {
        RegisterLevelTypes();
        engine.resources().SetRoot(CREASE_SOURCE_DIR "/tests/level/fixtures");
        DataManager::cachedInstance = nullptr;
        FoldlineManager::instance = nullptr;
        pool = engine.CreateGameObject("FoldlineManager")->AddComponent<FoldlineManager>();
    }
    void TearDown() override
    {
        EXPECT_TRUE(engine.CheckInvariants().empty());
        DataManager::cachedInstance = nullptr;
    }

    BaseLevel* Load(const std::string& name)
    {
        GameObject* original = engine.resources().LoadTemplate("Levels/" + name);
        if (original == nullptr)
            return nullptr;
        GameObject* copy = Instantiate(original);
        level = copy ? copy->GetComponent<BaseLevel>() : nullptr;
        if (level != nullptr)
            level->GenerateLevelInPlaying();
        return level;
    }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            frame.RunFrame(1.0f / 60.0f);
    }
    // Frames until `seconds` of play have passed, rounded to whole frames as the runner does.
    void Wait(double seconds) { Frames(static_cast<int>(seconds * 60.0 + 0.5)); }

    std::vector<BasePieceCreator*> Layers() const
    {
        return {level->paperPieceCreator.Get(), level->texturePieceCreator.Get(), level->paperBackCreator.Get()};
    }
    BasePiece* Piece(BasePieceCreator* layer, std::size_t i) const { return layer->pieceCache.at(i).Get(); }

    // The piece's outline in world space, as a sorted set of points rounded to 1e-4, so outlines
    // compare whatever point the ring starts at and whichever way it runs.
    static std::vector<std::pair<double, double>> Corners(BasePiece* piece)
    {
        std::vector<std::pair<double, double>> out;
        const Ref<Polygon2D> outline = piece->polygon();
        for (const Ref<Vector2D>& p : outline->pointsList)
            out.emplace_back(std::round(p->x * 1e4) / 1e4 + 0.0, std::round(p->y * 1e4) / 1e4 + 0.0);
        std::sort(out.begin(), out.end());
        return out;
    }
    static std::vector<std::pair<double, double>> Rect(double x0, double y0, double x1, double y1)
    {
        std::vector<std::pair<double, double>> out = {{x0, y0}, {x0, y1}, {x1, y0}, {x1, y1}};
        std::sort(out.begin(), out.end());
        return out;
    }
    // The world z of every mesh vertex of the piece.
    static std::vector<float> VertexDepths(BasePiece* piece)
    {
        std::vector<float> out;
        MeshFilter* filter = piece->MeshComponent();
        if (filter == nullptr || !filter->mesh)
            return out;
        for (const glm::vec3& v : filter->mesh->vertices())
            out.push_back(piece->transform()->TransformPoint(v).z);
        return out;
    }
    static double Area(const BasePieceCreator& layer)
    {
        double sum = 0.0;
        for (const Ref<Polygon2D>& p : layer.polygonCache)
            sum += std::abs(p->GetArea());
        return sum;
    }
    GameObject* Child(const std::string& name) const
    {
        Transform* found = level->transform()->Find(name);
        return found ? found->gameObject() : nullptr;
    }
};

} // namespace crease::test
