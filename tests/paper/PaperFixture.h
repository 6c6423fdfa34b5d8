#pragma once

#include "core/Log.h"
#include "geometry/Polygon2D.h"
#include "paper/BasePieceCreator.h"
#include "paper/PaperExtension.h"
#include "paper/TexturePieceCreator.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace crease::test {

inline Ref<Polygon2D> Ring(std::initializer_list<std::pair<double, double>> points)
{
    Ref<Polygon2D> p = Polygon2D::New();
    for (const auto& [x, y] : points)
        p->pointsList.push_back(Vector2D::New(x, y));
    return p;
}

// Clockwise square with its lower-left corner at (x, y).
inline Ref<Polygon2D> Square(double x, double y, double side)
{
    return Ring({{x, y}, {x, y + side}, {x + side, y + side}, {x + side, y}});
}

inline Pair2D Line(double ax, double ay, double bx, double by)
{
    return Pair2D(Vector2D::New(ax, ay), Vector2D::New(bx, by));
}

inline std::vector<std::pair<double, double>> Coords(const Polygon2D& p)
{
    std::vector<std::pair<double, double>> out;
    for (const Ref<Vector2D>& v : p.pointsList)
        out.emplace_back(v->x, v->y);
    return out;
}

// Same points in the same order, each coordinate within tol.
inline void ExpectSameOutline(const Polygon2D& a, const Polygon2D& b, double tol = 1e-5)
{
    ASSERT_EQ(a.pointsList.size(), b.pointsList.size());
    for (std::size_t i = 0; i < a.pointsList.size(); ++i) {
        EXPECT_NEAR(a.pointsList[i]->x, b.pointsList[i]->x, tol) << "point " << i;
        EXPECT_NEAR(a.pointsList[i]->y, b.pointsList[i]->y, tol) << "point " << i;
    }
}

inline double LayerArea(const BasePieceCreator& layer)
{
    double sum = 0.0;
    for (const Ref<Polygon2D>& p : layer.polygonCache)
        sum += p->GetArea();
    return sum;
}

// The caches of every layer stay parallel; run after every operation that changes a layer.
#define EXPECT_LAYER_SOUND(layer) EXPECT_EQ((layer).CheckCaches(), "")

// A level-sized scene: one object holding the three layers, as a level template carries them.
class PaperTest : public ::testing::Test {
protected:
    Engine engine;
    GameObject* level = nullptr;
    BasePieceCreator* paper = nullptr;

    void SetUp() override
    {
        level = engine.CreateGameObject("Level");
        paper = MakeLayer<BasePieceCreator>("PaperPieceCreator");
    }
    void TearDown() override { EXPECT_TRUE(engine.CheckInvariants().empty()); }

    template <typename T>
    T* MakeLayer(const std::string& name)
    {
        GameObject* o = engine.CreateGameObject(name, level->transform());
        return o->AddComponent<T>();
    }

    // A layer holding one piece, "Sheet", with the given outline.
    template <typename T>
    T* SheetLayer(const std::string& name, const Ref<Polygon2D>& outline)
    {
        T* layer = MakeLayer<T>(name);
        layer->GenerateMesh(outline, glm::vec3(0.0f), "Sheet");
        return layer;
    }

    // The turn of a fold as the level makes it: a pivot on the line at depth z, the layers' pieces
    // handed to it, the half turn, the completions. Returns whether any layer moved.
    bool FoldAll(const std::vector<BasePieceCreator*>& layers, const Pair2D& line, int index, float z,
                 bool ignoreLeftSideValue, const std::vector<bool>& disable = {})
    {
        Transform* inner = MakePivot(line, z, "foldObject", glm::vec3(0.0f));
        std::vector<PieceCompletion> done;
        for (std::size_t i = 0; i < layers.size(); ++i)
            done.push_back(layers[i]->Fold(line, index, inner, i < disable.size() && disable[i], ignoreLeftSideValue));
        inner->SetLocalEulerAngles({-180.0f, 0.0f, 0.0f});
        bool moved = false;
        for (const PieceCompletion& c : done) {
            moved = moved || static_cast<bool>(c);
            if (c)
                c();
        }
        DestroyImmediate(inner->parent()->gameObject());
        return moved;
    }

    bool UnfoldAll(const std::vector<BasePieceCreator*>& layers, const Pair2D& line, int index, float z)
    {
        Transform* inner = MakePivot(line, z, "unfoldObject", glm::vec3(180.0f, 0.0f, 0.0f));
        std::vector<PieceCompletion> done;
        for (BasePieceCreator* layer : layers)
            done.push_back(layer->Unfold(line, index, inner));
        inner->SetLocalEulerAngles(glm::vec3(0.0f));
        Transform* outer = inner->parent();
        const glm::vec3 p = outer->position();
        outer->SetPosition({p.x, p.y, 0.0f});
        bool moved = false;
        for (const PieceCompletion& c : done) {
            moved = moved || static_cast<bool>(c);
            if (c)
                c();
        }
        DestroyImmediate(outer->gameObject());
        return moved;
    }

    Transform* MakePivot(const Pair2D& line, float z, const std::string& name, const glm::vec3& innerEuler)
    {
        GameObject* outer = engine.CreateGameObject(name + "1", level->transform());
        outer->transform()->SetPosition({static_cast<float>(line.A->x), static_cast<float>(line.A->y), z});
        outer->transform()->SetLocalEulerAngles({0.0f, 0.0f, line.SignedAngle()});
        GameObject* inner = engine.CreateGameObject(name + "2", outer->transform());
        inner->transform()->SetLocalEulerAngles(innerEuler);
        return inner->transform();
    }
};

} // namespace crease::test
