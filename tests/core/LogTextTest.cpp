/*
 * Pins down the text side of the log. LogText turns an id and its values into the finished line,
 * and the big table compares that line with literal bytes and then walks the LogId values to see
 * that none was left out. The middle test looks at how placeholders are filled, including one
 * whose value was not passed. The last test sends lines through Log and reads them back from a
 * LogCapture, which holds level, text and id together, so a test can ask for a line by id instead
 * of by wording.
 */
#include "core/Log.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace crease {
namespace {

// Every fixed line, byte for byte, with sample values: readers of the output (the headless checks,
// the level tools, the browser tests) match these bytes, so a changed wording fails here first.
TEST(LogText, EveryFixedLineIsWrittenWithItsExactBytes)
{
    // One row of the table. The id stands beside the two texts so that a failure can name the line
    // and the checks below can find an id that is doubled or absent.
    struct Case {
        LogId id;
        // Filled by calling LogText inside the table itself, so every line is already formatted
        // before the first comparison runs. The id in that call must match the row's own id, as
        // nothing else ties the two together.
        std::string written;
        // Typed out by hand rather than built from the pattern, since an expectation derived from
        // the same pattern would change along with it. Spelling, trailing spaces and punctuation
        // all count.
        std::string expected;
    };
    // Stands on both sides of three app-open lines. Held once here, so the three rows cannot drift
    // apart in its length.
    const std::string bar = "==========================================";
    // The sample values also fix how each kind of value is written: 1e-10 gives 1E-10, true gives
    // True, and a whole floating-point number loses its decimals, so 64.0 becomes 64 and -5.0f
    // becomes -5. A change in the number formatting would therefore show up in many rows at once,
    // while a changed wording shows up in one.
    const Case cases[] = {
        {LogId::CrossingTrace, LogText(LogId::CrossingTrace, "a", "b", 0.5, 1e-10), "LineA: a lineB b de: 0.5 tor 1E-10"},
        {LogId::CrossingParallel, LogText(LogId::CrossingParallel), "de too small"},
        {LogId::CrossingOutside, LogText(LogId::CrossingOutside, 1.5, -0.25, false, true, true, false),
         "condititon r: 1.5 s: -0.25 False True True False "},
        {LogId::SliceTooShort, LogText(LogId::SliceTooShort), "<color=FFFF00FF>Kerfmill: Slice is too short</color>"},
        {LogId::SliceEndsInside, LogText(LogId::SliceEndsInside, true, false), "<color=FFFF00FF>In Poly:True False</color>"},
        {LogId::SliceIncorrectSplit, LogText(LogId::SliceIncorrectSplit),
         "<color=FFFF00FF>Kerfmill: Incorrect Split: Code 1</color>"},
        {LogId::SliceThreeCrossings, LogText(LogId::SliceThreeCrossings), "Kerfmill: Linear Slice with 3 points"},
        {LogId::SliceSameHole, LogText(LogId::SliceSameHole), "Kerfmill: Incorrect Split 2: Cannot Split Into Same Hole"},
        {LogId::SliceCrossesItself, LogText(LogId::SliceCrossesItself), "Kerfmill: Slice Intersect Itself In Regular Mode"},
        {LogId::SliceUnexpectedError, LogText(LogId::SliceUnexpectedError), "Kerfmill: Unexpected Error 2"},
        {LogId::SliceManyHoles, LogText(LogId::SliceManyHoles), "In default"},
        {LogId::SliceWithoutHoles, LogText(LogId::SliceWithoutHoles, "P", "S"),
         "<color=#F39000FF>Slice Without Holes polygon P With slice S</color>"},
        {LogId::SliceWithoutHolesEdge, LogText(LogId::SliceWithoutHolesEdge, "E", "X"),
         "<color=#F39000FF>SliceWithoutHoles E intersection: X</color>"},
        {LogId::SliceAddPath, LogText(LogId::SliceAddPath, "A ", "path", "piece"), "Add <color=red>A </color>path -> piece"},
        {LogId::SliceCollision, LogText(LogId::SliceCollision, "path"), "Collision Slice:path"},
        {LogId::SliceAddCollisionPath, LogText(LogId::SliceAddCollisionPath, "B ", "before", "after"),
         "Add <color=red>B </color> before -> after"},
        {LogId::MixPolygon, LogText(LogId::MixPolygon, "P"), "Slice polygon P"},
        {LogId::MixCheckPoint, LogText(LogId::MixCheckPoint, "p", "q"), "<color=cyan>Check point p next q </color>"},
        {LogId::MixFromInside, LogText(LogId::MixFromInside), "current in poly"},
        {LogId::MixToOutside, LogText(LogId::MixToOutside), "next not in poly"},
        {LogId::MixFromVertex, LogText(LogId::MixFromVertex, "X"),
         "current is vertex, next not in poly || intersections X shoud separate"},
        {LogId::MixCrossings, LogText(LogId::MixCrossings, "X"), "intersections: X"},
        {LogId::MixCrossingOnEdge, LogText(LogId::MixCrossingOnEdge, 3, 2), "checIntersectionInEdge: 3 checkInEdge 2"},
        {LogId::MixFromEdge, LogText(LogId::MixFromEdge, "X", true), "current in poly, next not in X and should add True"},
        {LogId::MixToInterior, LogText(LogId::MixToInterior), "current not in poly, next in"},
        {LogId::MixToVertex, LogText(LogId::MixToVertex, "X"),
         "current not in poly, next in vertex || intersections X shoud separate"},
        {LogId::MixToEdge, LogText(LogId::MixToEdge, "X", false),
         "current not in poly, next in intersections X and should add False"},
        {LogId::MixBothOut, LogText(LogId::MixBothOut, "X"), "current not in, next not in || intersections: X"},
        {LogId::MixBothOutOptimized, LogText(LogId::MixBothOutOptimized, "X"),
         "current not in, next not in || optimized intersections: X"},
        {LogId::MixStretch, LogText(LogId::MixStretch, 0, "S"), "Slicer 0: S"},
        {LogId::PieceSliceCount, LogText(LogId::PieceSliceCount, 2), "Slice: 2"},
        {LogId::PickedSlice, LogText(LogId::PickedSlice, "P"), "Picked Slice: P"},
        {LogId::ListSlice, LogText(LogId::ListSlice, "L"), "List slice: L"},
        {LogId::PolygonCache, LogText(LogId::PolygonCache, 1, true, false), "polygon cache 1 True False"},
        {LogId::FitOutline, LogText(LogId::FitOutline, -5.0f, -5.0f, 5.0f, 5.5f),
         "outlineB: -5 outlineL: -5 outlineT: 5 outlineR: 5.5"},
        {LogId::FitPicture, LogText(LogId::FitPicture, -1.0f, -2.0f, 1.0f, 2.25f), "mainB: -1 mainL: -2 mainT: 1 mainR: 2.25"},
        {LogId::FitPictureSize, LogText(LogId::FitPictureSize, 64, 32), "64 32"},
        {LogId::FitOverlap, LogText(LogId::FitOverlap, 1, 2, 3, 4), "1 2 3 4"},
        {LogId::FitNewSize, LogText(LogId::FitNewSize, 128, 96), "128 96"},
        {LogId::CutOutline, LogText(LogId::CutOutline, "O", "C"), "outline: O cut: C"},
        {LogId::TextureMissing, LogText(LogId::TextureMissing), "Texture is null"},
        {LogId::TapLine, LogText(LogId::TapLine, -1), "DoActionForLineIndex/lineIndex: -1"},
        {LogId::UnfoldContained, LogText(LogId::UnfoldContained), "Contained"},
        {LogId::Fold, LogText(LogId::Fold, 1, false), "Fold 1 Right: False"},
        {LogId::Win, LogText(LogId::Win), "Wining"},
        {LogId::Fail, LogText(LogId::Fail), "Fail, should reset"},
        {LogId::GenerateLevel, LogText(LogId::GenerateLevel), "BaseLevel/GenerateLevelInPlaying"},
        {LogId::PointerDown, LogText(LogId::PointerDown, "LevelController (GameObject)"),
         "OnPointerDown: LevelController (GameObject)"},
        {LogId::EndWin, LogText(LogId::EndWin), "end win"},
        {LogId::ThemePicked, LogText(LogId::ThemePicked, 4), "picked Id: 4"},
        {LogId::SkipLevelVideo, LogText(LogId::SkipLevelVideo), "SkipLevelRewardVideo"},
        {LogId::MusicClick, LogText(LogId::MusicClick), "Music Click"},
        {LogId::SecondInstance, LogText(LogId::SecondInstance, "MenuManager"), "2 instances of MenuManager destroy 1"},
        {LogId::AdsStart, LogText(LogId::AdsStart), "AdsManager/Start"},
        {LogId::AdSdkInitialised, LogText(LogId::AdSdkInitialised), "AdsManager: ad SDK initialised"},
        {LogId::BannerLevel, LogText(LogId::BannerLevel, 1, 2),
         "InitializeBanner/PlayerPrefsManager.currentLevel: 1\tMIN_LEVEL_SHOW_BANNER: 2"},
        {LogId::BannerId, LogText(LogId::BannerId, "banner-unit"), "InitializeBanner/ID: banner-unit"},
        {LogId::BannerLoaded, LogText(LogId::BannerLoaded), "InitializeBanner: Loaded"},
        {LogId::InterstitialLoaded, LogText(LogId::InterstitialLoaded), "Interstitial loaded"},
        {LogId::InterstitialLoadFailed, LogText(LogId::InterstitialLoadFailed, "NoFill", 64.0),
         "Load Interstitial failed: NoFill\nRetrying in 64s..."},
        {LogId::RewardedLoaded, LogText(LogId::RewardedLoaded), "Rewarded ad loaded"},
        {LogId::RewardedLoadFailed, LogText(LogId::RewardedLoadFailed, "-1009", 2.0),
         "Load RewardedAd failed: -1009\nRetrying in 2s..."},
        {LogId::ShowInterstitial, LogText(LogId::ShowInterstitial), "ShowInterstitial---------------------------"},
        {LogId::AppOpenSdkReady, LogText(LogId::AppOpenSdkReady), bar + " LOAD ADS OPEN " + bar},
        {LogId::AppOpenRequest, LogText(LogId::AppOpenRequest, 3), "Start request Open App Ads Tier 3"},
        {LogId::AppOpenLoadFailed, LogText(LogId::AppOpenLoadFailed, "no fill", 2), "Failed to load the ad. (reason: no fill), tier 2"},
        {LogId::AppOpenLoadError, LogText(LogId::AppOpenLoadError), bar + " LOAD ADS OPEN ERROR " + bar},
        {LogId::AppOpenLoadErrorReason, LogText(LogId::AppOpenLoadErrorReason, "no fill"), "no fill"},
        {LogId::AppOpenLoaded, LogText(LogId::AppOpenLoaded), bar + " LOAD ADS OPEN SUCCESS " + bar},
        {LogId::AppOpenClosed, LogText(LogId::AppOpenClosed), "Closed app open ad"},
        {LogId::AppOpenPresentFailed, LogText(LogId::AppOpenPresentFailed, "busy"), "Failed to present the ad (reason: busy)"},
        {LogId::AppOpenDisplayed, LogText(LogId::AppOpenDisplayed), "Displayed app open ad"},
        {LogId::AppOpenImpression, LogText(LogId::AppOpenImpression), "Recorded ad impression"},
        {LogId::AppOpenPaid, LogText(LogId::AppOpenPaid, "USD", 12), "Received paid event. (currency: USD, value: 12"},
        {LogId::AnalyticsUnavailable, LogText(LogId::AnalyticsUnavailable, "UnavailableOther"),
         "Could not resolve all analytics dependencies: UnavailableOther"},
        {LogId::TelemetryMessage, LogText(LogId::TelemetryMessage, "hello"), "[Telemetry] hello"},
    };
    // Gathers the ids met in the table. It serves two checks: a second insert of the same id fails
    // at once, and the walk after the loop finds ids that never came up.
    std::set<LogId> seen;
    // EXPECT rather than ASSERT is used in this loop, so one run reports every line that differs
    // and not just the first.
    for (const auto& c : cases) {
        EXPECT_EQ(c.written, c.expected) << c.id;
        // insert returns a pair whose second member is false when the id was already in the set.
        // Without this check, a row copied and left with its old id would go unnoticed here.
        EXPECT_TRUE(seen.insert(c.id).second) << c.id << " is listed twice";
    }
    // Goes over the enum by number, from 1 up to but not including Count, so the value 0 needs no
    // row. This relies on the ids being numbered without gaps and on Count staying last. An id
    // added before Count fails here until it gets a row in the table above.
    for (int i = 1; i < static_cast<int>(LogId::Count); ++i)
        EXPECT_TRUE(seen.count(static_cast<LogId>(i))) << static_cast<LogId>(i) << " has no expected text here";
}

// Substitution makes a single pass over the pattern. Text that came in as a value is not scanned
// again, and a placeholder with no value is left in the line as it is, neither dropped nor treated
// as an error.
TEST(LogText, ValuesAreNotReadAsPlaceholdersAndMissingOnesStayVisible)
{
    // A polygon's or a player's text must come out as it is, braces included.
    EXPECT_EQ(LogText(LogId::PickedSlice, "{0} {1}"), "Picked Slice: {0} {1}");
    // Fold takes two values, as in "Fold 1 Right: False". With only the first one passed, {0}
    // becomes 2 and {1} stays readable in the output, which points straight at the call that
    // forgot a value.
    EXPECT_EQ(LogText(LogId::Fold, 2), "Fold 2 Right: {1}");
    // None is the id carried by lines that have no fixed wording, so its pattern is empty.
    EXPECT_EQ(LogTextOf(LogId::None), "");
    // The name is the enumerator's own spelling, not the text of the line, which for this id is
    // "end win".
    EXPECT_EQ(LogIdName(LogId::EndWin), "EndWin");
}

// Mixes the two ways of logging, by id with values and by free text, to show that both end up in
// one list in the order they were made.
TEST(LogCapture, RecordsEachLinesIdAndLevelBesideItsText)
{
    // Has to exist before the first Log call, because it collects lines as they are logged.
    LogCapture log;
    Log::Info(LogId::Fold, 0, true);
    Log::Warning(LogId::SliceTooShort);
    // Free text has no id to record, so the capture files it under LogId::None.
    Log::Error("a.png: cannot open the picture");
    Log::Info(LogId::Fold, 1, false);
    // Comparing the whole vector checks order, level, text and id in one go, and also that no
    // extra line slipped in.
    EXPECT_EQ(log.Lines(), (std::vector<LogLine>{
                               {LogLevel::Info, "Fold 0 Right: True", LogId::Fold},
                               {LogLevel::Warning, "<color=FFFF00FF>Kerfmill: Slice is too short</color>", LogId::SliceTooShort},
                               {LogLevel::Error, "a.png: cannot open the picture", LogId::None},
                               {LogLevel::Info, "Fold 1 Right: False", LogId::Fold},
                           }));
    // One entry for each line, with None kept for the free-text one, so a position in Ids matches
    // the same position in Lines.
    EXPECT_EQ(log.Ids(), (std::vector<LogId>{LogId::Fold, LogId::SliceTooShort, LogId::None, LogId::Fold}));
    // Fold was logged twice with different values. Counting goes by id, so both lines are counted
    // although their texts differ.
    EXPECT_EQ(log.Count(LogId::Fold), 2u);
    EXPECT_EQ(log.Count(LogId::Win), 0u);
}

} // namespace
} // namespace crease
