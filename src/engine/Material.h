#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <glm/vec4.hpp>

#include "engine/FieldList.h"
#include "engine/Texture2D.h"

namespace crease {

// Values under names, written in files as one JSON object {"name": value, ...}.
template <typename T>
struct NamedValues {
    std::map<std::string, T> values;
};

template <typename T>
struct FieldCodec<NamedValues<T>> {
    static bool Read(const json& v, NamedValues<T>& out, ReadContext& ctx)
    {
        if (!v.is_object()) return ctx.Fail("expected an object of named values");
        NamedValues<T> read;
        for (const auto& [name, item] : v.items()) {
            ReadContext::Scope scope(ctx, "." + name);
            T value{};
            if (!FieldCodec<T>::Read(item, value, ctx)) return false;
            read.values[name] = std::move(value);
        }
        out = std::move(read);
        return true;
    }
    static json Write(const NamedValues<T>& v, WriteContext& ctx)
    {
        json out = json::object();
        for (const auto& [name, value] : v.values) {
            WriteContext::PathScope scope(ctx, "." + name);
            out[name] = FieldCodec<T>::Write(value, ctx);
        }
        return out;
    }
    static void Remap(NamedValues<T>&, const RemapFn&) {}
};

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

    const std::map<std::string, int>& ints() const { return intProperties.values; }
    const std::map<std::string, float>& floats() const { return floatProperties.values; }
    const std::map<std::string, glm::vec4>& colors() const { return colorProperties.values; }
    const std::map<std::string, std::shared_ptr<Texture2D>>& textures() const { return textureProperties.values; }

    // The asset form, for files {"type": "Material", ...} or inline in a renderer's field:
    // {"shader": "Paper", "ints": {"_UsingTexture": 1}, "floats": {...},
    //  "colors": {"_Color": [r, g, b, a]}, "textures": {"_MainTex": "Pictures/Cat"}}.
    static void DescribeFields(FieldList& f);

private:
    NamedValues<int> intProperties;
    NamedValues<float> floatProperties;
    NamedValues<glm::vec4> colorProperties;
    NamedValues<std::shared_ptr<Texture2D>> textureProperties;
    std::uint64_t changes = 0;
};

} // namespace crease
