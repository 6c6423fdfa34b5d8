/*
 * Appends each line to its file in the data folder, opening and closing the file every time, and
 * logs only the first failure.
 */
#include "platform/FileDataSink.h"

#include "core/Log.h"

#include <cstdio>

namespace crease {

FileDataSink::FileDataSink(std::filesystem::path f) : folder(std::move(f)) {}

void FileDataSink::AppendLine(std::string_view fileName, std::string_view line)
{
    const std::filesystem::path file = folder / std::string(fileName);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::FILE* out = std::fopen(file.c_str(), "ab");
    bool written = out != nullptr;
    if (out) {
        written = std::fwrite(line.data(), 1, line.size(), out) == line.size() && std::fputc('\n', out) != EOF;
        // fclose stands first so that it runs even after a failed write; it flushes, so a full
        // disk may show only here.
        written = std::fclose(out) == 0 && written;
    }
    if (!written && !warned) {
        warned = true;
        Log::Error(file.string() + ": cannot append to the file; service records are being lost");
    }
}

} // namespace crease
