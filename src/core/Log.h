#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace crease {

enum class LogLevel { Info, Warning, Error };

// Every line the game writes goes through here to one sink. The default sink prints to stdout,
// warnings prefixed "warning: " and errors "error: ", which is what the headless runner shows.
class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    // Returns the sink that was installed before, so a caller can put it back.
    static Sink SetSink(Sink sink);
    static void WriteToStdout(LogLevel level, std::string_view text);
};

struct LogLine {
    LogLevel level;
    std::string text;
    bool operator==(const LogLine&) const = default;
};

// Collects every line written while it lives, for tests that compare exact texts.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return lines; }
    std::vector<std::string> Texts() const;
    std::vector<std::string> Texts(LogLevel level) const;
    void Clear() { lines.clear(); }

private:
    std::vector<LogLine> lines;
    Log::Sink previous;
};

} // namespace crease
