/*
 * Checks how settings are put together from three sources: JSON text gives the values, an
 * environment lookup may replace them, and built-in defaults stand in for what the text cannot
 * give. The tests pass the lookup in, and mostly the text too, so variables of the real
 * environment play no part and the disk is read just for the shipped file. A refused value costs
 * one logged error and leaves the other fields alone, so both the log and the resulting settings
 * are compared. The last test covers the process-wide current settings.
 */
#include "services/Settings.h"

#include "core/Log.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>

namespace crease {
namespace {

using Env = std::map<std::string, std::string>;

// Stands in for getenv: null means the variable is not set. The map is captured by reference and
// the returned text points into it, so `env` must outlive the lookup; hence callers name even an
// empty map instead of passing a temporary.
Settings::Environment Lookup(const Env& env)
{
    return [&env](const char* name) -> const char* {
        const auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    };
}

// The values all differ, so a field read from the wrong key shows up. The broken-file test edits
// this text by search and replace and relies on its exact spelling and spacing.
const std::string SMALL_FILE = R"({
  "ads": {"provider": "house", "sdkKey": "key", "bannerAdId": "b", "interstitialAdId": "i", "rewardedAdId": "r"},
  "appOpenAds": {"idTier1": "t1", "idTier2": "t2", "idTier3": "t3"},
  "webAds": {"publisherId": "pub-1", "scriptUrl": "https://ads.test/a.js"},
  "links": {"storePage": "https://s.test/", "privacyPolicy": "https://p.test/"},
  "localAds": {"fillRate": 0.5, "interstitialLoadDelay": 3, "rewardedLoadDelay": 4, "bannerLoadDelay": 5,
               "appOpenFillRate": 0.25, "appOpenLoadDelay": 6}
})";

TEST(Settings, ShippedFileIsCompleteAndShapedAsTheNetworksIssueThem)
{
    const Env none;
    LogCapture log;
    // The empty lookup keeps variables set on the machine that runs the test from changing the
    // result.
    const Settings s = Settings::Load(std::string(CREASE_SOURCE_DIR) + "/assets/settings.json", Lookup(none));
    EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0].text;
    EXPECT_EQ(s.sdkKey.size(), 86u);
    // regex_match covers the whole string, so an id must be exactly 16 lowercase hex digits.
    const std::regex unitId("[0-9a-f]{16}");
    for (const auto* id : {&s.bannerAdId, &s.interstitialAdId, &s.rewardedAdId, &s.appOpenAdIdTier1, &s.appOpenAdIdTier2, &s.appOpenAdIdTier3})
        EXPECT_TRUE(std::regex_match(*id, unitId)) << *id;
    EXPECT_TRUE(s.storePageUrl.starts_with("https://"));
    EXPECT_TRUE(s.privacyPolicyUrl.starts_with("https://"));
    EXPECT_GT(s.adFillRate, 0.0f);
    EXPECT_GT(s.appOpenFillRate, 0.0f);
    // Shipped builds show no ads until a publisher turns them on.
    EXPECT_EQ(s.adProvider, "none");
    EXPECT_EQ(s.webAdsPublisherId, "");
    EXPECT_TRUE(s.webAdsScriptUrl.starts_with("https://"));
}

TEST(Settings, EveryValueCanBeOverriddenFromTheEnvironment)
{
    // These values differ from SMALL_FILE's, so an ignored variable cannot go unnoticed. The two
    // fill rates sit on the ends of their range, 0 and 1, which must be accepted.
    const Env env = {
        {"CREASE_ADS_SDK_KEY", "K"}, {"CREASE_ADS_BANNER_ID", "B"}, {"CREASE_ADS_INTERSTITIAL_ID", "I"},
        {"CREASE_ADS_REWARDED_ID", "R"}, {"CREASE_APP_OPEN_ID_TIER_1", "T1"}, {"CREASE_APP_OPEN_ID_TIER_2", "T2"},
        {"CREASE_APP_OPEN_ID_TIER_3", "T3"}, {"CREASE_STORE_URL", "https://store.test/x"},
        {"CREASE_PRIVACY_URL", "https://privacy.test/y"}, {"CREASE_ADS_FILL_RATE", "0"},
        {"CREASE_ADS_INTERSTITIAL_DELAY", "0.5"}, {"CREASE_ADS_REWARDED_DELAY", "7"}, {"CREASE_ADS_BANNER_DELAY", "8"},
        {"CREASE_APP_OPEN_FILL_RATE", "1"}, {"CREASE_APP_OPEN_DELAY", "9"}, {"CREASE_ADS_PROVIDER", "web"},
        {"CREASE_WEB_ADS_PUBLISHER", "pub-2"}, {"CREASE_WEB_ADS_SCRIPT", "https://ads.test/b.js"},
    };
    LogCapture log;
    const Settings s = Settings::FromText(&SMALL_FILE, "settings.json", Lookup(env));
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(std::vector<std::string>({s.sdkKey, s.bannerAdId, s.interstitialAdId, s.rewardedAdId, s.appOpenAdIdTier1,
                                        s.appOpenAdIdTier2, s.appOpenAdIdTier3, s.storePageUrl, s.privacyPolicyUrl}),
              std::vector<std::string>({"K", "B", "I", "R", "T1", "T2", "T3", "https://store.test/x", "https://privacy.test/y"}));
    // Exact comparison works here because a float holds each of these numbers without rounding.
    EXPECT_EQ(std::vector<float>({s.adFillRate, s.interstitialLoadDelay, s.rewardedLoadDelay, s.bannerLoadDelay,
                                  s.appOpenFillRate, s.appOpenLoadDelay}),
              std::vector<float>({0.0f, 0.5f, 7.0f, 8.0f, 1.0f, 9.0f}));
    EXPECT_EQ(std::vector<std::string>({s.adProvider, s.webAdsPublisherId, s.webAdsScriptUrl}),
              std::vector<std::string>({"web", "pub-2", "https://ads.test/b.js"}));

    const Env none;
    // The same text without overrides, to show that the values above came from the environment.
    const Settings plain = Settings::FromText(&SMALL_FILE, "settings.json", Lookup(none));
    EXPECT_EQ(plain.sdkKey, "key");
    EXPECT_EQ(plain.adFillRate, 0.5f);
    EXPECT_EQ(plain.appOpenLoadDelay, 6.0f);
    EXPECT_EQ(plain.adProvider, "house");
}

