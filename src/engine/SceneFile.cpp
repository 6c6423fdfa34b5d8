#include "engine/SceneFile.h"

#include "core/Log.h"
#include "engine/Engine.h"

#include <nlohmann/json.hpp>

namespace crease {

bool SceneReader::ReadFile(const std::string& file, std::vector<GameObject*>&)
{
    Log::Error(file + ": scene files are not read yet");
    return false;
}

} // namespace crease
