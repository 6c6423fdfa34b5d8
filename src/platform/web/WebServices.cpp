/*
 * Joins the engine's service interfaces to the browser's local storage, console, vibration and new
 * tabs. The EM_JS functions make the browser calls, and the classes below them turn the results
 * into C++ values. Text read from the storage arrives in a malloc'd buffer, which Take copies and
 * frees. InstallPlatformServices ties this together at startup: it probes the storage, puts either
 * LocalStorage or NoStorage behind a WebKeyValueStore, sets the other services, then loads the
 * settings and installs the ads last.
 */
#include "platform/web/WebServices.h"

#include <cstdlib>
#include <filesystem>

#include <emscripten/emscripten.h>

#include "core/Format.h"
#include "core/Log.h"
#include "platform/HeadlessRunner.h"
#include "platform/web/WebAds.h"
#include "services/LocalAnalytics.h"
#include "services/Settings.h"

// Texts cross as UTF-8 bytes with their length; text from the browser comes back in memory
// from malloc, its length in *size, or null for none.
// clang-format off
EM_JS(void, crease_web_console, (int level, const char* text, int size), {
    var line = new TextDecoder().decode(HEAPU8.subarray(text, text + size));
    if (level == 2) console.error(line);
    else if (level == 1) console.warn(line);
    else console.log(line);
});

// A storage that reads but refuses the trial write (full, or a private mode's) is still used:
// what it holds is the player's progress. *readable says whether it reads.
EM_JS(char*, crease_web_storage_probe, (int* size, int* readable), {
    var reason;
    HEAP32[readable >> 2] = 0;
    try {
        // Browsers may throw on the property itself when the page is denied storage, so even this
        // access is inside the try.
        var storage = window.localStorage;
        if (storage) {
            var probe = "crease:.probe";
            storage.getItem(probe);
            // Set between the read and the trial write: a throw from getItem leaves it 0, while a
            // throw from setItem leaves it 1, and the caller gets a readable storage together with
            // the reason.
            HEAP32[readable >> 2] = 1;
            storage.setItem(probe, "1");
            storage.removeItem(probe);
            return 0;
        }
        reason = "window.localStorage is not there";
    } catch (e) {
        reason = String(e && e.message || e);
    }
    var bytes = new TextEncoder().encode(reason);
    var out = _malloc(bytes.length + 1);
    HEAPU8.set(bytes, out);
    HEAP32[size >> 2] = bytes.length;
    return out;
});

// A key that is not there and a read that throws both return null. A stored empty text does not:
// the buffer is asked for one byte more than the text, so it comes back as a pointer with size 0.
EM_JS(char*, crease_web_storage_get, (const char* key, int keySize, int* size), {
    var value = null;
    try {
        value = window.localStorage.getItem(new TextDecoder().decode(HEAPU8.subarray(key, key + keySize)));
    } catch (e) {
        value = null;
    }
    if (value === null) return 0;
    var bytes = new TextEncoder().encode(value);
    var out = _malloc(bytes.length + 1);
    HEAPU8.set(bytes, out);
    HEAP32[size >> 2] = bytes.length;
    return out;
});

// Null means the write went through; otherwise the result is the browser's reason, which the
// caller must free. The catch turns the exception of a full storage into a return value, so it
// does not travel up through the C++ code.
EM_JS(char*, crease_web_storage_set, (const char* key, int keySize, const char* value, int valueSize, int* size), {
    var decoder = new TextDecoder();
    try {
        window.localStorage.setItem(decoder.decode(HEAPU8.subarray(key, key + keySize)),
                                    decoder.decode(HEAPU8.subarray(value, value + valueSize)));
        return 0;
    } catch (e) {
        var bytes = new TextEncoder().encode(String(e && e.message || e));
        var out = _malloc(bytes.length + 1);
        HEAPU8.set(bytes, out);
        HEAP32[size >> 2] = bytes.length;
        return out;
    }
});

EM_JS(void, crease_web_storage_remove, (const char* key, int keySize), {
    try {
        // RemoveItem returns nothing, so an exception here ends in the empty catch and the caller
        // does not learn of it.
        window.localStorage.removeItem(new TextDecoder().decode(HEAPU8.subarray(key, key + keySize)));
    } catch (e) {
    }
});

EM_JS(int, crease_web_can_vibrate, (), {
    return typeof navigator !== "undefined" && typeof navigator.vibrate === "function" ? 1 : 0;
});

EM_JS(void, crease_web_vibrate, (int milliseconds), {
    try {
        navigator.vibrate(milliseconds);
    } catch (e) {
    }
});

// With "noopener" the opened page gets no window.opener through which to reach the game's page.
EM_JS(void, crease_web_open, (const char* url, int size), {
    window.open(new TextDecoder().decode(HEAPU8.subarray(url, url + size)), "_blank", "noopener");
});
// clang-format on

