#pragma once

#include "engine/Component.h"
#include "engine/FieldList.h"
#include "engine/Handle.h"
#include "engine/Sprite.h"

#include <string>

namespace crease {

class GameObject;
class Image;
class Text;

// A button that asks for a rewarded video says what it does: with the video icon and
// `videoText` when a video will play, and with `plainSprite` and `plainText` when none will (a
// build without ads, or an action that needs no video).
class RewardedButton : public Component {
public:
    Handle<Image> image;
    // The sprites and labels of the two looks; an empty text leaves the label as it is.
    std::string videoSprite;
    std::string plainSprite;
    Handle<GameObject> videoIcon;
    Handle<Text> label;
    std::string videoText;
    std::string plainText;
    // False for an action that needs no video whatever the network.
    bool needsVideo = true;

    static void DescribeFields(FieldList& f);
    static void Register();

    bool ShowsVideo() const;
    void Refresh();

protected:
    void OnEnable() override { Refresh(); }
    void Update() override { Refresh(); }

private:
    std::string shownSprite;
};

} // namespace crease
