/*
 * Plays the shipped levels against the real assets and checks that their folding orders win or
 * fail as intended, that the folded sheet shows the whole picture, and that the assets named by
 * the configuration can be loaded. The level tests load a level by its index, tap the middle of
 * each line and wait out each turn, then cast sample points onto the meshes to find what a viewer
 * would see. Other tests compare the rotation with the files on disk and measure the entries of
 * the theme picker. The configuration and the line pool are reached through static pointers, so
 * the fixtures reset those they use before a test.
 */
#include "LevelFixture.h"

#include "engine/AudioBackend.h"
#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/Image.h"
#include "engine/KeyValueStore.h"
#include "engine/MemoryKeyValueStore.h"
#include "engine/RectTransform.h"
#include "engine/UITypes.h"
#include "infra/EventDispatcher.h"
#include "level/GameTypes.h"
#include "progress/PlayerPrefsManager.h"
#include "progress/PopupQuickNotification.h"
#include "progress/ProgressTypes.h"
#include "progress/ThemeIcon.h"
#include "progress/ThemeManager.h"
#include "services/TelemetryManager.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <limits>
#include <optional>

// The levels, pictures, themes and materials the game ships with, played the way a player
// plays them: loaded through the configuration and folded by taps on the lines.
namespace crease::test {
namespace {

// Starts inside out, with the minimums at the largest float and the maximums at its negative, so
// the first point added sets all four sides. A box that never gets a point stays inside out. The
// other three sides are initialised from x0, so x0 has to be declared first.
struct Box {
    float x0 = std::numeric_limits<float>::max(), y0 = x0;
    float x1 = -x0, y1 = -x0;
    void Add(float x, float y)
    {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
};

// What a viewer sees at a point of the paper plane: the nearest mesh over it, which layer
// that mesh belongs to, and the picture coordinate there.
struct Seen {
    BasePieceCreator* layer = nullptr;
    // Smaller is nearer to the viewer.
    float z = 0.0f;
    // Stays at zero when the mesh does not have one picture coordinate for each vertex.
    glm::vec2 uv{0.0f};
};

// Points the level fixture at the shipped assets folder, and adds helpers that play a level by
// taps and read back what is visible.
class StarterLevels : public LevelPlay {
protected:
    void SetUp() override
    {
        RegisterLevelTypes();
        RegisterUITypes();
        RegisterAudioTypes();
        RegisterProgressTypes();
        engine.resources().SetRoot(CREASE_SOURCE_DIR "/assets");
        // These static pointers outlive a single test. They are cleared before the new pool is
        // created, so that nothing from an earlier engine is picked up.
        DataManager::cachedInstance = nullptr;
        FoldlineManager::instance = nullptr;
        pool = engine.CreateGameObject("FoldlineManager")->AddComponent<FoldlineManager>();
    }

    DataManager* Config()
    {
        DataManager* config = DataManager::Instance();
        // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot stand in a
        // function that returns one. The caller still receives the null.
        EXPECT_NE(config, nullptr);
        return config;
    }

    // Level `index` as the level controller makes it.
    BaseLevel* LoadAt(int index)
    {
        // The index counts from 0 while the level names count from 1, so index 0 is Level1. The
        // level member is overwritten even when the load fails, so it is then null and not the
        // level loaded before.
        GameObject* copy = Config()->GetLevelAt(index);
        level = copy ? copy->GetComponent<BaseLevel>() : nullptr;
        if (level != nullptr)
            level->GenerateLevelInPlaying();
        return level;
    }

    // A tap at the middle of the line, then the whole turn.
    void TapLine(int line)
    {
        // Checks the pick before acting on it: a line whose middle lies closer to another line
        // could not be chosen by a player there. For ends (0, 0) and (0, 2) the tap lands on (0,
        // 1). A failed ASSERT leaves only this function, not the test that called it.
        const Pair2D& l = level->_meshFolder->foldLines.at(static_cast<std::size_t>(line)).line;
        const glm::vec2 middle((l.A->x + l.B->x) / 2.0, (l.A->y + l.B->y) / 2.0);
        const int picked = level->GetClosetLine(middle);
        ASSERT_EQ(picked, line) << "a tap at the middle of line " << line << " picks " << picked;
        level->DoActionForLineIndex(picked);
        ASSERT_TRUE(level->isPlaying) << "line " << line << " moves nothing";
        // The turn has to finish before the next tap, as each tap is meant to meet a sheet at
        // rest.
        Wait(BaseLevel::FOLD_SECONDS);
    }

