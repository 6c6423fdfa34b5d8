/*
 * Keeps one process-wide sink, in memory until another is installed, and groups the memory sink's
 * lines by file name in the order they were added.
 */
#include "services/ServiceDataSink.h"

namespace crease {

namespace {
std::shared_ptr<ServiceDataSink>& Installed()
{
    static std::shared_ptr<ServiceDataSink> sink = std::make_shared<MemoryDataSink>();
    return sink;
}
} // namespace

ServiceDataSink& ServiceDataSink::Current() { return *Installed(); }

void ServiceDataSink::SetCurrent(std::shared_ptr<ServiceDataSink> sink)
{
    // A null sink installs a fresh, empty memory sink, so Current has an object to dereference.
    Installed() = sink ? std::move(sink) : std::make_shared<MemoryDataSink>();
}

void MemoryDataSink::AppendLine(std::string_view fileName, std::string_view line)
{
    auto it = files.find(fileName);
    if (it == files.end())
        it = files.emplace(std::string(fileName), std::vector<std::string>{}).first;
    it->second.emplace_back(line);
}

const std::vector<std::string>& MemoryDataSink::Lines(const std::string& fileName) const
{
    // A shared empty list lets an unknown name return a reference without adding an entry.
    static const std::vector<std::string> none;
    auto it = files.find(fileName);
    return it == files.end() ? none : it->second;
}

} // namespace crease
