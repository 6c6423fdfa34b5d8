#pragma once

#include "engine/Text.h"

#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace crease {

class GameObject;

// The colours and parts of the panels built in code (the level editor, the house ads' cards),
// so that they look like the panels of the scenes and stay alike when one of them changes.
namespace panel {

inline const glm::vec4 INK{0.25f, 0.22f, 0.2f, 1.0f};
inline const glm::vec4 QUIET_INK{0.45f, 0.42f, 0.4f, 1.0f};
inline const glm::vec4 CARD{0.98f, 0.96f, 0.92f, 1.0f};
inline const glm::vec4 ACCENT{0.93f, 0.62f, 0.45f, 1.0f};

// A child of parent with a rect transform anchored at one point.
GameObject* Element(GameObject* parent, const std::string& name, glm::vec2 anchor, glm::vec2 pivot, glm::vec2 position,
                    glm::vec2 size);
// A child of parent covering it.
GameObject* Stretched(GameObject* parent, const std::string& name);
// A text on o.
Text* Label(GameObject* o, const std::string& text, int fontSize, glm::vec4 colour,
            TextAnchor alignment = TextAnchor::MiddleCenter);
// o->SetActive(active) for an object that may not have been built; null does nothing.
void SetActive(GameObject* o, bool active);

} // namespace panel

} // namespace crease
