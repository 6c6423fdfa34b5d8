#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace crease {

class Engine;

// How scripted input presses a button by name (the headless runner's `press NAME`). The user
// interface adds a resolver that finds the named button or bound operation in the engine's
// scenes and presses it; resolvers are asked in the order they were added until one answers true.
class PressRegistry {
public:
    using Resolver = std::function<bool(Engine& engine, std::string_view name)>;
    using ResolverId = unsigned;

    static ResolverId Add(Resolver resolver);
    static void Remove(ResolverId id);
    // False when no resolver pressed it; `why` then holds a resolver's refusal, or stays empty
    // when none knows the name.
    static bool Press(Engine& engine, std::string_view name, std::string* why = nullptr);
    // For a resolver that knows the name but cannot press it: why not (it then answers false).
    static void Refuse(std::string why);
};

} // namespace crease
