/*
 * Moves whole files between disk and memory in binary mode, with failure reported through the
 * return value alone.
 */
#include "engine/FileBytes.h"

#include <cstdio>

namespace crease {

bool ReadFileBytes(const std::string& path, std::string& contents)
{
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr)
        return false;
    // Cleared only once the file is open: a failed open leaves the caller's string as it was,
    // while a read error leaves the bytes got so far.
    contents.clear();
    char buffer[16384];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        contents.append(buffer, got);
    const bool ok = std::ferror(in) == 0;
    std::fclose(in);
    return ok;
}

bool WriteFileBytes(const std::string& path, std::string_view contents)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        return false;
    const bool written = std::fwrite(contents.data(), 1, contents.size(), out) == contents.size();
    // fclose stands first so the file is closed even after a short write; a failed final flush
    // also counts as failure.
    return std::fclose(out) == 0 && written;
}

} // namespace crease
