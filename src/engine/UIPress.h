#pragma once

#include <string>
#include <string_view>

namespace crease {

class Engine;

// Pressing a user-interface object by its name, as a player would (the headless runner's
// `press NAME`): the object must be active and on a canvas, and its centre must reach it
// through the hit test (no panel over it). A button is pressed; a two-position switch flips to
// its other end. "NAME VALUE" (the last word a number) sets the slider NAME to VALUE.
enum class UIPressResult {
    NoSuchObject, // no object has that name
    Refused,      // the object is there but cannot be pressed; `why` says what stops it
    Pressed,
};
UIPressResult PressByName(Engine& engine, std::string_view name, std::string& why);

} // namespace crease
