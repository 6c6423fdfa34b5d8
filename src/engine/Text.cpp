/*
 * Tells the field codec how a text object is read, places its anchor in the unit rectangle, and
 * reports the text and its visibility as JSON.
 */
#include "engine/Text.h"

#include <nlohmann/json.hpp>

namespace crease {

template <>
const std::vector<std::pair<TextAnchor, const char*>>& EnumNames<TextAnchor>()
{
    static const std::vector<std::pair<TextAnchor, const char*>> names = {
        {TextAnchor::UpperLeft, "UpperLeft"},   {TextAnchor::UpperCenter, "UpperCenter"},
        {TextAnchor::UpperRight, "UpperRight"}, {TextAnchor::MiddleLeft, "MiddleLeft"},
        {TextAnchor::MiddleCenter, "MiddleCenter"}, {TextAnchor::MiddleRight, "MiddleRight"},
        {TextAnchor::LowerLeft, "LowerLeft"},   {TextAnchor::LowerCenter, "LowerCenter"},
        {TextAnchor::LowerRight, "LowerRight"}};
    return names;
}

void Text::DescribeFields(FieldList& f)
{
    Graphic::DescribeFields(f);
    f.Add("text", &Text::text).Optional();
    f.Add("fontSize", &Text::fontSize).Optional();
    f.Add("alignment", &Text::alignment).Optional();
}

glm::vec2 Text::AlignmentPoint(TextAnchor anchor)
{
    // Counts on the enumerators running row by row from the upper left, three to a row:
    // MiddleRight is 5, so x = 2 * 0.5 = 1 and y = 1 - 1 * 0.5 = 0.5.
    const int i = static_cast<int>(anchor);
    return {static_cast<float>(i % 3) * 0.5f, 1.0f - static_cast<float>(i / 3) * 0.5f};
}

void Text::ReportState(nlohmann::json& out) const
{
    out["text"] = text;
    out["visible"] = IsShown() && DrawnColor().a > 0.0f;
}

} // namespace crease
