/*
 * Keeps a button's icon, label and picture matched to whether pressing it will play a video.
 * Refresh runs on enable and on each update, asking ShowsVideo anew, so the look follows a change
 * in availability without an event.
 */
#include "progress/RewardedButton.h"

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "engine/TypeRegistry.h"
#include "progress/RewardedPrompt.h"
#include "progress/ThemeAssets.h"

namespace crease {

void RewardedButton::DescribeFields(FieldList& f)
{
    f.Add("image", &RewardedButton::image).Optional();
    f.Add("videoSprite", &RewardedButton::videoSprite).Optional();
    f.Add("plainSprite", &RewardedButton::plainSprite).Optional();
    f.Add("videoIcon", &RewardedButton::videoIcon).Optional();
    f.Add("label", &RewardedButton::label).Optional();
    f.Add("videoText", &RewardedButton::videoText).Optional();
    f.Add("plainText", &RewardedButton::plainText).Optional();
    f.Add("needsVideo", &RewardedButton::needsVideo).Optional();
}

void RewardedButton::Register() { TypeRegistry::RegisterComponent<RewardedButton>("RewardedButton"); }

// An action that needs no video settles the answer before RewardedPrompt is asked.
bool RewardedButton::ShowsVideo() const { return needsVideo && RewardedPrompt::VideoWillPlay(); }

// Runs every frame, so each part is compared first and written only when it differs.
void RewardedButton::Refresh()
{
    const bool video = ShowsVideo();
    if (videoIcon && videoIcon->activeSelf() != video)
        videoIcon->SetActive(video);
    if (Text* t = label.Get()) {
        const std::string& text = video ? videoText : plainText;
        if (!text.empty() && t->text != text)
            t->text = text;
    }
    const std::string& sprite = video ? videoSprite : plainSprite;
    // The last requested name is remembered, as the image is not asked what it shows. It is set
    // before the request, so one name is requested once, not on every frame. An empty name leaves
    // the current picture in place.
    if (image && !sprite.empty() && sprite != shownSprite) {
        shownSprite = sprite;
        ThemeAssets::ShowPicture(*this, image.Get(), sprite);
    }
}

} // namespace crease
