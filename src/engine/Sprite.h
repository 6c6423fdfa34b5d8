#pragma once

#include "engine/FieldCodec.h"
#include "engine/Texture2D.h"

#include <memory>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace crease {

// A picture for the user interface: a texture and the pixel rectangle of it that the sprite
// shows (the whole texture when the rectangle is empty). A value type; copies share the texture.
struct Sprite {
    std::shared_ptr<Texture2D> texture;
    // x, y (from the texture's bottom-left pixel), width, height; zero size means the whole texture.
    glm::vec4 rect{0.0f};

    explicit operator bool() const { return texture != nullptr; }
    // The shown rectangle in pixels; a sprite without a texture is 0 × 0.
    glm::vec4 pixelRect() const;
    glm::vec2 size() const
    {
        const glm::vec4 r = pixelRect();
        return {r.z, r.w};
    }
    // The shown rectangle in texture coordinates (0..1): min x, min y, max x, max y.
    glm::vec4 uvRect() const;

    friend bool operator==(const Sprite& a, const Sprite& b) { return a.texture == b.texture && a.rect == b.rect; }
};

// In files a sprite is a resources path of a picture ("Icons/Theme1"), an object
// {"texture": path, "rect": [x, y, width, height]} for part of a picture, or null for none.
template <>
struct FieldCodec<Sprite> {
    static bool Read(const json& v, Sprite& out, ReadContext& ctx);
    static json Write(const Sprite& v, WriteContext& ctx);
    static void Remap(Sprite&, const RemapFn&) {}
};

} // namespace crease