    // Tests the point against each triangle of each active piece in all layers, seen straight
    // along z, and keeps the hit with the smallest z. Gives no value where no triangle covers the
    // point.
    std::optional<Seen> SeenAt(glm::vec2 p)
    {
        std::optional<Seen> best;
        for (BasePieceCreator* layer : Layers()) {
            for (const Handle<BasePiece>& handle : layer->pieceCache) {
                BasePiece* piece = handle.Get();
                MeshFilter* filter = piece ? piece->MeshComponent() : nullptr;
                if (!filter || !filter->mesh || !piece->gameObject()->activeInHierarchy())
                    continue;
                const Mesh& mesh = *filter->mesh;
                const std::vector<int>& tri = mesh.triangles();
                for (std::size_t t = 0; t + 2 < tri.size(); t += 3) {
                    glm::vec3 w[3];
                    for (int k = 0; k < 3; ++k)
                        w[k] = piece->transform()->TransformPoint(mesh.vertices()[static_cast<std::size_t>(tri[t + k])]);
                    // Building a vec2 from a vec3 drops z, which projects the triangle onto the
                    // paper plane.
                    const glm::vec2 a(w[0]), b(w[1]), c(w[2]);
                    // This is twice the signed area of the projected triangle. Dividing by it
                    // below cancels its sign, so triangles of either winding, such as those of a
                    // flipped piece, are handled alike. Near zero the triangle is seen edge on and
                    // has no usable weights.
                    const float d = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
                    if (std::abs(d) < 1e-9f)
                        continue;
                    // The three weights say how much each corner counts at the point, and they sum
                    // to 1. For corners (0, 0), (1, 0), (0, 1) and the point (0.25, 0.25), d is 1
                    // and the weights are 0.5, 0.25 and 0.25.
                    const float l0 = ((b.y - c.y) * (p.x - c.x) + (c.x - b.x) * (p.y - c.y)) / d;
                    const float l1 = ((c.y - a.y) * (p.x - c.x) + (a.x - c.x) * (p.y - c.y)) / d;
                    const float l2 = 1.0f - l0 - l1;
                    // A negative weight puts the point outside the triangle. A weight of exactly
                    // zero lies on an edge and still counts as inside, so the seam between two
                    // triangles leaves no gap.
                    if (l0 < 0 || l1 < 0 || l2 < 0)
                        continue;
                    const float z = l0 * w[0].z + l1 * w[1].z + l2 * w[2].z;
                    // At equal depth the hit found first stays, so the order of Layers() decides a
                    // tie.
                    if (best && best->z <= z)
                        continue;
                    Seen seen{layer, z, glm::vec2(0.0f)};
                    // The weights that gave the depth also blend the corners' picture coordinates.
                    if (mesh.uv().size() == mesh.vertices().size())
                        seen.uv = l0 * mesh.uv()[static_cast<std::size_t>(tri[t])] +
                                  l1 * mesh.uv()[static_cast<std::size_t>(tri[t + 1])] +
                                  l2 * mesh.uv()[static_cast<std::size_t>(tri[t + 2])];
                    best = seen;
                }
            }
        }
        return best;
    }

    // The flat picture quad, in the world.
    Box PictureQuad()
    {
        // Returned still inside out when the level has no picture mesh.
        Box box;
        MeshFilter* image = level->_meshFolder->mainImageMesh.Get();
        if (image == nullptr || !image->mesh)
            return box;
        for (const glm::vec3& v : image->mesh->vertices()) {
            const glm::vec3 w = image->transform()->TransformPoint(v);
            box.Add(w.x, w.y);
        }
        return box;
    }
};

// The first five levels' winning orders, as their fold lines' conditions allow them; every
// compiled level is also played by its own ctest (level_LevelN) in the order the checker finds.
const std::vector<std::vector<int>> kWinningOrders = {{0}, {0, 1}, {0, 1, 2}, {0, 1, 2, 3}, {0, 1}};

// The rotation covers every level source, so no compiled level goes unplayed and no template
// the rotation names is missing.
TEST(ShippedLevels, TheRotationIsEveryLevelSource)
{
    // Compares the number of sources with the configuration's count, then looks for a compiled
    // file for each number: with 30 sources, Level1.json to Level30.json must all exist.
    int sources = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(CREASE_SOURCE_DIR) / "assets/LevelSources"))
        if (entry.path().extension() == ".json")
            ++sources;
    nlohmann::json config;
    std::ifstream in(std::filesystem::path(CREASE_SOURCE_DIR) / "assets/DataManager.json");
    in >> config;
    EXPECT_EQ(config.at("publicLevel").get<int>(), sources);
    for (int n = 1; n <= sources; ++n)
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(CREASE_SOURCE_DIR) / ("assets/Levels/Level" + std::to_string(n) + ".json")))
            << "Level" << n << " is in the rotation but was not compiled";
}

