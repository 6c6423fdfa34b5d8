#pragma once

#include "engine/Component.h"
#include "engine/FieldList.h"
#include "engine/Handle.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstddef>
#include <memory>
#include <string>

namespace crease {

class AlbumPanel;
class GameObject;
class Image;
class Text;
class Texture2D;

// One level of the album's "made here" page: its picture and name; a tap plays it. Its remove
// control asks once ("REMOVE?") before the level goes, since nothing brings it back.
class MadeHereItem : public Component {
public:
    Handle<Image> card;
    Handle<Image> picture;
    Handle<Text> nameText;
    Handle<Image> removeIcon;
    glm::vec4 cardColor{1.0f, 1.0f, 1.0f, 1.0f};
    glm::vec4 armedColor{0.96f, 0.8f, 0.74f, 1.0f};
    glm::vec2 pictureBox{150.0f, 120.0f};

    // Set by Init.
    std::size_t index = 0;
    std::string name;
    bool armed = false;
    Handle<AlbumPanel> owner;

    static void DescribeFields(FieldList& f);
    // Makes the type known to scene files as "MadeHereItem", with its operations
    // "OnClickMadeHereItem" and "OnClickRemove".
    static void Register();

    void Init(AlbumPanel& panel, std::size_t at, const std::string& levelName, std::shared_ptr<Texture2D> shown);
    void OnClickMadeHereItem();
    void OnClickRemove();

private:
    void Arm(bool on);
};

} // namespace crease
