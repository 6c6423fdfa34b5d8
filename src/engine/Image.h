#pragma once

#include "engine/Graphic.h"
#include "engine/RectTransform.h"
#include "engine/Sprite.h"
#include "engine/UIEnumCodec.h"

#include <glm/vec4.hpp>

namespace crease {

// Where a filled image starts filling from.
enum class FillOrigin { Left, Right, Bottom, Top };
template <>
const std::vector<std::pair<FillOrigin, const char*>>& EnumNames<FillOrigin>();
template <>
struct FieldCodec<FillOrigin> : NamedEnumCodec<FillOrigin> {};

// A sprite (or a plain colour when it has none) stretched over the object's rectangle. A filled
// image draws only the share `fillAmount` of its rectangle, from `fillOrigin`: a bar's fill.
// With grayscale the sprite is drawn in grey (luminance), then tinted.
class Image : public Graphic, public StateReporter {
public:
    Sprite sprite;
    bool filled = false;
    float fillAmount = 1.0f;
    FillOrigin fillOrigin = FillOrigin::Left;
    bool grayscale = false;

    static void DescribeFields(FieldList& f);

    // The rectangle takes the sprite's size in pixels (one pixel per reference unit), keeping its
    // pivot and the anchors' min corner; nothing happens without a sprite or a RectTransform.
    void SetNativeSize();

    // The part of `rect` that is drawn, and the texture coordinates that go with it
    // (min x, min y, max x, max y).
    UIRect DrawnPart(const UIRect& rect) const;
    glm::vec4 DrawnUV() const;

    void ReportState(nlohmann::json& out) const override;
};

} // namespace crease
