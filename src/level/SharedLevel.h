#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <string>
#include <string_view>

namespace crease {

class Engine;
class GameObject;

// A level that arrives as a level code (a shared link, `crease --level CODE`) instead of from the
// rotation. The code is outside input: it is decoded and built only when the game asks for it,
// and a bad one gives a message for the player and nothing else: no template, no saved data.
class SharedLevel {
public:
    // Source text to template. The level layer cannot link the level compiler (it sits above), so
    // the program installs it at start-up; without one, a code is refused with a message.
    using Builder = std::function<bool(Engine& engine, std::string_view source, const std::string& file,
                                       nlohmann::json& document, std::string& error)>;
    static void SetBuilder(Builder builder);

    // The platform hands over a code it was given; the next level made is that one.
    static void Offer(std::string code);
    static bool Pending();
    // The code on offer, or empty.
    static std::string OfferedCode();
    static void Clear();

    // What went wrong with an offered code: a line short enough for the player's screen, and the
    // whole reason for the log.
    struct Failure {
        std::string notice;
        std::string reason;
    };
    // Builds the offered code into a level template and forgets the offer. False with `failure`
    // filled in.
    static bool BuildOffered(Engine& engine, nlohmann::json& document, Failure& failure);
    // The template of `document` under TEMPLATE_PATH (replacing an earlier one), its root to copy;
    // null with `error` naming the field that is wrong.
    static GameObject* MakeTemplate(Engine& engine, const nlohmann::json& document, std::string& error);

    static constexpr const char* TEMPLATE_PATH = "Levels/Shared";
};

} // namespace crease
