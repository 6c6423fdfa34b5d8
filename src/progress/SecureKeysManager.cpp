/*
 * Passes the scene's `keys` to PrefsAdapter before the component destroys itself, since the list
 * goes with it.
 */
#include "progress/SecureKeysManager.h"

#include "progress/PrefsAdapter.h"

#include "engine/Object.h"
#include "engine/TypeRegistry.h"

namespace crease {

void SecureKeysManager::Register() { TypeRegistry::RegisterComponent<SecureKeysManager>("SecureKeysManager"); }

void SecureKeysManager::Awake()
{
    PrefsAdapter::SetKeys(keys);
    Destroy(this);
}

} // namespace crease
