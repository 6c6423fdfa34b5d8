#pragma once

#include <string>
#include <string_view>

namespace crease {

// Whole files read and written with the C library: the C++ streams would bring their locale
// machinery into the browser build for nothing but this.
// The file's bytes in `contents`; false when it cannot be opened or read to its end.
bool ReadFileBytes(const std::string& path, std::string& contents);
// Replaces the file with `contents`; false when it cannot be written in full.
bool WriteFileBytes(const std::string& path, std::string_view contents);

} // namespace crease
