#include "progress/SecureKeysManager.h"

#include "progress/PrefsAdapter.h"

#include "engine/Object.h"

namespace crease {

void SecureKeysManager::Awake()
{
    PrefsAdapter::SetKeys(keys);
    Destroy(this);
}

} // namespace crease
