/*
 * Works out which part of a rectangle, and which part of the sprite's texture, an image covers,
 * and lists its fields and reported state. The rectangle and the texture coordinates are cut by
 * the same share from the same side, so a partly filled image is cropped rather than squeezed.
 */
#include "engine/Image.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/UIEnumCodec.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace crease {

template <>
const std::vector<std::pair<FillOrigin, const char*>>& EnumNames<FillOrigin>()
{
    static const std::vector<std::pair<FillOrigin, const char*>> names = {
        {FillOrigin::Left, "Left"}, {FillOrigin::Right, "Right"}, {FillOrigin::Bottom, "Bottom"}, {FillOrigin::Top, "Top"}};
    return names;
}

void Image::DescribeFields(FieldList& f)
{
    Graphic::DescribeFields(f);
    f.Add("sprite", &Image::sprite).Optional();
    f.Add("filled", &Image::filled).Optional();
    f.Add("fillAmount", &Image::fillAmount).Optional();
    f.Add("fillOrigin", &Image::fillOrigin).Optional();
    f.Add("grayscale", &Image::grayscale).Optional();
}

void Image::SetNativeSize()
{
    if (!sprite) return;
    RectTransform* rect = gameObject()->GetComponent<RectTransform>();
    if (rect == nullptr) return;
    // With both anchors at one point the parent's size no longer plays a part, and sizeDelta alone
    // gives the size.
    rect->anchorMax = rect->anchorMin;
    rect->sizeDelta = sprite.size();
}

namespace {
float Amount(const Image& image)
{
    // An unfilled image counts as full, which makes fillOrigin irrelevant. Amounts outside 0 to 1
    // are clamped, so 1.4 draws like 1.
    return image.filled ? std::clamp(image.fillAmount, 0.0f, 1.0f) : 1.0f;
}
} // namespace

UIRect Image::DrawnPart(const UIRect& rect) const
{
    const float a = Amount(*this);
    UIRect part = rect;
    const glm::vec2 size = rect.size();
    // The edge at the origin stays and the opposite one moves. For x from 100 to 300 and a share
    // of 0.25, Left ends at 150 and Right starts at 250.
    switch (fillOrigin) {
    case FillOrigin::Left: part.max.x = rect.min.x + size.x * a; break;
    case FillOrigin::Right: part.min.x = rect.max.x - size.x * a; break;
    case FillOrigin::Bottom: part.max.y = rect.min.y + size.y * a; break;
    case FillOrigin::Top: part.min.y = rect.max.y - size.y * a; break;
    }
    return part;
}

glm::vec4 Image::DrawnUV() const
{
    const glm::vec4 uv = sprite.uvRect();
    const float a = Amount(*this);
    glm::vec4 part = uv;
    // These cases must mirror those of DrawnPart. With x and y as the minimum and z and w as the
    // maximum, u from 0.5 to 1 at a share of 0.5 gives z = 0.75 for Left and x = 0.75 for Right.
    switch (fillOrigin) {
    case FillOrigin::Left: part.z = uv.x + (uv.z - uv.x) * a; break;
    case FillOrigin::Right: part.x = uv.z - (uv.z - uv.x) * a; break;
    case FillOrigin::Bottom: part.w = uv.y + (uv.w - uv.y) * a; break;
    case FillOrigin::Top: part.y = uv.w - (uv.w - uv.y) * a; break;
    }
    return part;
}

void Image::ReportState(nlohmann::json& out) const
{
    std::string path;
    if (sprite.texture && engine() != nullptr) path = engine()->resources().PathOf(sprite.texture.get());
    out["sprite"] = sprite ? json(path) : json(nullptr);
    if (grayscale) out["grayscale"] = true;
    // The stored value is reported, not the clamped one that is drawn.
    if (filled) out["fillAmount"] = fillAmount;
    out["shown"] = IsShown();
}

} // namespace crease
