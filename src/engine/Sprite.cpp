/*
 * Works out which part of a texture a sprite shows, in pixels and in texture coordinates, and
 * converts sprites to and from JSON. A rectangle without area stands for the whole texture
 * throughout, so the writer can shorten such a sprite to its texture alone and the reader gets an
 * equivalent sprite back.
 */
#include "engine/Sprite.h"

namespace crease {

glm::vec4 Sprite::pixelRect() const
{
    if (!texture) return glm::vec4(0.0f);
    if (rect.z <= 0.0f || rect.w <= 0.0f)
        return {0.0f, 0.0f, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    return rect;
}

// For a 200 x 100 texture and the rectangle (50, 25, 100, 50) this gives (0.25, 0.25, 0.75, 0.75).
// A missing or empty texture gets the full range, which avoids dividing by zero.
glm::vec4 Sprite::uvRect() const
{
    if (!texture || texture->empty()) return {0.0f, 0.0f, 1.0f, 1.0f};
    const glm::vec4 r = pixelRect();
    const float w = static_cast<float>(texture->width());
    const float h = static_cast<float>(texture->height());
    return {r.x / w, r.y / h, (r.x + r.z) / w, (r.y + r.w) / h};
}

bool FieldCodec<Sprite>::Read(const json& v, Sprite& out, ReadContext& ctx)
{
    // Filled in locally and copied out at the end, so a failed read leaves the caller's sprite as
    // it was.
    Sprite sprite;
    if (v.is_null()) {
        out = sprite;
        return true;
    }
    if (v.is_string()) {
        if (!FieldCodec<std::shared_ptr<Texture2D>>::Read(v, sprite.texture, ctx)) return false;
        out = sprite;
        return true;
    }
    if (!v.is_object() || !v.contains("texture"))
        return ctx.Fail("expected a picture's path, {\"texture\": path, \"rect\": [x, y, width, height]} or null");
    for (const auto& [key, value] : v.items())
        if (key != "texture" && key != "rect") return ctx.Fail("unknown key \"" + key + "\" (a sprite has texture and rect)");
    {
        ReadContext::Scope scope(ctx, ".texture");
        if (!FieldCodec<std::shared_ptr<Texture2D>>::Read(v["texture"], sprite.texture, ctx)) return false;
    }
    if (v.contains("rect")) {
        ReadContext::Scope scope(ctx, ".rect");
        if (!FieldCodec<glm::vec4>::Read(v["rect"], sprite.rect, ctx)) return false;
        if (sprite.rect.z < 0.0f || sprite.rect.w < 0.0f) return ctx.Fail("width and height cannot be negative");
        // An edge that coincides with the picture's border is accepted: x 50 plus width 150 fits a
        // width of 200.
        if (sprite.texture && (sprite.rect.x < 0.0f || sprite.rect.y < 0.0f ||
                               sprite.rect.x + sprite.rect.z > static_cast<float>(sprite.texture->width()) ||
                               sprite.rect.y + sprite.rect.w > static_cast<float>(sprite.texture->height())))
            return ctx.Fail("the rectangle reaches outside the " + std::to_string(sprite.texture->width()) + " x " +
                            std::to_string(sprite.texture->height()) + " picture");
    }
    out = sprite;
    return true;
}

json FieldCodec<Sprite>::Write(const Sprite& v, WriteContext& ctx)
{
    const json texture = FieldCodec<std::shared_ptr<Texture2D>>::Write(v.texture, ctx);
    if (!v.texture || v.rect.z <= 0.0f || v.rect.w <= 0.0f) return texture;
    return json{{"texture", texture}, {"rect", FieldCodec<glm::vec4>::Write(v.rect, ctx)}};
}

} // namespace crease
