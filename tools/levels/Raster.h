#pragma once

#include "authoring/Raster.h"

#include <filesystem>
#include <string>

namespace crease::levels {

// An 8-bit RGBA PNG, top row first as image files are; false with `error` when it cannot.
bool WritePNG(const Texture2D& image, const std::filesystem::path& file, std::string& error);

} // namespace crease::levels