// Counts lines equal to the whole text, not lines that merely contain it.
int Count(const std::vector<std::string>& lines, const std::string& text)
{
    return static_cast<int>(std::count(lines.begin(), lines.end(), text));
}

// Each level is loaded, folded in its listed order and then compared with its flat picture twice:
// first by outline, then point by point.
TEST_F(StarterLevels, EveryLevelInRotationWinsInItsOrderAndAssemblesItsPicture)
{
    ASSERT_GE(Config()->publicLevel, static_cast<int>(kWinningOrders.size()));
    for (int index = 0; index < static_cast<int>(kWinningOrders.size()); ++index) {
        SCOPED_TRACE("Level" + std::to_string(index + 1));
        // Made anew for each level and before the load, so it catches loading errors and its win
        // and fail counts start at zero.
        LogCapture capture;
        ASSERT_NE(LoadAt(index), nullptr);
        // A winning order here folds each line of the level once, so a line added to a level
        // without extending its order is noticed.
        ASSERT_EQ(level->_meshFolder->foldLines.size(), kWinningOrders[static_cast<std::size_t>(index)].size());
        // Every asset the level names was found: nothing missing, nothing placeholder.
        EXPECT_EQ(capture.Texts(LogLevel::Error), std::vector<std::string>{});
        ASSERT_NE(level->_meshFolder->mainImageTexture, nullptr);
        EXPECT_EQ(level->levelData->mainTextureList.size(), level->texturePieceCreator->pieceCache.size());
        for (const auto& texture : level->levelData->mainTextureList)
            EXPECT_EQ(texture, level->_meshFolder->mainImageTexture);
        // The layers must have equally many pieces, with the front paper giving the number to
        // match.
        const std::size_t pieces = level->paperPieceCreator->pieceCache.size();
        for (BasePieceCreator* layer : Layers())
            EXPECT_EQ(layer->pieceCache.size(), pieces) << layer->name();

        for (int line : kWinningOrders[static_cast<std::size_t>(index)])
            TapLine(line);
        EXPECT_EQ(capture.Count(LogId::Win), 1u);
        EXPECT_EQ(capture.Count(LogId::Fail), 0u);
        ASSERT_TRUE(level->isWin());

        // The folded sheet lies exactly under the flat picture.
        Box folded;
        // Takes the extent from the paper's cached outlines, which after the last fold must match
        // the quad's box on all four sides.
        for (const Ref<Polygon2D>& outline : level->paperPieceCreator->polygonCache)
            for (const Ref<Vector2D>& p : outline->pointsList)
                folded.Add(static_cast<float>(p->x), static_cast<float>(p->y));
        const Box quad = PictureQuad();
        EXPECT_NEAR(quad.x0, folded.x0, 1e-4f);
        EXPECT_NEAR(quad.y0, folded.y0, 1e-4f);
        EXPECT_NEAR(quad.x1, folded.x1, 1e-4f);
        EXPECT_NEAR(quad.y1, folded.y1, 1e-4f);

        // Wherever the folded sheet lies, the viewer sees the picture layer, and at each point
        // the part of the picture that the flat quad has there.
        int covered = 0;
        const int n = 24;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                // Samples the middle of each cell of a 24 by 24 grid, slightly shifted. The first
                // is about (0.0245, 0.0229) and the last stays below 1. The two shifts differ so
                // that points with i equal to j do not fall on the quad's diagonal, where its two
                // triangles could meet.
                const glm::vec2 uv((i + 0.5f) / n + 0.0037f, (j + 0.5f) / n + 0.0021f);
                // The quad spreads the picture evenly over its box, so the fraction used to place
                // the point is also the picture coordinate expected there.
                const glm::vec2 p(quad.x0 + uv.x * (quad.x1 - quad.x0), quad.y0 + uv.y * (quad.y1 - quad.y0));
                const std::optional<Seen> seen = SeenAt(p);
                // A point beside the folded sheet is no failure in itself; the count after the
                // loops limits how many there may be.
                if (!seen)
                    continue;
                ++covered;
                ASSERT_EQ(seen->layer, level->texturePieceCreator.Get())
                    << "at " << p.x << ", " << p.y << " the nearest piece is of " << seen->layer->name();
                ASSERT_NEAR(seen->uv.x, uv.x, 1e-3f) << "at " << p.x << ", " << p.y;
                ASSERT_NEAR(seen->uv.y, uv.y, 1e-3f) << "at " << p.x << ", " << p.y;
            }
        // The folded sheet fills its box, but for a cut-off corner.
        EXPECT_GT(covered, n * n * 3 / 4);
        Destroy(level->gameObject());
        Frames(1);
    }
}

