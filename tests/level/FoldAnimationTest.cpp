/*
 * Plays real folds and unfolds on loaded levels, frame by frame, and checks where the paper goes.
 * A fold hangs the pieces of its flap under a temporary pair of pivots in front of the sheet,
 * turns them, and hands them back to their layers mirrored; an unfold rebuilds the pivots at the
 * recorded depth and turns the pieces back. The tests compare the layers piece by piece, and also
 * check what surrounds a turn: refused taps, pulses, sounds, the verdict and leftover objects.
 */
#include "LevelFixture.h"

#include "engine/AudioBackend.h"
#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/MemoryKeyValueStore.h"
#include "infra/SoundManager.h"
#include "paper/PlayState.h"
#include "infra/EventDispatcher.h"
#include "progress/PlayerPrefsManager.h"

#include <cmath>
#include <memory>

namespace crease::test {
namespace {

constexpr float kEps = 1e-5f;

struct WinCounter : LifetimeTracked {
    int wins = 0;
    void OnWin(const EventParam&) { ++wins; }
};

class RecordingHaptics : public Haptics {
public:
    std::vector<int> pulses;
    void Init() override {}
    void Vibrate(int milliseconds) override { pulses.push_back(milliseconds); }
};

class FoldAnimation : public LevelPlay {
protected:
    // Every layer's pieces still cover the sheet exactly once (`turning`: some of them may be
    // under a pivot).
    void ExpectSheetArea(double area, bool turning = false)
    {
        // Overlapping pieces each count in full, so the sum stays the same however the sheet is
        // folded: 8 for a sheet 4 wide and 2 high.
        for (BasePieceCreator* layer : Layers()) {
            EXPECT_NEAR(Area(*layer), area, 1e-6) << layer->name();
            EXPECT_EQ(layer->CheckCaches(turning), "") << layer->name();
        }
    }
    // Call this for an unfolded line; the same request on a folded one would start an unfold. A
    // failed ASSERT leaves this helper but not the test that called it.
    void FoldAndFinish(int line)
    {
        level->DoActionForLineIndex(line);
        ASSERT_TRUE(level->isPlaying) << "line " << line;
        Wait(BaseLevel::FOLD_SECONDS);
        ASSERT_FALSE(level->isPlaying) << "line " << line;
    }
};

TEST_F(FoldAnimation, AFoldTurnsTheFlapOverTheLineForThreeTenthsOfASecondAndLandsItMirrored)
{
    ASSERT_NE(Load("TwoLines"), nullptr);
    BasePieceCreator* paper = level->paperPieceCreator.Get();
    ExpectSheetArea(8.0);
    ASSERT_EQ(Corners(Piece(paper, 0)), Rect(0, 0, 1, 2));

    level->DoActionForLineIndex(0);
    GameObject* outer = Child("foldObject1");
    ASSERT_NE(outer, nullptr);
    // Every piece lies at z >= 0, so the first pivot is 0.002 in front of the sheet.
    EXPECT_NEAR(outer->transform()->position().z, -0.002f, kEps);
    EXPECT_NEAR(level->foldedLinesZValueDict.at(0), -0.002f, kEps);
    Transform* inner = outer->transform()->Find("foldObject2");
    ASSERT_NE(inner, nullptr);
    for (BasePieceCreator* layer : Layers()) {
        EXPECT_EQ(Piece(layer, 0)->transform()->parent(), inner) << layer->name();
        EXPECT_EQ(Piece(layer, 1)->transform()->parent(), layer->transform()) << layer->name();
    }
    EXPECT_TRUE(level->isPlaying);

    // Taps on either line while it turns are refused.
    Frames(5);
    level->DoActionForLineIndex(1);
    level->DoActionForLineIndex(0);
    EXPECT_EQ(level->foldedlines, std::vector<int>{0});
    EXPECT_EQ(Child("unfoldObject1"), nullptr);
    EXPECT_EQ(level->transform()->childCount(), 4u); // three layers and the one pivot

    // With the 5 frames above this makes 17, and one more makes 18, which at 60 frames a second is
    // the fold's 0.3 s.
    Frames(12); // 17 frames: still turning
    EXPECT_TRUE(level->isPlaying);
    Frames(1); // 0.3 s
    EXPECT_FALSE(level->isPlaying);
    EXPECT_EQ(Child("foldObject1"), nullptr);
    for (BasePieceCreator* layer : Layers()) {
        SCOPED_TRACE(layer->name());
        EXPECT_EQ(Piece(layer, 0)->transform()->parent(), layer->transform());
        EXPECT_EQ(Corners(Piece(layer, 0)), Rect(1, 0, 2, 2));
        EXPECT_EQ(Corners(Piece(layer, 1)), Rect(1, 0, 3, 2));
        EXPECT_EQ(Piece(layer, 0)->foldLines, std::vector<int>{0});
    }
    // The plain side of the flap is face down now: hidden; its back and picture show.
    EXPECT_FALSE(Piece(paper, 0)->gameObject()->activeSelf());
    EXPECT_TRUE(Piece(level->texturePieceCreator.Get(), 0)->gameObject()->activeSelf());
    EXPECT_TRUE(Piece(level->paperBackCreator.Get(), 0)->gameObject()->activeSelf());
    // The picture, behind the sheet before, is the nearest layer of the flap after the turn.
    EXPECT_LT(Piece(level->texturePieceCreator.Get(), 0)->transform()->position().z,
              Piece(level->paperBackCreator.Get(), 0)->transform()->position().z);
    ExpectSheetArea(8.0);
}

TEST_F(FoldAnimation, PivotsGoInFrontOfTheNearestPieceAndAnUnfoldRebuildsItsFoldsPivot)
{
    ASSERT_NE(Load("TwoLines"), nullptr);
    FoldAndFinish(0);
    float minZ = 0.0f;
    level->GetMinZ(minZ);
    ASSERT_LT(minZ, 0.0f); // the flap lies in front of the sheet
    // Worked out before the second fold starts, because the pieces that fold moves would change
    // the nearest depth.
    const float expected = minZ - 0.002f;

    level->DoActionForLineIndex(1);
    ASSERT_NE(Child("foldObject1"), nullptr);
    EXPECT_NEAR(Child("foldObject1")->transform()->position().z, expected, kEps);
    Wait(BaseLevel::FOLD_SECONDS);
    EXPECT_NEAR(level->foldedLinesZValueDict.at(1), expected, kEps);
    // A later fold must leave the depth recorded for an earlier one alone, since the earlier
    // line's unfold still needs it to rebuild its pivot.
    EXPECT_NEAR(level->foldedLinesZValueDict.at(0), -0.002f, kEps);

    level->DoActionForLineIndex(1);
    GameObject* outer = Child("unfoldObject1");
    ASSERT_NE(outer, nullptr);
    EXPECT_NEAR(outer->transform()->position().z, expected, kEps);
    // The inner pivot starts half turned about the line, where the fold ended.
    Transform* inner = outer->transform()->Find("unfoldObject2");
    ASSERT_NE(inner, nullptr);
    const glm::vec3 up = inner->TransformDirection({0, 1, 0});
    const glm::vec3 lineUp = outer->transform()->TransformDirection({0, 1, 0});
    // A dot product of -1 means that the two up directions are opposite, so the inner pivot is
    // turned by 180 degrees.
    EXPECT_NEAR(glm::dot(up, lineUp), -1.0f, 1e-5f);
    // The depth is dropped as the unfold starts, not when it ends.
    EXPECT_EQ(level->foldedLinesZValueDict.count(1), 0u);
    // Taps while the unfold turns are refused too: line 0 stays folded.
    Frames(3);
    level->DoActionForLineIndex(0);
    level->DoActionForLineIndex(1);
    // Together with the 3 frames above this is 9 frames, or 0.15 s, after which the unfold is
    // over; a fold takes twice as long.
    Frames(6);
    EXPECT_FALSE(level->isPlaying);
    EXPECT_EQ(level->foldedlines, std::vector<int>{0});
    EXPECT_EQ(Child("unfoldObject1"), nullptr);
}

TEST_F(FoldAnimation, TheFlapTurnsOnTheViewersSideOfTheSheetBothWays)
{
    ASSERT_NE(Load("TwoLines"), nullptr);
    // The same piece objects are followed through both turns, because a turn moves the pieces to
    // other parents and does not remake them.
    std::vector<BasePiece*> flap;
    for (BasePieceCreator* layer : Layers())
        flap.push_back(Piece(layer, 0));
    // The nearest point of the flap in each frame of a turn; none may pass behind the sheet.
    auto watchTurn = [&](int frames) {
        float nearest = 0.0f;
        for (int f = 0; f < frames; ++f) {
            Frames(1);
            for (BasePiece* piece : flap)
                for (float z : VertexDepths(piece)) {
                    // The picture rests at a depth of 0.005, behind the paper at 0, so that is the
                    // deepest a flap may be; the last 0.0001 allows for rounding.
                    EXPECT_LE(z, 0.0051f) << piece->name() << " frame " << f;
                    nearest = std::min(nearest, z);
                }
        }
        return nearest;
    };
    level->DoActionForLineIndex(0);
    // The flap is 1 wide: at a quarter turn its far edge stands about 1 in front of the sheet.
    EXPECT_LT(watchTurn(18), -0.8f);
    ASSERT_FALSE(level->isPlaying);

    level->DoActionForLineIndex(0);
    ASSERT_TRUE(level->isPlaying);
    // The limit is -0.8 and not -1 because a frame need not fall exactly on the quarter turn,
    // where the flap stands highest.
    EXPECT_LT(watchTurn(9), -0.8f);
    EXPECT_FALSE(level->isPlaying);
    for (BasePieceCreator* layer : Layers()) {
        SCOPED_TRACE(layer->name());
        EXPECT_EQ(Corners(Piece(layer, 0)), Rect(0, 0, 1, 2));
        EXPECT_TRUE(Piece(layer, 0)->gameObject()->activeSelf());
        EXPECT_TRUE(Piece(layer, 0)->foldLines.empty());
    }
    EXPECT_NEAR(Piece(level->paperPieceCreator.Get(), 0)->transform()->position().z, 0.0f, kEps);
    EXPECT_NEAR(Piece(level->texturePieceCreator.Get(), 0)->transform()->position().z, 0.005f, kEps);
}

TEST_F(FoldAnimation, TappingTheFirstOfThreeFoldedLinesUnfoldsThemAllMostRecentFirst)
{
    auto store = KeyValueStore::SetCurrent(std::make_shared<MemoryKeyValueStore>());
    // Without this the fresh store holds no vibration setting, and no pulses would be sent to
    // record.
    PlayerPrefsManager::vibration(1);
    auto haptics = std::make_shared<RecordingHaptics>();
    auto previousHaptics = Haptics::SetCurrent(haptics);

    ASSERT_NE(Load("ThreeFolds"), nullptr);
    // Each fold carries piece 0 one strip further: from 0 to 1 it goes to 1 to 2, then 2 to 3,
    // then 3 to 4.
    for (int line : {0, 1, 2}) {
        FoldAndFinish(line);
        ExpectSheetArea(8.0);
    }
    // Everything is stacked on the last strip, the first strip's pieces turned three times.
    for (BasePieceCreator* layer : Layers())
        EXPECT_EQ(Corners(Piece(layer, 0)), Rect(3, 0, 4, 2)) << layer->name();
    EXPECT_EQ(level->foldedlines, (std::vector<int>{0, 1, 2}));
    // Drops the pulses of the three folds, so that the ones counted below come from the unfolds.
    haptics->pulses.clear();

    level->DoActionForLineIndex(0);
    std::vector<std::vector<int>> seen = {level->foldedlines};
    // Three unfolds of 9 frames take 27, so 40 frames leave room for the chain to end.
    for (int f = 0; f < 40; ++f) {
        Frames(1);
        if (level->foldedlines != seen.back()) {
            seen.push_back(level->foldedlines);
            ExpectSheetArea(8.0, true); // each change comes as an unfold starts
        }
    }
    EXPECT_EQ(seen, (std::vector<std::vector<int>>{{0, 1}, {0}, {}}));
    EXPECT_EQ(haptics->pulses, (std::vector<int>{50, 50, 50}));
    EXPECT_FALSE(level->isPlaying);
    ExpectSheetArea(8.0);
    EXPECT_EQ(Child("unfoldObject1"), nullptr);
    const double x[] = {0, 1, 2, 3, 4};
    for (BasePieceCreator* layer : Layers())
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(Corners(Piece(layer, i)), Rect(x[i], 0, x[i + 1], 2)) << layer->name() << " " << i;
            EXPECT_TRUE(Piece(layer, i)->foldLines.empty());
        }
    EXPECT_TRUE(level->foldedLinesZValueDict.empty());

