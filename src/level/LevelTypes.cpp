/*
 * Fills the component registry used to read level templates and scenes: render and paper types
 * first, then the level's own components. LevelController and HintManager register through
 * functions of their own.
 */
#include "level/LevelTypes.h"

#include "level/BaseLevel.h"
#include "level/FoldlineManager.h"
#include "level/HintManager.h"
#include "level/LevelController.h"
#include "level/LevelMoments.h"
#include "level/LevelTapInput.h"
#include "level/LineRenderComponent.h"
#include "paper/PaperTypes.h"

#include "engine/RenderTypes.h"

namespace crease {

void RegisterLevelTypes()
{
    RegisterRenderTypes();
    RegisterPaperTypes();
    // The string is the registered name and is separate from the C++ class name, so renaming a
    // class does not change it by itself.
    TypeRegistry::RegisterComponent<MeshFolder2D>("MeshFolder2D");
    TypeRegistry::RegisterComponent<LevelData>("LevelData");
    TypeRegistry::RegisterComponent<BaseLevel>("BaseLevel");
    TypeRegistry::RegisterComponent<LineRenderComponent>("LineRenderComponent");
    TypeRegistry::RegisterComponent<FoldlineManager>("FoldlineManager");
    TypeRegistry::RegisterComponent<LevelTapInput>("LevelTapInput");
    TypeRegistry::RegisterComponent<LevelMoments>("LevelMoments");
    LevelController::Register();
    HintManager::Register();
}

} // namespace crease
