#pragma once

#include "engine/Component.h"
#include "engine/FieldList.h"
#include "engine/StateReporter.h"

#include <glm/vec4.hpp>

namespace crease {

// Something the user interface draws over its object's rectangle (an image or a text), tinted
// by `color`. With raycastTarget it catches pointers over its rectangle, even where transparent.
class Graphic : public Component {
public:
    glm::vec4 color{1.0f};
    bool raycastTarget = true;

    static void DescribeFields(FieldList& f);

    // The colour as drawn: `color` with its alpha multiplied by the fading groups above.
    glm::vec4 DrawnColor() const;
    // Drawn at all: enabled on an active object under a canvas, and not faded out by a group
    // (the colour's own alpha does not count, so an invisible hit area stays a target).
    bool IsShown() const;
};

} // namespace crease
