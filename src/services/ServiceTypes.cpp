/*
 * Ties the services' C++ types to the names used for them in data: component names through
 * TypeRegistry, and UserData's members through its field list.
 */
#include "services/ServiceTypes.h"

#include "engine/TypeRegistry.h"
#include "services/AdsManager.h"
#include "services/AppOpenAdLauncher.h"
#include "services/LocalAdPresenter.h"
#include "services/ServicePump.h"
#include "services/TelemetryManager.h"
#include "services/UserData.h"

namespace crease {

void UserData::DescribeFields(FieldList& f)
{
    // The key is a string separate from the member's name, so renaming a member leaves stored data
    // readable only while the key stays the same.
    f.Add("coin", &UserData::coin).Optional();
    f.Add("level", &UserData::level).Optional();
    f.Add("removedAds", &UserData::removedAds).Optional();
    f.Add("adsCount", &UserData::adsCount).Optional();
    f.Add("lastLogin", &UserData::lastLogin).Optional();
}

void RegisterServiceTypes()
{
    TypeRegistry::RegisterComponent<AdsManager>("AdsManager");
    TypeRegistry::RegisterComponent<TelemetryManager>("TelemetryManager");
    TypeRegistry::RegisterComponent<AppOpenAdLauncher>("AppOpenAdLauncher");
    TypeRegistry::RegisterComponent<UserData>("UserData");
    TypeRegistry::RegisterComponent<ServicePump>("ServicePump");
    TypeRegistry::RegisterComponent<LocalAdPresenter>("LocalAdPresenter");
}

} // namespace crease
