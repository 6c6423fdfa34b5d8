/*
 * Formats a pointer event as text; snprintf cuts anything longer than 95 characters.
 */
#include "engine/UIEvents.h"

#include <cstdio>

namespace crease {

std::string PointerEventData::ToString() const
{
    char text[96];
    std::snprintf(text, sizeof text, "PointerEventData(pointer %d at %.1f, %.1f)", pointerId, position.x, position.y);
    return text;
}

} // namespace crease
