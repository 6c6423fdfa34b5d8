#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace crease {

// Where the local services keep what they record (analytics lines, crash-reporter lines and keys).
// Game code never touches the file system: the platform installs a sink that appends to files in
// the data folder; tests and headless runs without one keep the lines in memory.
class ServiceDataSink {
public:
    virtual ~ServiceDataSink() = default;
    // Appends one line (no line break inside) to the named file, e.g. "events.jsonl".
    virtual void AppendLine(std::string_view fileName, std::string_view line) = 0;

    // Never null: a memory sink until the platform installs another.
    static ServiceDataSink& Current();
    static void SetCurrent(std::shared_ptr<ServiceDataSink> sink);
};

class MemoryDataSink : public ServiceDataSink {
public:
    void AppendLine(std::string_view fileName, std::string_view line) override;
    const std::vector<std::string>& Lines(const std::string& fileName) const;

private:
    std::map<std::string, std::vector<std::string>, std::less<>> files;
};

} // namespace crease
