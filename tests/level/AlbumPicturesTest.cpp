#include "LevelFixture.h"

#include "engine/Texture2D.h"
#include "infra/DataManager.h"

#include <string>

namespace crease::test {
namespace {

// The album shows each level by its own small picture: for every level of the rotation the small
// copy exists and is the level's finished picture (the one its template names), scaled down.
class AlbumPictures : public LevelPlay {
protected:
    void SetUp() override
    {
        LevelPlay::SetUp();
        engine.resources().SetRoot(CREASE_SOURCE_DIR "/assets");
        DataManager::cachedInstance = nullptr;
    }
};

TEST_F(AlbumPictures, EveryLevelHasItsFinishedPictureSmall)
{
    DataManager* config = DataManager::Instance();
    ASSERT_NE(config, nullptr);
    ASSERT_GE(config->publicLevel, 30);
    for (int n = 1; n <= config->publicLevel; ++n) {
        SCOPED_TRACE("Level" + std::to_string(n));
        GameObject* original = engine.resources().LoadTemplate("Levels/Level" + std::to_string(n));
        ASSERT_NE(original, nullptr);
        MeshFolder2D* folder = original->GetComponent<MeshFolder2D>();
        ASSERT_TRUE(folder && folder->mainImageTexture);
        EXPECT_EQ(engine.resources().PathOf(folder->mainImageTexture.get()), "Pictures/Level" + std::to_string(n));
        const auto small = engine.resources().Load<Texture2D>("Album/Level" + std::to_string(n));
        ASSERT_NE(small, nullptr);
        const Texture2D& full = *folder->mainImageTexture;
        EXPECT_LT(small->width(), full.width());
        EXPECT_NEAR(static_cast<double>(small->width()) / small->height(), static_cast<double>(full.width()) / full.height(), 0.05);
    }
}

} // namespace
} // namespace crease::test
