#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <glm/vec4.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/Texture2D.h"

namespace crease {

// How a surface is drawn: a shader name and the named properties the shader reads. The paper
// shader reads "_UsingTexture" (1: draw "_MainTex", 0: draw "_Color"), "_MainTex" and "_Color".
// Renderers hold materials by shared pointer; Copy() gives an independent instance whose
// properties can change without touching the original (textures themselves stay shared).
class Material {
public:
    Material() = default;
    explicit Material(std::string shader) : shaderName(std::move(shader)) {}

    std::shared_ptr<Material> Copy() const { return std::make_shared<Material>(*this); }

    std::string name;
    std::string shaderName;

    void SetInt(const std::string& property, int value);
    void SetFloat(const std::string& property, float value);
    void SetColor(const std::string& property, const glm::vec4& value);
    void SetTexture(const std::string& property, std::shared_ptr<Texture2D> texture);

    // A property that was never set reads as 0, 0, white and no texture.
    int GetInt(const std::string& property) const;
    float GetFloat(const std::string& property) const;
    glm::vec4 GetColor(const std::string& property) const;
    std::shared_ptr<Texture2D> GetTexture(const std::string& property) const;
    bool HasProperty(const std::string& property) const;

    // The usual shorthands for "_Color" and "_MainTex".
    glm::vec4 color() const { return GetColor("_Color"); }
    void SetColor(const glm::vec4& value) { SetColor("_Color", value); }
    std::shared_ptr<Texture2D> mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(std::shared_ptr<Texture2D> texture) { SetTexture("_MainTex", std::move(texture)); }

    // Moves on every property change, so a renderer can tell when to rebind.
    std::uint64_t version() const { return changes; }

    const std::map<std::string, int>& ints() const { return intProperties; }
    const std::map<std::string, float>& floats() const { return floatProperties; }
    const std::map<std::string, glm::vec4>& colors() const { return colorProperties; }
    const std::map<std::string, std::shared_ptr<Texture2D>>& textures() const { return textureProperties; }

    // The asset form: {"shader": "...", "ints": {...}, "floats": {...}, "colors": {"_Color": [r, g, b, a]},
    // "textures": {"_MainTex": "Pictures/Cat"}}. Texture paths are resolved by the caller's loader.
    // Returns nothing, with one error naming the file and the field, on a malformed entry.
    using TextureLoader = std::function<std::shared_ptr<Texture2D>(const std::string& path)>;
    static std::shared_ptr<Material> FromJson(const nlohmann::json& json, const std::string& fileForErrors,
                                              const TextureLoader& loader = nullptr);

private:
    std::map<std::string, int> intProperties;
    std::map<std::string, float> floatProperties;
    std::map<std::string, glm::vec4> colorProperties;
    std::map<std::string, std::shared_ptr<Texture2D>> textureProperties;
    std::uint64_t changes = 0;
};

} // namespace crease
