/*
 * Builds a Settings value in two passes over one table, FIELDS: first from the JSON file, then
 * from environment variables, which win. A value is checked by its kind before it is stored, so a
 * refused one leaves the earlier value in place and costs only an error line. Load reads the file
 * and hands its text to FromText, which does all the parsing. The result takes effect only when it
 * is passed to SetCurrent, which replaces the single instance that Current() refers to.
 */
#include "services/Settings.h"

#include "core/Format.h"
#include "core/Log.h"
#include "engine/FileBytes.h"
#include "engine/JsonText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <variant>

namespace crease {

namespace {

// Selects both the check a value must pass and the wording of its error line. Fraction and Seconds
// belong to float members and the rest to text members; the member's type picks the Acceptable
// overload, so a mismatched row would be checked by the wrong rules.
enum class Kind { Text, Https, Fraction, Seconds, Provider };

// The pointer to member lets the same loops read, check and print every setting. Which alternative
// the variant holds decides whether a value is handled as text or as a number.
struct Field {
    const char* section;
    const char* name;
    const char* variable;
    Kind kind;
    std::variant<std::string Settings::*, float Settings::*> member;
};

// One line per setting: where it sits in the file, the variable that overrides it, its kind.
const Field FIELDS[] = {
    {"ads", "provider", "CREASE_ADS_PROVIDER", Kind::Provider, &Settings::adProvider},
    {"ads", "sdkKey", "CREASE_ADS_SDK_KEY", Kind::Text, &Settings::sdkKey},
    {"ads", "bannerAdId", "CREASE_ADS_BANNER_ID", Kind::Text, &Settings::bannerAdId},
    {"ads", "interstitialAdId", "CREASE_ADS_INTERSTITIAL_ID", Kind::Text, &Settings::interstitialAdId},
    {"ads", "rewardedAdId", "CREASE_ADS_REWARDED_ID", Kind::Text, &Settings::rewardedAdId},
    {"appOpenAds", "idTier1", "CREASE_APP_OPEN_ID_TIER_1", Kind::Text, &Settings::appOpenAdIdTier1},
    {"appOpenAds", "idTier2", "CREASE_APP_OPEN_ID_TIER_2", Kind::Text, &Settings::appOpenAdIdTier2},
    {"appOpenAds", "idTier3", "CREASE_APP_OPEN_ID_TIER_3", Kind::Text, &Settings::appOpenAdIdTier3},
    {"webAds", "publisherId", "CREASE_WEB_ADS_PUBLISHER", Kind::Text, &Settings::webAdsPublisherId},
    {"webAds", "scriptUrl", "CREASE_WEB_ADS_SCRIPT", Kind::Https, &Settings::webAdsScriptUrl},
    {"links", "storePage", "CREASE_STORE_URL", Kind::Https, &Settings::storePageUrl},
    {"links", "privacyPolicy", "CREASE_PRIVACY_URL", Kind::Https, &Settings::privacyPolicyUrl},
    {"localAds", "fillRate", "CREASE_ADS_FILL_RATE", Kind::Fraction, &Settings::adFillRate},
    {"localAds", "interstitialLoadDelay", "CREASE_ADS_INTERSTITIAL_DELAY", Kind::Seconds, &Settings::interstitialLoadDelay},
    {"localAds", "rewardedLoadDelay", "CREASE_ADS_REWARDED_DELAY", Kind::Seconds, &Settings::rewardedLoadDelay},
    {"localAds", "bannerLoadDelay", "CREASE_ADS_BANNER_DELAY", Kind::Seconds, &Settings::bannerLoadDelay},
    {"localAds", "appOpenFillRate", "CREASE_APP_OPEN_FILL_RATE", Kind::Fraction, &Settings::appOpenFillRate},
    {"localAds", "appOpenLoadDelay", "CREASE_APP_OPEN_DELAY", Kind::Seconds, &Settings::appOpenLoadDelay},
};

const char* Expectation(Kind kind)
{
    switch (kind) {
    case Kind::Text: return "a text";
    case Kind::Https: return "an https:// address";
    case Kind::Fraction: return "a number from 0 to 1";
    case Kind::Provider: return "one of \"none\", \"house\" and \"web\"";
    default: return "a number of seconds, 0 or more";
    }
}

// The finiteness test matters for seconds: NaN < 0 is false, so without it a variable set to "nan"
// would be accepted as a delay. A fraction of 1 passes and 1.5 does not, while 1.5 seconds is
// fine.
bool Acceptable(Kind kind, float value)
{
    if (!std::isfinite(value) || value < 0.0f)
        return false;
    return kind != Kind::Fraction || value <= 1.0f;
}

// An empty address passes because it means "not set", as in the defaults. An empty provider does
// not: it must be one of the three names. Text takes any string.
bool Acceptable(Kind kind, const std::string& value)
{
    if (kind == Kind::Provider)
        return value == "none" || value == "house" || value == "web";
    return kind != Kind::Https || value.empty() || Settings::IsOpenableAddress(value);
}

std::string Quoted(const std::string& text) { return QuoteForLog(text); }

// What a refused value was, for its error line. Every text setting is a key or an ad unit id:
// its value is never written, only what kind of value it was.
std::string Described(const nlohmann::json& value, Kind kind)
{
    if (value.is_array())
        return "an array";
    if (value.is_object())
        return "an object";
    // Any string is acceptable for Text, so a refused Text value that reaches this line can only
    // be a number, a boolean or null, and naming its type is enough.
    if (kind == Kind::Text)
        return value.is_number() ? "a number" : value.is_boolean() ? "true or false" : "null";
    if (value.is_string())
        return QuoteForLog(value.get<std::string>());
    return JsonForLog(value);
}

std::string ValueText(const Settings& settings, const Field& field)
{
    // The variant holds a pointer to member and get_if returns a pointer to that, hence the double
    // star: settings.**text reads as settings.*(*text).
    if (const auto* text = std::get_if<std::string Settings::*>(&field.member))
        return Quoted(settings.**text);
    return ToText(settings.*std::get<float Settings::*>(field.member));
}

// Takes the field from the file's object when it is there and sound; returns the complaint
// otherwise.
std::optional<std::string> ReadField(const nlohmann::json& root, const Field& field, Settings& settings)
{
    const auto section = root.find(field.section);
    // The order counts: contains needs an object, and the const operator[] below has undefined
    // behaviour for a key that is not there.
    if (section == root.end() || !section->is_object() || !section->contains(field.name))
        return std::string("is missing");
    const nlohmann::json& value = (*section)[field.name];
    if (const auto* text = std::get_if<std::string Settings::*>(&field.member)) {
        // The type is tested before get, which throws when the JSON value has another type. A file
        // with "fillRate": "0.5" therefore gets a complaint instead of an exception, as the text
        // is not converted to a number.
        if (value.is_string() && Acceptable(field.kind, value.get<std::string>())) {
            settings.**text = value.get<std::string>();
            return std::nullopt;
        }
    } else if (value.is_number() && Acceptable(field.kind, value.get<float>())) {
        settings.*std::get<float Settings::*>(field.member) = value.get<float>();
        return std::nullopt;
    }
    return Format("must be {0}, not {1}", Expectation(field.kind), Described(value, field.kind));
}

// Returns false without touching settings when the text is refused, so the caller can still report
// the value being kept.
bool ReadVariable(const std::string& text, const Field& field, Settings& settings)
{
    if (const auto* member = std::get_if<std::string Settings::*>(&field.member)) {
        if (!Acceptable(field.kind, text))
            return false;
        settings.**member = text;
        return true;
    }
    float value = 0.0f;
    // from_chars ignores the locale, so the decimal separator is a point everywhere. It stops at
    // the first character it cannot use, which is why the end is compared as well: "2.5" is taken,
    // but "2.5s" stops at the "s" and is refused. Leading spaces and a plus sign are refused too.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !Acceptable(field.kind, value))
        return false;
    settings.*std::get<float Settings::*>(field.member) = value;
    return true;
}

Settings& CurrentSettings()
{
    // Created on first use. SetCurrent assigns into this same object, so a reference from
    // Current() sees the new values, while a c_str() taken from it earlier may no longer be valid.
    static Settings settings;
    return settings;
}

} // namespace

Settings Settings::FromText(const std::string* text, std::string_view fileName, const Environment& environment)
{
    Settings settings;
    const Settings defaults;
    if (!text) {
        Log::Error(Format("settings: cannot read \"{0}\"; every setting takes its safe default", fileName));
    } else {
        nlohmann::json root;
        std::string broken;
        if (!ParseJson(*text, root, broken)) {
            if (broken.starts_with("is "))
                broken.erase(0, 3); // "is not valid: not well-formed JSON (at byte 9)"
        } else if (!root.is_object()) {
            broken = "the file must hold one JSON object";
        }
        // An empty broken stands for success here, so both ways of failing share one error line
        // and leave every field at its default.
        if (!broken.empty()) {
            Log::Error(Format("settings: \"{0}\" is not valid: {1}; every setting takes its safe default", fileName, broken));
        } else {
            // Fields are read independently: one bad field keeps its own default and the others
            // are still taken from the file.
            for (const Field& field : FIELDS)
                if (auto complaint = ReadField(root, field, settings))
                    Log::Error(Format("settings: \"{0}\": {1}.{2} {3}; using the safe default {4}", fileName, field.section,
                                      field.name, *complaint, ValueText(defaults, field)));
        }
    }

    // Runs even when the file was missing or broken, so the environment alone can configure the
    // game.
    for (const Field& field : FIELDS) {
        const char* value = environment ? environment(field.variable) : nullptr;
        // An empty variable counts as unset. It cannot be used to blank a text that the file
        // supplies.
        if (!value || !*value)
            continue;
        if (!ReadVariable(value, field, settings))
            Log::Error(Format("settings: {0} must be {1}, not {2}; keeping {3}", field.variable, Expectation(field.kind),
                              QuoteForLog(value), ValueText(settings, field)));
    }
    return settings;
}

Settings Settings::Load(const std::filesystem::path& file, const Environment& environment)
{
    std::string text;
    // A null pointer tells FromText that reading failed; a file that was read but is empty goes on
    // to the parser and gets the other error line.
    if (!ReadFileBytes(file.string(), text))
        return FromText(nullptr, file.string(), environment);
    return FromText(&text, file.string(), environment);
}

// Longer than browsers take, it is no address; a line break in it would forge a log line where
// the address is written.
bool Settings::IsOpenableAddress(std::string_view url)
{
    constexpr std::size_t MAX_ADDRESS = 2000;
    // The cast keeps bytes from 0x80 up out of the control range; where char is signed they would
    // be negative and compare as below 0x20.
    return url.starts_with("https://") && url.size() <= MAX_ADDRESS &&
           std::none_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; });
}

const Settings& Settings::Current() { return CurrentSettings(); }

void Settings::SetCurrent(Settings settings) { CurrentSettings() = std::move(settings); }

} // namespace crease
