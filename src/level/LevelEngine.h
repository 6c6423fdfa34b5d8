#pragma once

// The engine and configuration headers the level's moving half needs beyond those of the paper
// layers.

#include "paper/EngineTypes.h"

#include "engine/Camera.h"
#include "engine/FrameSystems.h"
#include "engine/Haptics.h"
#include "engine/LineRenderer.h"
#include "engine/StateReporter.h"
#include "engine/Tween.h"
#include "infra/DataManager.h"
