#include "level/SharedLevel.h"

#include "core/LevelCode.h"
#include "engine/Engine.h"
#include "engine/Resources.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace crease {

namespace {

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

bool SharedLevel::Pending() { return Offered().has_value(); }

void SharedLevel::Clear() { Offered().reset(); }

bool SharedLevel::BuildOffered(Engine& engine, nlohmann::json& document, std::string& error)
{
    if (!Offered()) {
        error = "no level code was given";
        return false;
    }
    const std::string code = std::move(*Offered());
    Offered().reset();
    const LevelCode::Decoded decoded = LevelCode::Decode(code);
    if (!decoded.ok) {
        error = "This level link cannot be opened: " + decoded.error + ".";
        return false;
    }
    if (!InstalledBuilder()) {
        error = "This game cannot build shared levels.";
        return false;
    }
    std::string why;
    if (!InstalledBuilder()(engine, decoded.source, "shared level", document, why)) {
        error = "This shared level cannot be played (" + why + ").";
        return false;
    }
    return MakeTemplate(engine, document, error) != nullptr;
}

GameObject* SharedLevel::MakeTemplate(Engine& engine, const nlohmann::json& document, std::string& error)
{
    std::string why;
    GameObject* root = engine.resources().AddTemplate(TEMPLATE_PATH, document, why);
    if (root == nullptr)
        error = "This shared level cannot be played (" + why + ").";
    return root;
}

} // namespace crease
