/*
 * Keeps the fixed log lines in one macro list and derives the LogId enum from it, so an id and its
 * wording cannot drift apart. The list takes another macro, X, and applies it to each (id, text)
 * pair; the enum here and the text and name arrays in LogText.cpp are separate expansions of it.
 * At run time Log::Info(LogId::Fold, ...) passes the id to LogText, which fetches the wording
 * through LogTextOf and fills the placeholders, and the id then travels to the sink beside the
 * finished text. A new line needs just one new entry in the list.
 */
#pragma once

#include <iosfwd>
#include <string_view>

namespace crease {

// The log lines whose wording is fixed: the game's design names them, readers of the log (the
// headless checks, the level tools, the browser tests) match them, and tests look them up by id.
// "{0}", "{1}", ... are filled by Format. Free-form lines (files, settings, errors with a cause)
// stay where they are written and carry LogId::None.
#define CREASE_LOG_TEXTS(X)                                                                                           \
    /* line crossings, written only when a caller asks for the trace */                                               \
    X(CrossingTrace, "LineA: {0} lineB {1} de: {2} tor {3}")                                                          \
    X(CrossingParallel, "de too small")                                                                               \
    X(CrossingOutside, "condititon r: {0} s: {1} {2} {3} {4} {5} ")                                                   \
    /* refused cuts */                                                                                                \
    X(SliceTooShort, "<color=FFFF00FF>Kerfmill: Slice is too short</color>")                                          \
    X(SliceEndsInside, "<color=FFFF00FF>In Poly:{0} {1}</color>")                                                     \
    X(SliceIncorrectSplit, "<color=FFFF00FF>Kerfmill: Incorrect Split: Code 1</color>")                               \
    X(SliceThreeCrossings, "Kerfmill: Linear Slice with 3 points")                                                    \
    X(SliceSameHole, "Kerfmill: Incorrect Split 2: Cannot Split Into Same Hole")                                      \
    X(SliceCrossesItself, "Kerfmill: Slice Intersect Itself In Regular Mode")                                         \
    X(SliceUnexpectedError, "Kerfmill: Unexpected Error 2")                                                           \
    X(SliceManyHoles, "In default")                                                                                   \
    /* the polyline cut's trace */                                                                                    \
    X(SliceWithoutHoles, "<color=#F39000FF>Slice Without Holes polygon {0} With slice {1}</color>")                   \
    X(SliceWithoutHolesEdge, "<color=#F39000FF>SliceWithoutHoles {0} intersection: {1}</color>")                      \
    X(SliceAddPath, "Add <color=red>{0}</color>{1} -> {2}")                                                           \
    X(SliceCollision, "Collision Slice:{0}")                                                                          \
    X(SliceAddCollisionPath, "Add <color=red>{0}</color> {1} -> {2}")                                                 \
    X(MixPolygon, "Slice polygon {0}")                                                                                \
    X(MixCheckPoint, "<color=cyan>Check point {0} next {1} </color>")                                                 \
    X(MixFromInside, "current in poly")                                                                               \
    X(MixToOutside, "next not in poly")                                                                               \
    X(MixFromVertex, "current is vertex, next not in poly || intersections {0} shoud separate")                       \
    X(MixCrossings, "intersections: {0}")                                                                             \
    X(MixCrossingOnEdge, "checIntersectionInEdge: {0} checkInEdge {1}")                                               \
    X(MixFromEdge, "current in poly, next not in {0} and should add {1}")                                             \
    X(MixToInterior, "current not in poly, next in")                                                                  \
    X(MixToVertex, "current not in poly, next in vertex || intersections {0} shoud separate")                         \
    X(MixToEdge, "current not in poly, next in intersections {0} and should add {1}")                                 \
    X(MixBothOut, "current not in, next not in || intersections: {0}")                                                \
    X(MixBothOutOptimized, "current not in, next not in || optimized intersections: {0}")                             \
    X(MixStretch, "Slicer {0}: {1}")                                                                                  \
    /* paper layers */                                                                                                \
    X(PieceSliceCount, "Slice: {0}")                                                                                  \
    X(PickedSlice, "Picked Slice: {0}")                                                                               \
    X(ListSlice, "List slice: {0}")                                                                                   \
    X(PolygonCache, "polygon cache {0} {1} {2}")                                                                      \
    X(FitOutline, "outlineB: {0} outlineL: {1} outlineT: {2} outlineR: {3}")                                          \
    X(FitPicture, "mainB: {0} mainL: {1} mainT: {2} mainR: {3}")                                                      \
    X(FitPictureSize, "{0} {1}")                                                                                      \
    X(FitOverlap, "{0} {1} {2} {3}")                                                                                  \
    X(FitNewSize, "{0} {1}")                                                                                          \
    X(CutOutline, "outline: {0} cut: {1}")                                                                            \
    X(TextureMissing, "Texture is null")                                                                              \
    /* the level */                                                                                                   \
    X(TapLine, "DoActionForLineIndex/lineIndex: {0}")                                                                 \
    X(UnfoldContained, "Contained")                                                                                   \
    X(Fold, "Fold {0} Right: {1}")                                                                                    \
    X(Win, "Wining")                                                                                                  \
    X(Fail, "Fail, should reset")                                                                                     \
    X(GenerateLevel, "BaseLevel/GenerateLevelInPlaying")                                                              \
    X(PointerDown, "OnPointerDown: {0}")                                                                              \
    X(EndWin, "end win")                                                                                              \
    /* menus and panels */                                                                                            \
    X(ThemePicked, "picked Id: {0}")                                                                                  \
    X(SkipLevelVideo, "SkipLevelRewardVideo")                                                                         \
    X(MusicClick, "Music Click")                                                                                      \
    X(SecondInstance, "2 instances of {0} destroy 1")                                                                 \
    /* ads */                                                                                                         \
    X(AdsStart, "AdsManager/Start")                                                                                   \
    X(AdSdkInitialised, "AdsManager: ad SDK initialised")                                                             \
    X(BannerLevel, "InitializeBanner/PlayerPrefsManager.currentLevel: {0}\tMIN_LEVEL_SHOW_BANNER: {1}")               \
    X(BannerId, "InitializeBanner/ID: {0}")                                                                           \
    X(BannerLoaded, "InitializeBanner: Loaded")                                                                       \
    X(InterstitialLoaded, "Interstitial loaded")                                                                      \
    X(InterstitialLoadFailed, "Load Interstitial failed: {0}\nRetrying in {1}s...")                                   \
    X(RewardedLoaded, "Rewarded ad loaded")                                                                           \
    X(RewardedLoadFailed, "Load RewardedAd failed: {0}\nRetrying in {1}s...")                                         \
    X(ShowInterstitial, "ShowInterstitial---------------------------")                                                \
    /* app-open ads */                                                                                                \
    X(AppOpenSdkReady, "========================================== LOAD ADS OPEN ==========================================") \
    X(AppOpenRequest, "Start request Open App Ads Tier {0}")                                                          \
    X(AppOpenLoadFailed, "Failed to load the ad. (reason: {0}), tier {1}")                                            \
    X(AppOpenLoadError, "========================================== LOAD ADS OPEN ERROR ==========================================") \
    X(AppOpenLoadErrorReason, "{0}")                                                                                  \
    X(AppOpenLoaded, "========================================== LOAD ADS OPEN SUCCESS ==========================================") \
    X(AppOpenClosed, "Closed app open ad")                                                                            \
    X(AppOpenPresentFailed, "Failed to present the ad (reason: {0})")                                                 \
    X(AppOpenDisplayed, "Displayed app open ad")                                                                      \
    X(AppOpenImpression, "Recorded ad impression")                                                                    \
    X(AppOpenPaid, "Received paid event. (currency: {0}, value: {1}")                                                 \
    /* analytics */                                                                                                   \
    X(AnalyticsUnavailable, "Could not resolve all analytics dependencies: {0}")                                      \
    X(TelemetryMessage, "[Telemetry] {0}")

// Numbers follow list order: None is 0, CrossingTrace 1, CrossingParallel 2, and so on, with Count
// one past the last real line. Count sizes both arrays in LogText.cpp, so it must stay last and is
// not itself a line. Inserting or moving an entry renumbers those after it, so refer to a line by
// its name and never keep the bare number anywhere that outlives a build. The underlying type is
// unsigned char, so Count can be at most 255, which leaves room for 254 list entries; one more and
// the enum no longer compiles.
enum class LogId : unsigned char {
    // Has to stay first, with value 0. Both arrays in LogText.cpp open with a hand-written entry
    // for it, \"\" and \"None\", ahead of the expanded list, and the lookup falls back to slot 0
    // for a number outside the table. Moving it would shift every id against its text.
    None, // a free-form line
// Keeps the id and drops the text, so X(Win, "Wining") becomes just "Win,". The comma belongs here
// and not in the list, because the entries stand side by side without separators; that also lets
// Count follow the expansion directly. The macro is undefined right after use so that the name
// does not leak into the files that include this header.
#define CREASE_LOG_ID(id, text) id,
    // Rules for editing the list this expands: every line of it except the last must end in a
    // backslash, and notes between entries must use the block form, since a line comment would
    // swallow the entries joined on after it. An id must be a valid identifier, used once, and
    // neither None nor Count, or the enum fails to compile. Commas inside a quoted text are
    // harmless, as they do not split macro arguments. The texts are matched by readers outside the
    // program, so spelling, trailing spaces, tabs and line breaks are part of what they see. A
    // text with placeholders needs its arguments at the call: LogText returns the wording
    // unformatted when it gets none, so "{0}" would be logged as it stands.
    CREASE_LOG_TEXTS(CREASE_LOG_ID)
#undef CREASE_LOG_ID
    Count
};

// The fixed text or format of a line; empty for None.
std::string_view LogTextOf(LogId id);
// "Fold" for LogId::Fold, so a failing test names the line it expected.
std::string_view LogIdName(LogId id);
// Writes the qualified name, so LogId::Fold prints as "LogId::Fold" and not as a raw character or
// number. A scoped enum has no stream output of its own, and a test framework that prints values
// with << finds this one by argument-dependent lookup because it sits in the enum's namespace. A
// number outside the table prints as "LogId::None", the same fallback LogIdName has. The
// declaration needs only <iosfwd>; code that actually streams an id must include <ostream> itself.
std::ostream& operator<<(std::ostream& out, LogId id);

} // namespace crease