    Haptics::SetCurrent(previousHaptics);
    KeyValueStore::SetCurrent(store);
}

TEST_F(FoldAnimation, AFullFoldIsJudgedWhenItsTurnEnds)
{
    struct Case {
        std::vector<int> order;
        LogId verdict;
        int wins;
        std::vector<int> foldedAtEnd;
    };
    const Case cases[] = {
        {{1, 0}, LogId::Fail, 0, {}},
        {{0, 1}, LogId::Win, 1, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(LogIdName(c.verdict));
        ASSERT_NE(Load("TwoLines"), nullptr);
        // Line 1 is right only once line 0 is folded.
        level->_meshFolder->foldLines[1].conditionWinLineList = {0};
        WinCounter counter;
        EventCallback onWin(&counter, &WinCounter::OnWin);
        EventDispatcher::Instance().RegisterListener(EventID::Win, onWin);
        LogCapture log;
        level->DoActionForLineIndex(c.order[0]);
        Wait(BaseLevel::FOLD_SECONDS);
        level->DoActionForLineIndex(c.order[1]);
        Wait(BaseLevel::FOLD_SECONDS);
        EXPECT_EQ(log.Count(c.verdict), 1u);
        Wait(1.0); // the reset's two unfolds and more
        EXPECT_EQ(level->foldedlines, c.foldedAtEnd);
        EXPECT_EQ(counter.wins, c.wins);
        EXPECT_FALSE(level->isPlaying);
        ExpectSheetArea(8.0);
        if (c.foldedAtEnd.empty()) {
            for (BasePieceCreator* layer : Layers())
                EXPECT_EQ(Corners(Piece(layer, 0)), Rect(0, 0, 1, 2)) << layer->name();
        }
        // The counter lives for one case only, so its listener is removed before it goes out of
        // scope.
        EventDispatcher::Instance().RemoveListener(EventID::Win, onWin);
        DestroyImmediate(level->gameObject());
    }
}

TEST_F(FoldAnimation, AFoldThatMovesNeitherPaperLayerGivesThePicturePiecesBackUntouched)
{
    ASSERT_NE(Load("TwoLines"), nullptr);
    // A third line left of the sheet: nothing lies on its folding side, but a stray mark puts
    // one picture piece there.
    FoldLines2D outside;
    outside.line = Pair2D(glm::vec2(-1, -1), glm::vec2(-1, 3));
    // Added after the two loaded lines, so its index is 2, the number used for the mark below.
    level->_meshFolder->foldLines.push_back(outside);
    TexturePieceCreator* picture = level->texturePieceCreator.Get();
    BasePiece* marked = Piece(picture, 1);
    marked->leftSideOfLines = {2};
    const glm::vec3 place = marked->transform()->position();
    const std::size_t sibling = marked->transform()->GetSiblingIndex();
    // Pivots are objects too, so an equal count afterwards shows that the abandoned fold left none
    // behind.
    const std::size_t objects = ObjectSlots::LiveCount();

    level->DoActionForLineIndex(2);
    EXPECT_FALSE(level->isPlaying);
    EXPECT_TRUE(level->foldedlines.empty());
    EXPECT_EQ(level->foldedLinesZValueDict.count(2), 0u);
    EXPECT_EQ(Child("foldObject1"), nullptr);
    ASSERT_FALSE(marked->IsDestroyed());
    EXPECT_EQ(marked->transform()->parent(), picture->transform());
    EXPECT_EQ(marked->transform()->GetSiblingIndex(), sibling);
    EXPECT_EQ(marked->transform()->position(), place);
    EXPECT_TRUE(marked->foldLines.empty());
    EXPECT_EQ(marked->leftSideOfLines, std::vector<int>{2});
    EXPECT_EQ(Corners(marked), Rect(1, 0, 3, 2));
    EXPECT_EQ(ObjectSlots::LiveCount(), objects);
    ExpectSheetArea(8.0);

    // The line can be folded normally later, and the others meanwhile.
    FoldAndFinish(0);
    EXPECT_EQ(level->foldedlines, std::vector<int>{0});
}

TEST_F(FoldAnimation, AFoldAndItsUnfoldPlayTheirConfiguredClipsOnTheScenesSoundPlayer)
{
    auto store = KeyValueStore::SetCurrent(std::make_shared<MemoryKeyValueStore>());
    auto backend = AudioBackend::SetCurrent(std::make_shared<SilentAudioBackend>());
    RegisterAudioTypes();
    GameObject* root = engine.CreateGameObject("SoundManager");
    // The root stays inactive until both sources are assigned, so the sound player becomes active
    // with its fields filled in.
    root->SetActive(false);
    AudioSource* effects = engine.CreateGameObject("Sound", root->transform())->AddComponent<AudioSource>();
    SoundManager* player = root->AddComponent<SoundManager>();
    player->musicSource = engine.CreateGameObject("Music", root->transform())->AddComponent<AudioSource>();
    player->soundSource = effects;
    root->SetActive(true);

    ASSERT_NE(Load("TwoLines"), nullptr);
    level->DoActionForLineIndex(0);
    EXPECT_EQ(effects->clip, engine.resources().Load<AudioClip>("Sounds/Fold"));
    Wait(BaseLevel::FOLD_SECONDS);
    level->DoActionForLineIndex(0);
    EXPECT_EQ(effects->clip, engine.resources().Load<AudioClip>("Sounds/UnFold"));
    // Two clips that both failed to load would compare equal above, so null is ruled out
    // separately.
    EXPECT_NE(effects->clip, nullptr);

    // The player and its sources are destroyed while the silent backend they were used with is
    // still current.
    DestroyImmediate(root);
    AudioBackend::SetCurrent(backend);
    KeyValueStore::SetCurrent(store);
}

TEST_F(FoldAnimation, OutsideOfPlayAnUnfoldEndsAtOnceAndIsRecordedInThePieces)
{
    ASSERT_NE(Load("TwoLines"), nullptr);
    FoldAndFinish(0);
    SetGameInPlay(false);
    // Out of play, the unfold ends inside this call; no frame is run between here and the checks.
    level->DoActionForLineIndex(0);
    SetGameInPlay(true);
    EXPECT_FALSE(level->isPlaying);
    EXPECT_TRUE(level->foldedlines.empty());
    EXPECT_EQ(Child("unfoldObject1"), nullptr);
    for (BasePieceCreator* layer : Layers()) {
        SCOPED_TRACE(layer->name());
        EXPECT_EQ(Corners(Piece(layer, 0)), Rect(0, 0, 1, 2));
        // Just the piece that turned back records the unfolded line; piece 1 never left its place.
        EXPECT_EQ(Piece(layer, 0)->unfoldLines, std::vector<int>{0});
        EXPECT_TRUE(Piece(layer, 1)->unfoldLines.empty());
    }
    ExpectSheetArea(8.0);
}

TEST_F(FoldAnimation, ASlicingLevelCutsTheSheetAlongTheLineAndFoldsHalfOfIt)
{
    ASSERT_NE(Load("SliceFirst"), nullptr);
    level->DoActionForLineIndex(0);
    Wait(BaseLevel::FOLD_SECONDS);
    EXPECT_EQ(level->foldedlines, std::vector<int>{0});
    for (BasePieceCreator* layer : Layers()) {
        SCOPED_TRACE(layer->name());
        // The sheet has been cut along x = 1 into two halves as part of the fold request, before
        // the turn began.
        ASSERT_EQ(layer->pieceCache.size(), 2u);
        std::vector<std::vector<std::pair<double, double>>> outlines = {Corners(Piece(layer, 0)),
                                                                        Corners(Piece(layer, 1))};
        std::sort(outlines.begin(), outlines.end());
        // Both halves now lie on the right half of the sheet, one of them turned.
        EXPECT_EQ(outlines[0], Rect(1, 0, 2, 2));
        EXPECT_EQ(outlines[1], Rect(1, 0, 2, 2));
    }
    // The sheet is 2 by 2; its halves now lie on top of each other, and each still counts with its
    // own area of 2.
    ExpectSheetArea(4.0);
}

TEST_F(FoldAnimation, ManyFoldsAndUnfoldsLeaveTheObjectsAndThePoolAsTheyWere)
{
    ASSERT_NE(Load("TwoLines"), nullptr);
    // One frame is run before the counts are taken, so that work left over from loading does not
    // show up as a difference later.
    Frames(1);
    const std::size_t objects = ObjectSlots::LiveCount();
    const int made = pool->madeCount();
    for (int cycle = 0; cycle < 1000; ++cycle) {
        level->DoActionForLineIndex(cycle % 2);
        Wait(BaseLevel::FOLD_SECONDS);
        level->DoActionForLineIndex(cycle % 2);
        Wait(BaseLevel::UNFOLD_SECONDS);
        ASSERT_TRUE(level->foldedlines.empty()) << cycle;
    }
    EXPECT_EQ(ObjectSlots::LiveCount(), objects);
    // An unchanged count means the pool met all the rounds with what it had already made, so
    // nothing borrowed was lost.
    EXPECT_EQ(pool->madeCount(), made);
    EXPECT_EQ(engine.pendingFreeCount(), 0u);
    ExpectSheetArea(8.0);
}

} // namespace
} // namespace crease::test
