#include "engine/Material.h"

#include <nlohmann/json.hpp>

#include "core/Log.h"

namespace crease {

void Material::SetInt(const std::string& property, int value)
{
    intProperties[property] = value;
    ++changes;
}

void Material::SetFloat(const std::string& property, float value)
{
    floatProperties[property] = value;
    ++changes;
}

void Material::SetColor(const std::string& property, const glm::vec4& value)
{
    colorProperties[property] = value;
    ++changes;
}

void Material::SetTexture(const std::string& property, std::shared_ptr<Texture2D> texture)
{
    textureProperties[property] = std::move(texture);
    ++changes;
}

int Material::GetInt(const std::string& property) const
{
    auto it = intProperties.find(property);
    return it == intProperties.end() ? 0 : it->second;
}

float Material::GetFloat(const std::string& property) const
{
    auto it = floatProperties.find(property);
    return it == floatProperties.end() ? 0.0f : it->second;
}

glm::vec4 Material::GetColor(const std::string& property) const
{
    auto it = colorProperties.find(property);
    return it == colorProperties.end() ? glm::vec4(1.0f) : it->second;
}

std::shared_ptr<Texture2D> Material::GetTexture(const std::string& property) const
{
    auto it = textureProperties.find(property);
    return it == textureProperties.end() ? nullptr : it->second;
}

bool Material::HasProperty(const std::string& property) const
{
    return intProperties.count(property) || floatProperties.count(property) || colorProperties.count(property) ||
           textureProperties.count(property);
}

std::shared_ptr<Material> Material::FromJson(const nlohmann::json& json, const std::string& file,
                                             const TextureLoader& loader)
{
    auto fail = [&](const std::string& field, const std::string& what) -> std::shared_ptr<Material> {
        Log::Error(file + ": " + field + ": " + what);
        return nullptr;
    };
    if (!json.is_object()) return fail("(top level)", "expected an object");
    auto material = std::make_shared<Material>();
    if (json.contains("shader")) {
        if (!json["shader"].is_string()) return fail("shader", "expected a text");
        material->shaderName = json["shader"].get<std::string>();
    }
    if (json.contains("name")) {
        if (!json["name"].is_string()) return fail("name", "expected a text");
        material->name = json["name"].get<std::string>();
    }
    auto section = [&](const char* key) -> const nlohmann::json* {
        if (!json.contains(key)) return nullptr;
        return &json[key];
    };
    if (const auto* ints = section("ints")) {
        if (!ints->is_object()) return fail("ints", "expected an object of whole numbers");
        for (const auto& [key, value] : ints->items()) {
            if (!value.is_number_integer()) return fail(std::string("ints.") + key, "expected a whole number");
            material->SetInt(key, value.get<int>());
        }
    }
    if (const auto* floats = section("floats")) {
        if (!floats->is_object()) return fail("floats", "expected an object of numbers");
        for (const auto& [key, value] : floats->items()) {
            if (!value.is_number()) return fail(std::string("floats.") + key, "expected a number");
            material->SetFloat(key, value.get<float>());
        }
    }
    if (const auto* colors = section("colors")) {
        if (!colors->is_object()) return fail("colors", "expected an object of [r, g, b, a] colours");
        for (const auto& [key, value] : colors->items()) {
            bool ok = value.is_array() && (value.size() == 3 || value.size() == 4);
            for (size_t i = 0; ok && i < value.size(); ++i) ok = value[i].is_number();
            if (!ok) return fail(std::string("colors.") + key, "expected [r, g, b] or [r, g, b, a] numbers");
            glm::vec4 c(1.0f);
            for (size_t i = 0; i < value.size(); ++i) c[static_cast<glm::length_t>(i)] = value[i].get<float>();
            material->SetColor(key, c);
        }
    }
    if (const auto* textures = section("textures")) {
        if (!textures->is_object()) return fail("textures", "expected an object of picture paths");
        for (const auto& [key, value] : textures->items()) {
            if (!value.is_string()) return fail(std::string("textures.") + key, "expected a picture path");
            std::shared_ptr<Texture2D> texture;
            if (loader != nullptr) {
                texture = loader(value.get<std::string>());
                if (!texture) return fail(std::string("textures.") + key, "no picture at \"" + value.get<std::string>() + "\"");
            }
            material->SetTexture(key, std::move(texture));
        }
    }
    return material;
}

} // namespace crease
