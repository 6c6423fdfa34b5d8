#pragma once

#include "engine/Component.h"
#include "engine/FieldList.h"
#include "engine/Handle.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <memory>

namespace crease {

class AlbumPanel;
class GameObject;
class Image;
class Text;
class Texture2D;

// One page of the album: a level's finished picture, in colour once the level is folded, as a
// white silhouette before; its number; a tap on a folded one replays it.
class AlbumItem : public Component {
public:
    Handle<Image> card;
    Handle<Image> picture;
    Handle<Text> number;
    // Marks the level the player is on.
    Handle<GameObject> currentMark;
    glm::vec4 foldedCard{1.0f, 1.0f, 1.0f, 1.0f};
    glm::vec4 unfoldedCard{0.84f, 0.78f, 0.7f, 1.0f};
    // The picture is fitted inside this box, its proportions kept.
    glm::vec2 pictureBox{150.0f, 150.0f};

    // Set by Init.
    int levelIndex = 0;
    bool folded = false;
    Handle<AlbumPanel> owner;

    static void DescribeFields(FieldList& f);
    // Makes the type known to scene files as "AlbumItem", with its operation "OnClickAlbumItem".
    static void Register();

    void Init(AlbumPanel& panel, int index, bool isFolded, bool isCurrent, std::shared_ptr<Texture2D> shown);
    void OnClickAlbumItem();
};

} // namespace crease
