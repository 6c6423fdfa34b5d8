#pragma once

// The engine and configuration headers the level's moving half needs beyond those of the paper
// layers, seen, as there, with the engine's handle spelled Handle<T> (paper/EngineTypes.h says
// why). Library headers they pull in are included first, outside the rename.

#include "paper/EngineTypes.h"

#include <coroutine>
#include <deque>
#include <exception>
#include <glm/geometric.hpp>

#define Ref Handle
#include "engine/Camera.h"
#include "engine/FrameSystems.h"
#include "engine/Haptics.h"
#include "engine/LineRenderer.h"
#include "engine/StateReporter.h"
#include "engine/Tween.h"
#include "infra/DataManager.h"
#undef Ref