TEST(Settings, BadOverridesAreRefusedByNameAndTheFileValueKept)
{
    // `variable` is the one variable set and `error` the whole expected line: it names the
    // variable, quotes the refused text and ends with the file's value. A fill rate of 1.5, for
    // example, is above 1, so 0.5 stays.
    struct Case { const char* variable; const char* value; const char* error; };
    const Case cases[] = {
        {"CREASE_ADS_FILL_RATE", "lots", "settings: CREASE_ADS_FILL_RATE must be a number from 0 to 1, not \"lots\"; keeping 0.5"},
        {"CREASE_ADS_FILL_RATE", "1.5", "settings: CREASE_ADS_FILL_RATE must be a number from 0 to 1, not \"1.5\"; keeping 0.5"},
        {"CREASE_ADS_BANNER_DELAY", "-1", "settings: CREASE_ADS_BANNER_DELAY must be a number of seconds, 0 or more, not \"-1\"; keeping 5"},
        {"CREASE_ADS_BANNER_DELAY", "2s", "settings: CREASE_ADS_BANNER_DELAY must be a number of seconds, 0 or more, not \"2s\"; keeping 5"},
        {"CREASE_PRIVACY_URL", "http://p.test/", "settings: CREASE_PRIVACY_URL must be an https:// address, not \"http://p.test/\"; keeping \"https://p.test/\""},
        {"CREASE_ADS_PROVIDER", "everywhere", "settings: CREASE_ADS_PROVIDER must be one of \"none\", \"house\" and \"web\", not \"everywhere\"; keeping \"house\""},
        // A line break must not start a line of its own in the log.
        {"CREASE_PRIVACY_URL", "https://p.test/\nerror: forged",
         "settings: CREASE_PRIVACY_URL must be an https:// address, not \"https://p.test/\\nerror: forged\"; keeping \"https://p.test/\""},
        {"CREASE_STORE_URL", "https://s.test/ x", "settings: CREASE_STORE_URL must be an https:// address, not \"https://s.test/ x\"; keeping \"https://s.test/\""},
    };
    for (const auto& c : cases) {
        const Env env = {{c.variable, c.value}};
        LogCapture log;
        const Settings s = Settings::FromText(&SMALL_FILE, "settings.json", Lookup(env));
        // Comparing with a one-element list also rules out a second error for the same value.
        EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{c.error});
        // Checked for each row, whichever variable was bad: a refused override must leave its own
        // field and the others at the file's values.
        EXPECT_EQ(s.adFillRate, 0.5f);
        EXPECT_EQ(s.bannerLoadDelay, 5.0f);
        EXPECT_EQ(s.privacyPolicyUrl, "https://p.test/");
    }
}

