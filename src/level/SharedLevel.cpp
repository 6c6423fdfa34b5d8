/*
 * Holds at most one offered level code, and turns it into a level template on request. Offer
 * stores the code, Pending lets the controller poll for it, and BuildOffered decodes it, runs the
 * installed builder and registers the resulting template. The offer and the builder are shared by
 * the whole program, so a new offer replaces one not yet taken.
 */
#include "level/SharedLevel.h"

#include "core/LevelCode.h"
#include "engine/Engine.h"
#include "engine/Resources.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace crease {

namespace {

// A function-local static is made on first use, so the builder can be installed during start-up
// whatever the order of other statics.
SharedLevel::Builder& InstalledBuilder()
{
    static SharedLevel::Builder builder;
    return builder;
}

std::optional<std::string>& Offered()
{
    static std::optional<std::string> code;
    return code;
}

} // namespace

void SharedLevel::SetBuilder(Builder builder) { InstalledBuilder() = std::move(builder); }

void SharedLevel::Offer(std::string code) { Offered() = std::move(code); }

// An offered empty string still counts as pending, so it reaches the decoder; OfferedCode cannot
// tell it from no offer.
bool SharedLevel::Pending() { return Offered().has_value(); }

std::string SharedLevel::OfferedCode() { return Offered().value_or(std::string()); }

void SharedLevel::Clear() { Offered().reset(); }

bool SharedLevel::BuildOffered(Engine& engine, nlohmann::json& document, Failure& failure)
{
    const auto fail = [&](std::string notice, std::string reason) {
        failure = {std::move(notice), std::move(reason)};
        return false;
    };
    if (!Offered())
        return fail("No level link was given.", "no level code was given");
    // Taken before anything can fail, so a bad code is not tried again on the next frame.
    const std::string code = std::move(*Offered());
    Offered().reset();
    const LevelCode::Decoded decoded = LevelCode::Decode(code);
    if (!decoded.ok)
        return fail("This level link is damaged.", "the link cannot be opened: " + decoded.error);
    if (!InstalledBuilder())
        return fail("Shared levels cannot be played here.", "no level builder is installed");
    std::string why;
    if (!InstalledBuilder()(engine, decoded.source, "shared level", document, why))
        return fail("This shared level cannot be played.", why);
    // Making the template here finds a wrong field while the current level is still in place. The
    // returned root is just tested; the caller gets the document.
    if (MakeTemplate(engine, document, why) == nullptr)
        return fail("This shared level cannot be played.", why);
    return true;
}

GameObject* SharedLevel::MakeTemplate(Engine& engine, const nlohmann::json& document, std::string& error)
{
    return engine.resources().AddTemplate(TEMPLATE_PATH, document, error);
}

} // namespace crease
