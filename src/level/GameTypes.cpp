/*
 * Calls the registration function of each group of types in turn, engine groups first and the
 * level's own last, so that an entry point needs a single call. It keeps no state of its own; a
 * new component with its own Register function has its call added to this list.
 */
#include "level/GameTypes.h"

#include "engine/AudioSource.h"
#include "engine/RenderTypes.h"
#include "engine/UITypes.h"
#include "infra/AutoScaler.h"
#include "infra/BackgroundFit.h"
#include "infra/CameraFit.h"
#include "infra/ObjectPool.h"
#include "infra/PlaySound.h"
#include "infra/SoundManager.h"
#include "infra/SplashSceneController.h"
#include "infra/VibrationManager.h"
#include "level/LevelTypes.h"
#include "progress/ProgressTypes.h"
#include "progress/SecureKeysManager.h"
#include "services/ServiceTypes.h"

namespace crease {

void RegisterGameTypes()
{
    RegisterRenderTypes();
    RegisterUITypes();
    RegisterAudioTypes();
    RegisterServiceTypes();
    SecureKeysManager::Register();
    SplashSceneController::Register();
    SoundManager::Register();
    PlaySound::Register();
    VibrationManager::Register();
    AutoScaler::Register();
    CameraFit::Register();
    BackgroundFit::Register();
    ObjectPool::Register();
    RegisterProgressTypes();
    RegisterLevelTypes();
}

} // namespace crease