namespace crease {

namespace {

// Takes the browser's malloc'd text.
std::optional<std::string> Take(char* text, int size)
{
    // Null stands for no text, which callers must tell apart from an empty one. Any other pointer
    // is freed here after the copy, so it must not be used again.
    if (text == nullptr)
        return std::nullopt;
    std::string out(text, static_cast<std::size_t>(size));
    std::free(text);
    return out;
}

int Size(std::string_view text) { return static_cast<int>(text.size()); }

// In place of a local storage the browser does not give: the store keeps the visit's progress
// in memory and tells the player, as it does over a full one.
class NoStorage : public TextStorage {
public:
    std::optional<std::string> GetItem(const std::string&) override { return std::nullopt; }
    // Refusing with a reason, not accepting and forgetting, makes WebKeyValueStore hold the value
    // as unsaved and mark saving as off.
    bool SetItem(const std::string&, const std::string&, std::string& error) override
    {
        error = "the browser gives no local storage";
        return false;
    }
    void RemoveItem(const std::string&) override {}
};

} // namespace

std::shared_ptr<LocalStorage> LocalStorage::Open(std::string& reason, bool& writable)
{
    int size = 0;
    int readable = 0;
    const auto why = Take(crease_web_storage_probe(&size, &readable), size);
    // The probe gives a reason only when something failed, so no reason means writable, and the
    // caller's reason text is then left untouched.
    writable = !why;
    if (why)
        reason = *why;
    // Readability alone decides whether a storage is returned: a full one has readable 1 and
    // writable false and is still used.
    return readable ? std::make_shared<LocalStorage>() : nullptr;
}

std::optional<std::string> LocalStorage::GetItem(const std::string& key)
{
    int size = 0;
    return Take(crease_web_storage_get(key.data(), Size(key), &size), size);
}

bool LocalStorage::SetItem(const std::string& key, const std::string& value, std::string& error)
{
    int size = 0;
    if (auto why = Take(crease_web_storage_set(key.data(), Size(key), value.data(), Size(value), &size), size)) {
        error = *why;
        return false;
    }
    return true;
}

void LocalStorage::RemoveItem(const std::string& key) { crease_web_storage_remove(key.data(), Size(key)); }

void ConsoleDataSink::AppendLine(std::string_view fileName, std::string_view line)
{
    std::string text;
    // A file that is none of the three known ones puts its own name in front, so a line for
    // "x.log" starts with "x.log: ".
    if (fileName == LocalAnalytics::EVENTS_FILE)
        text = "analytics: ";
    else if (fileName == LocalAnalytics::CRASH_LOG_FILE || fileName == LocalAnalytics::CRASH_KEYS_FILE)
        text = "crash reporter: ";
    else
        text = std::string(fileName) + ": ";
    text.append(line);
    crease_web_console(0, text.data(), Size(text));
}

void WebHaptics::Init()
{
    if (initialised)
        return;
    // Set whatever the answer is, so a browser without vibration is not asked again at each call.
    initialised = true;
    available = crease_web_can_vibrate() != 0;
}

void WebHaptics::Vibrate(int milliseconds)
{
    // available is false until Init has run, so calling it here lets the first vibration work even
    // if nothing called Init before.
    Init();
    // Zero or less is dropped here; navigator.vibrate(0) would stop a vibration already under way.
    if (available && milliseconds > 0)
        crease_web_vibrate(milliseconds);
}

void WebUrlOpener::Open(const std::string& url)
{
    // The address is checked before window.open gets it; a refused one goes no further than the
    // log.
    if (!Settings::IsOpenableAddress(url)) {
        Log::Warning("Not opening " + QuoteForLog(url) + ": only https addresses are opened");
        return;
    }
    Log::Info("Open URL: " + url);
    crease_web_open(url.data(), Size(url));
}

void WriteLogToConsole(LogLevel level, LogId, std::string_view text)
{
    const char* prefix = level == LogLevel::Warning ? "warning: " : level == LogLevel::Error ? "error: " : "";
    std::string line(prefix);
    line.append(text);
    // These numbers must agree with the tests in crease_web_console: 2 goes to console.error, 1 to
    // console.warn and anything else to console.log.
    crease_web_console(level == LogLevel::Error ? 2 : level == LogLevel::Warning ? 1 : 0, line.data(), Size(line));
}

// The browser's versions of the data folder's services; the settings come with the packed assets.
void InstallPlatformServices(const std::filesystem::path& assetsRoot)
{
    std::string reason;
    bool writable = false;
    if (auto storage = LocalStorage::Open(reason, writable)) {
        if (!writable)
            Log::Error("saved data: the browser's local storage refuses writes (" + reason +
                       "); saved progress is read from it, and new progress is kept for this visit until it takes writes");
        // The store starts with the probe's result, so after the error line above it does not log
        // its first refused write as a second one.
        KeyValueStore::SetCurrent(std::make_shared<WebKeyValueStore>(storage, writable));
    } else {
        Log::Error("saved data: the browser gives no local storage (" + reason +
                   "); progress is kept in memory only and will be lost when the page closes");
        KeyValueStore::SetCurrent(std::make_shared<WebKeyValueStore>(std::make_shared<NoStorage>(), false));
    }
    ServiceDataSink::SetCurrent(std::make_shared<ConsoleDataSink>());
    Haptics::SetCurrent(std::make_shared<WebHaptics>());
    UrlOpener::SetCurrent(std::make_shared<WebUrlOpener>());
    // WebEnvironment is handed over as the lookup for variables, so texts set by the page can
    // reach the settings. This comes before InstallWebAds, which needs the settings in force.
    Settings::SetCurrent(Settings::Load(assetsRoot / "settings.json", WebEnvironment));
    InstallWebAds();
}

} // namespace crease
