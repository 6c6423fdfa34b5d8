#pragma once

#include "services/ServiceDataSink.h"

#include <filesystem>

namespace crease {

// The desktop's record of the local services: each line is appended to its file in the data
// folder and flushed before the call returns, so a crash loses nothing already written. A file
// that cannot be written gives one error line naming it, once.
class FileDataSink : public ServiceDataSink {
public:
    explicit FileDataSink(std::filesystem::path folder);
    void AppendLine(std::string_view fileName, std::string_view line) override;

private:
    std::filesystem::path folder;
    bool warned = false;
};

} // namespace crease
