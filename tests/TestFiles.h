#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace crease::test_files {

// A fixture's or a shipped file's bytes; empty when it cannot be read, which the comparison
// that follows then reports.
inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace crease::test_files
