#pragma once

// The engine's object handle and the geometry's shared-object handle are both declared as
// crease::Ref, so no file can include both layers as they stand. Until one of them is renamed,
// paper code includes the engine only through this header, which sees the engine's handle as
// Handle<T>. No engine library function takes or returns a handle, so the two spellings link as
// one. Every library header the engine pulls in is included first, outside the rename.

#include <cassert>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

#include "core/Lifetime.h"
#include "geometry/MeshData.h"

#ifdef Ref
#error "paper/EngineTypes.h: Ref is already a macro"
#endif
#define Ref Handle
#include "engine/Engine.h"
#include "engine/FieldList.h"
#include "engine/GameObject.h"
#include "engine/Instantiate.h"
#include "engine/LineRenderer.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/RenderTypes.h"
#include "engine/MeshRenderer.h"
#include "engine/Resources.h"
#include "engine/SceneFile.h"
#include "engine/Texture2D.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#undef Ref

#include "geometry/Ref.h"