TEST_F(StarterLevels, FoldingTheFirstTwoLinesTheOtherWayRoundFailsAndUnfoldsEverything)
{
    for (int index = 0; index < static_cast<int>(kWinningOrders.size()); ++index) {
        std::vector<int> order = kWinningOrders[static_cast<std::size_t>(index)];
        // A level with a single line has no other order to try. For the rest only the first two
        // change places: 0, 1, 2 becomes 1, 0, 2.
        if (order.size() < 2)
            continue;
        SCOPED_TRACE("Level" + std::to_string(index + 1));
        std::swap(order[0], order[1]);
        LogCapture capture;
        ASSERT_NE(LoadAt(index), nullptr);
        for (int line : order)
            TapLine(line);
        // The folded lines open again one after another, so the wait grows with their number; the
        // extra 0.1 s leaves room for the last one to finish.
        Wait(BaseLevel::UNFOLD_SECONDS * static_cast<float>(order.size()) + 0.1);
        const auto lines = capture.Texts();
        EXPECT_EQ(capture.Count(LogId::Win), 0u);
        EXPECT_EQ(Count(lines, LogText(LogId::Fold, order[0], false)), 1);
        EXPECT_EQ(capture.Count(LogId::Fail), 1u);
        EXPECT_TRUE(level->foldedlines.empty());
        // Unfolded, the sheet is flat and white again.
        for (const Handle<BasePiece>& piece : level->paperPieceCreator->pieceCache)
            EXPECT_TRUE(piece->gameObject()->activeSelf());
        Destroy(level->gameObject());
        Frames(1);
    }
}

TEST_F(StarterLevels, EveryAssetTheConfigurationNamesExists)
{
    DataManager* config = Config();
    ASSERT_NE(config, nullptr);
    Resources& res = engine.resources();
    // Starts after the configuration has been read, so the check at the end covers the asset loads
    // made below.
    LogCapture capture;

    ASSERT_GE(config->themes.size(), 4u);
    // The first theme must be available from the start, without wins or a video.
    EXPECT_EQ(config->themes[0].unlockCondtion, 0);
    EXPECT_FALSE(config->themes[0].isNeedWatchVideo);
    int withoutVideo = 0;
    for (std::size_t i = 0; i < config->themes.size(); ++i) {
        const ThemeStruct& theme = config->themes[i];
        SCOPED_TRACE(theme.themeName);
        withoutVideo += theme.isNeedWatchVideo ? 0 : 1;
        if (i > 0) {
            // Strictly rising, so no two themes can share an unlock condition.
            EXPECT_GT(theme.unlockCondtion, config->themes[i - 1].unlockCondtion);
        }
        for (const std::string* sprite : {&theme.icon, &theme.iconLarge, &theme.sprite})
            EXPECT_NE(res.Load<Texture2D>(*sprite), nullptr) << *sprite;
    }
    // The first theme is one of these, so at least one later theme must also come without a video.
    EXPECT_GE(withoutVideo, 2);

    for (const std::string* material : {&config->textureWhite, &config->textureBlack, &config->textureWithOutline})
        EXPECT_NE(res.Load<Material>(*material), nullptr) << *material;
    EXPECT_NE(res.Load<Texture2D>(config->unknowIcon), nullptr);
    for (const auto& [sound, clip] : config->soundDict)
        EXPECT_NE(res.Load<AudioClip>(clip), nullptr) << clip;
    GameObject* line = res.LoadTemplate(config->lineRenderTemplate);
    ASSERT_NE(line, nullptr);
    EXPECT_NE(line->GetComponent<LineRenderer>(), nullptr);
    GameObject* popup = res.LoadTemplate(config->quickNotification);
    ASSERT_NE(popup, nullptr);
    EXPECT_NE(popup->GetComponent<PopupQuickNotification>(), nullptr);
    EXPECT_EQ(capture.Texts(LogLevel::Error), std::vector<std::string>{});
}

