#pragma once

#include "engine/Graphic.h"
#include "engine/UIEnumCodec.h"

#include <string>

namespace crease {

// Where a text sits in its rectangle.
enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
template <>
const std::vector<std::pair<TextAnchor, const char*>>& EnumNames<TextAnchor>();
template <>
struct FieldCodec<TextAnchor> : NamedEnumCodec<TextAnchor> {};

// A line (or lines, split at '\n') of text drawn in the object's rectangle with the game's
// rounded typeface. Texts catch no pointers unless asked to (raycastTarget), so a label over
// the play area does not swallow taps.
class Text : public Graphic, public StateReporter {
public:
    Text() { raycastTarget = false; }

    std::string text;
    // In reference units: the height of a line.
    int fontSize = 40;
    TextAnchor alignment = TextAnchor::MiddleCenter;

    static void DescribeFields(FieldList& f);

    // The alignment as fractions of the rectangle: (0, 1) upper left, (0.5, 0.5) centre.
    static glm::vec2 AlignmentPoint(TextAnchor anchor);

    void ReportState(nlohmann::json& out) const override;
};

} // namespace crease
