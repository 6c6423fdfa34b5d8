#pragma once

namespace crease {

// The "web" ad provider: the page's HTML5 games Ad Placement API (web/shell.html loads the
// publisher's script when the settings name a publisher) behind the ad interfaces. Registers
// itself with AdProviders; without a publisher, or on a page without the API, it gives nothing
// and the game shows no ads. Called once the settings are in force.
void InstallWebAds();

// The browser's environment for the settings: the page's window.creaseEnvironment (texts by
// variable name) where it names the variable, else emscripten's own.
const char* WebEnvironment(const char* name);

} // namespace crease