// A broken file gives one error naming the file (and the field, where one is to blame), and the
// settings it could not give take their safe defaults while the sound ones are still read.
TEST(Settings, BrokenFilesFallBackToSafeDefaults)
{
    // Returns SMALL_FILE with its first `from` changed to `to`. `from` must occur in it: otherwise
    // find returns npos and replace throws std::out_of_range.
    auto replaced = [](const std::string& from, const std::string& to) {
        std::string text = SMALL_FILE;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    struct Case {
        const char* name;
        // nullopt stands for a file that could not be read and is passed on as a null pointer.
        std::optional<std::string> text;
        // The start of the message, so a row can leave out parser details and byte offsets.
        std::string error;
        bool fileRead; // the sound fields of the file are still taken
    };
    const Case cases[] = {
        {"missing file", std::nullopt, "settings: cannot read \"a/settings.json\"; every setting takes its safe default", false},
        {"not JSON", std::string("{\"ads\": {"), "settings: \"a/settings.json\" is not valid: ", false},
        {"not an object", std::string("[1, 2]"),
         "settings: \"a/settings.json\" is not valid: the file must hold one JSON object; every setting takes its safe default", false},
        {"text of the wrong type", replaced("\"sdkKey\": \"key\"", "\"sdkKey\": 12"),
         "settings: \"a/settings.json\": ads.sdkKey must be a text, not a number; using the safe default \"\"", true},
        // A key is never written out, even mistyped.
        {"key in a list", replaced("\"sdkKey\": \"key\"", "\"sdkKey\": [\"KEY-7f3a\"]"),
         "settings: \"a/settings.json\": ads.sdkKey must be a text, not an array; using the safe default \"\"", true},
        {"id in an object", replaced("\"bannerAdId\": \"b\"", "\"bannerAdId\": {\"id\": \"KEY-7f3a\"}"),
         "settings: \"a/settings.json\": ads.bannerAdId must be a text, not an object; using the safe default \"\"", true},
        {"line break in an address", replaced("https://s.test/", "https://s.test/\\nerror: forged"),
         "settings: \"a/settings.json\": links.storePage must be an https:// address, not \"https://s.test/\\nerror: forged\"; using the safe default \"\"", true},
        {"huge address", replaced("https://s.test/", "https://" + std::string(3000, 's')),
         "settings: \"a/settings.json\": links.storePage must be an https:// address, not \"https://" + std::string(72, 's') +
             "...\" (3008 bytes); using the safe default \"\"", true},
        {"fill rate out of range", replaced("\"fillRate\": 0.5", "\"fillRate\": 2"),
         "settings: \"a/settings.json\": localAds.fillRate must be a number from 0 to 1, not 2; using the safe default 1", true},
        {"plain http address", replaced("https://s.test/", "http://s.test/"),
         "settings: \"a/settings.json\": links.storePage must be an https:// address, not \"http://s.test/\"; using the safe default \"\"", true},
        {"unknown provider", replaced("\"provider\": \"house\"", "\"provider\": \"House\""),
         "settings: \"a/settings.json\": ads.provider must be one of \"none\", \"house\" and \"web\", not \"House\"; using the safe default \"none\"", true},
        {"missing field", replaced("\"rewardedAdId\": \"r\"", "\"rewarded\": \"r\""),
         "settings: \"a/settings.json\": ads.rewardedAdId is missing; using the safe default \"\"", true},
        {"number out of range", replaced("\"fillRate\": 0.5", "\"fillRate\": 1e400"),
         "settings: \"a/settings.json\" is not valid: localAds.fillRate: the number 1e400 is out of range (at byte ", false},
        {"float out of range", replaced("\"fillRate\": 0.5", "\"fillRate\": 1e300"),
         "settings: \"a/settings.json\": localAds.fillRate must be a number from 0 to 1, not 1e+300; using the safe default 1", true},
        {"nested too deep", replaced("\"fillRate\": 0.5", "\"fillRate\": " + std::string(100000, '[') + std::string(100000, ']')),
         "settings: \"a/settings.json\" is not valid: nests deeper than 128 levels (at byte ", false},
        // Deep but within the bound: named by its kind, never echoed.
        {"nested deep", replaced("\"fillRate\": 0.5", "\"fillRate\": " + std::string(120, '[') + std::string(120, ']')),
         "settings: \"a/settings.json\": localAds.fillRate must be a number from 0 to 1, not an array;", true},
    };
    const Settings defaults;
    const Env none;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        const Settings s = Settings::FromText(c.text ? &*c.text : nullptr, "a/settings.json", Lookup(none));
        const auto errors = log.Texts(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(errors[0].starts_with(c.error)) << errors[0];
        EXPECT_EQ(errors[0].find("KEY-7f3a"), std::string::npos);
        // The line-break row must show the break as an escape, so that one error stays one line of
        // the log.
        EXPECT_EQ(errors[0].find('\n'), std::string::npos);
        // Holds even for the 3008-byte address and the nested arrays, whose text must not be
        // copied out in full.
        EXPECT_LT(errors[0].size(), 400u);
        EXPECT_EQ(log.Lines().size(), 1u);
        // No row edits the interstitial id, so it tells whether the rest of the file was used: "i"
        // if it was, empty if the text as a whole was refused.
        EXPECT_EQ(s.interstitialAdId, c.fileRead ? "i" : "");
        EXPECT_EQ(s.appOpenLoadDelay, c.fileRead ? 6.0f : defaults.appOpenLoadDelay);
        // Whatever went wrong, the address is either unset or https.
        EXPECT_TRUE(s.storePageUrl.empty() || s.storePageUrl.starts_with("https://"));
    }
}

TEST(Settings, CurrentHoldsWhatThePlatformInstalled)
{
    // A full copy, since the current settings are shared by the whole process and have to be put
    // back at the end.
    const Settings before = Settings::Current();
    Settings installed;
    installed.sdkKey = "installed";
    Settings::SetCurrent(installed);
    EXPECT_EQ(Settings::Current().sdkKey, "installed");
    Settings::SetCurrent(before);
}

} // namespace
} // namespace crease
