#pragma once

#include "authoring/LevelSource.h"

#include <filesystem>
#include <string>
#include <vector>

namespace crease::levels {

// Reads assets/LevelSources/<name>.json under assetsRoot and checks it as ParseLevelSourceText
// does. False with one error naming the file and the field. text, when given, gets the bytes
// that were checked (so a command that wants them reads the file once).
bool ReadLevelSource(const std::filesystem::path& assetsRoot, const std::string& name, LevelSource& out,
                     std::string& error, std::string* text = nullptr);

// The names of every source under assetsRoot/LevelSources, in level order (Level2 before Level10).
std::vector<std::string> ListLevelSources(const std::filesystem::path& assetsRoot);

} // namespace crease::levels
