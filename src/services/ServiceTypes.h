#pragma once

namespace crease {

// Makes the services' components known to scene files: AdsManager, TelemetryManager,
// AppOpenAdLauncher, UserData and ServicePump. Called once at start-up, before scenes are read.
void RegisterServiceTypes();

} // namespace crease
