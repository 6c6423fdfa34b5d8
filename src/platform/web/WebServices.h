#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/Haptics.h"
#include "engine/UrlOpener.h"
#include "platform/web/WebKeyValueStore.h"
#include "services/ServiceDataSink.h"

namespace crease {

// What the browser gives the game in place of the desktop's files and devices. Installed by
// InstallPlatformServices (platform/HeadlessRunner.h), which the web build defines here.

// window.localStorage, or none when the browser gives none (storage switched off, some private
// modes): then the game keeps its progress in memory, after one error line that says so. One
// that reads but refuses writes (full) is given, with `writable` false and the browser's reason.
class LocalStorage : public TextStorage {
public:
    static std::shared_ptr<LocalStorage> Open(std::string& reason, bool& writable);
    std::optional<std::string> GetItem(const std::string& key) override;
    bool SetItem(const std::string& key, const std::string& value, std::string& error) override;
    void RemoveItem(const std::string& key) override;
};

// The services' records have no data folder here: each line goes to the console, analytics as
// "analytics: LINE", the crash reporter's as "crash reporter: LINE".
class ConsoleDataSink : public ServiceDataSink {
public:
    void AppendLine(std::string_view fileName, std::string_view line) override;
};

// navigator.vibrate where the browser has it; nothing where it has not.
class WebHaptics : public Haptics {
public:
    void Init() override;
    void Vibrate(int milliseconds) override;

private:
    bool initialised = false;
    bool available = false;
};

// window.open in a new tab, for https addresses only.
class WebUrlOpener : public UrlOpener {
public:
    void Open(const std::string& url) override;
};

// Log lines to the browser's console: info as console.log, warnings and errors (with the
// "warning: " and "error: " of the headless runner's lines) as console.warn and console.error.
void WriteLogToConsole(LogLevel level, LogId id, std::string_view text);

} // namespace crease
