#pragma once

// The engine headers the paper layers use, in one place.

#include "engine/Handle.h"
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

#include "geometry/Ref.h"