// The theme picker of the shipped gameplay scene, filled from the shipped configuration.
class ShippedThemePicker : public ::testing::Test {
protected:
    // Replaces the process-wide store and audio backend with one kept in memory and a silent one,
    // so that the player's saved data and the speakers are left alone. The previous ones are kept
    // for the destructor to put back.
    ShippedThemePicker()
    {
        previousStore = KeyValueStore::SetCurrent(std::make_shared<MemoryKeyValueStore>());
        previousBackend = AudioBackend::SetCurrent(std::make_shared<SilentAudioBackend>());
        EventDispatcher::Instance().ClearAllListener();
        RegisterGameTypes();
        TelemetryManager::started = false;
        DataManager::cachedInstance = nullptr;
        engine.resources().SetRoot(CREASE_SOURCE_DIR "/assets");
    }
    // This body runs before the members are destroyed, so the former store and backend are current
    // again by the time the engine goes.
    ~ShippedThemePicker() override
    {
        TelemetryManager::started = false;
        DataManager::cachedInstance = nullptr;
        EventDispatcher::Instance().ClearAllListener();
        AudioBackend::SetCurrent(previousBackend);
        KeyValueStore::SetCurrent(previousStore);
    }

    std::shared_ptr<KeyValueStore> previousStore;
    std::shared_ptr<AudioBackend> previousBackend;
    Engine engine;
};

// An entry's picture takes its own pixel size, so a picture drawn too large spills into the
// neighbouring cells and one drawn too small leaves the cell looking empty.
TEST_F(ShippedThemePicker, EveryEntrysPictureFillsItsCellWithoutSpilling)
{
    ASSERT_TRUE(engine.LoadScene("GameplayScene"));
    engine.Update(1.0f / 60.0f);
    ThemeManager* picker = engine.FindObjectOfType<ThemeManager>(true);
    ASSERT_NE(picker, nullptr);
    const std::vector<ThemeStruct>& themes = DataManager::Instance()->themes;
    // Locked themes show the placeholder, the others their large icon: both kinds are looked at.
    for (int status : {PlayerPrefsManager::THEME_LOCKED, PlayerPrefsManager::THEME_OWNED}) {
        // The statuses are stored before the picker is filled, since the fill is what each round
        // inspects.
        PlayerPrefsManager::themeStatusArr(std::vector<int>(themes.size(), status));
        picker->SetupThemeContent();
        // Holds on the second round as well, so filling the picker again must replace the entries
        // and not append to them.
        ASSERT_EQ(picker->themeItemList.size(), themes.size());
        for (std::size_t i = 0; i < themes.size(); ++i) {
            SCOPED_TRACE(themes[i].themeName + " at status " + std::to_string(status));
            ThemeIcon* entry = picker->themeItemList[i].Get();
            ASSERT_NE(entry, nullptr);
            Image* icon = entry->icon.Get();
            ASSERT_NE(icon, nullptr);
            ASSERT_TRUE(icon->sprite.texture) << "no picture";
            const glm::vec2 cell = entry->gameObject()->GetComponent<RectTransform>()->sizeDelta;
            // The picture's size is scaled by its own transform, so 400 units at a scale of 0.5
            // count as 200.
            const glm::vec2 drawn = icon->gameObject()->GetComponent<RectTransform>()->sizeDelta *
                                    glm::vec2(icon->transform()->localScale());
            // For a cell of 200 by 300 the picture must be 150 to 200 wide and 150 to 220 high.
            EXPECT_LE(drawn.x, cell.x);
            EXPECT_LE(drawn.y, cell.y);
            // The cell is taller than wide: the theme's name and condition sit under the picture.
            EXPECT_GE(drawn.x, 0.75f * cell.x);
            EXPECT_GE(drawn.y, 0.75f * cell.x);
            EXPECT_LE(drawn.y, cell.y - 80.0f) << "no room left for the name";
        }
    }
}

} // namespace
} // namespace crease::test
