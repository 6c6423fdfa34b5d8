/*
 * Routes each log line to one process-wide sink, and lets a capture object take that sink over for
 * as long as it lives. The level-named calls and both Write forms end in the three-argument Write,
 * which hands the line to whatever sink is current. LogCapture swaps in a sink that stores lines
 * and keeps the old one to restore in its destructor. Nested captures must therefore end in
 * reverse order, or an ended capture's sink would be put back.
 */
#include "core/Log.h"

#include <cstdio>

namespace crease {

namespace {
Log::Sink& CurrentSink()
{
    // Built on first use, so code that logs during static initialisation still finds a sink.
    static Log::Sink sink = &Log::WriteToStdout;
    return sink;
}
} // namespace

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, LogId id, std::string_view text)
{
    // An empty std::function would throw when called, so installing an empty sink simply silences
    // the log.
    if (auto& sink = CurrentSink())
        sink(level, id, text);
}

Log::Sink Log::SetSink(Sink sink)
{
    Sink old = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return old;
}

void Log::WriteToStdout(LogLevel level, LogId, std::string_view text)
{
    const char* prefix = level == LogLevel::Warning ? "warning: " : level == LogLevel::Error ? "error: " : "";
    // A string_view need not end in a null character, so the length goes in as the precision.
    std::fprintf(stdout, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
    std::fflush(stdout);
}

LogCapture::LogCapture()
{
    // The text is copied into a string because the view need only be valid during the call. The
    // lambda holds this, so the object must stay at its address.
    previous = Log::SetSink(
        [this](LogLevel level, LogId id, std::string_view text) { lines.push_back({level, std::string(text), id}); });
}

LogCapture::~LogCapture() { Log::SetSink(std::move(previous)); }

std::vector<std::string> LogCapture::Texts() const
{
    std::vector<std::string> out;
    for (const auto& line : lines)
        out.push_back(line.text);
    return out;
}

std::vector<std::string> LogCapture::Texts(LogLevel level) const
{
    std::vector<std::string> out;
    for (const auto& line : lines)
        if (line.level == level)
            out.push_back(line.text);
    return out;
}

std::vector<LogId> LogCapture::Ids() const
{
    std::vector<LogId> out;
    for (const auto& line : lines)
        out.push_back(line.id);
    return out;
}

std::size_t LogCapture::Count(LogId id) const
{
    std::size_t count = 0;
    for (const auto& line : lines)
        count += line.id == id ? 1 : 0;
    return count;
}

} // namespace crease
