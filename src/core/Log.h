#pragma once

#include "core/Format.h"
#include "core/LogText.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace crease {

enum class LogLevel { Info, Warning, Error };

// The text a table line is written with; tests build their expected lines with it too.
template <typename... Args>
std::string LogText(LogId id, const Args&... args)
{
    if constexpr (sizeof...(Args) == 0)
        return std::string(LogTextOf(id));
    else
        return Format(LogTextOf(id), args...);
}

// Every line the game writes goes through here to one sink. The default sink prints to stdout,
// warnings prefixed "warning: " and errors "error: ", which is what the headless runner shows.
class Log {
public:
    // The id is LogId::None for a free-form line.
    using Sink = std::function<void(LogLevel, LogId, std::string_view)>;

    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text) { Write(level, LogId::None, text); }
    static void Write(LogLevel level, LogId id, std::string_view text);

    // A line of the fixed table (core/LogText.h), its placeholders filled from args.
    template <typename... Args>
    static void Info(LogId id, const Args&... args) { Write(LogLevel::Info, id, LogText(id, args...)); }
    template <typename... Args>
    static void Warning(LogId id, const Args&... args) { Write(LogLevel::Warning, id, LogText(id, args...)); }
    template <typename... Args>
    static void Error(LogId id, const Args&... args) { Write(LogLevel::Error, id, LogText(id, args...)); }

    // Returns the sink that was installed before, so a caller can put it back.
    static Sink SetSink(Sink sink);
    static void WriteToStdout(LogLevel level, LogId id, std::string_view text);
};

struct LogLine {
    LogLevel level;
    std::string text;
    LogId id = LogId::None;
    bool operator==(const LogLine&) const = default;
};

// Collects every line written while it lives. Tests compare a table line by its id, and free-form
// lines by their exact text.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return lines; }
    std::vector<std::string> Texts() const;
    std::vector<std::string> Texts(LogLevel level) const;
    std::vector<LogId> Ids() const;
    std::size_t Count(LogId id) const;
    void Clear() { lines.clear(); }

private:
    std::vector<LogLine> lines;
    Log::Sink previous;
};

} // namespace crease
