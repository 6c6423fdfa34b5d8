/*
 * Shows one kept level on a card and turns taps into play or remove calls on the panel. The first
 * tap on remove only arms the card; a second one removes the level, while a tap on the card
 * disarms it. The flag, the colour and the text change together in Arm.
 */
#include "progress/MadeHereItem.h"

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "engine/TypeRegistry.h"
#include "engine/UIAction.h"
#include "progress/AlbumPanel.h"

#include <algorithm>

namespace crease {

void MadeHereItem::DescribeFields(FieldList& f)
{
    f.Add("card", &MadeHereItem::card).Optional();
    f.Add("picture", &MadeHereItem::picture).Optional();
    f.Add("nameText", &MadeHereItem::nameText).Optional();
    f.Add("removeIcon", &MadeHereItem::removeIcon).Optional();
    f.Add("cardColor", &MadeHereItem::cardColor).Optional();
    f.Add("armedColor", &MadeHereItem::armedColor).Optional();
    f.Add("pictureBox", &MadeHereItem::pictureBox).Optional();
}

void MadeHereItem::Register()
{
    TypeRegistry::RegisterComponent<MadeHereItem>("MadeHereItem");
    UIOperations::Register<MadeHereItem>("OnClickMadeHereItem", &MadeHereItem::OnClickMadeHereItem);
    UIOperations::Register<MadeHereItem>("OnClickRemove", &MadeHereItem::OnClickRemove);
}

void MadeHereItem::Init(AlbumPanel& panel, std::size_t at, const std::string& levelName, std::shared_ptr<Texture2D> shown)
{
    owner = &panel;
    index = at;
    name = levelName;
    if (picture) {
        // Has to come before the next line, which moves the pointer out and leaves shown empty.
        picture->gameObject()->SetActive(shown != nullptr);
        picture->sprite = Sprite{std::move(shown)};
        const glm::vec2 size = picture->sprite.size();
        RectTransform* rect = picture->gameObject()->GetComponent<RectTransform>();
        // A 300 by 300 picture in a 150 by 120 box gets min(0.5, 0.4) = 0.4 and becomes 120 by
        // 120.
        if (rect && size.x > 0.0f && size.y > 0.0f)
            rect->sizeDelta = size * std::min(pictureBox.x / size.x, pictureBox.y / size.y);
    }
    // Cards are reused when the list changes, so a pending remove must not pass to another level.
    // This call also writes the name.
    Arm(false);
}

void MadeHereItem::Arm(bool on)
{
    armed = on;
    if (card)
        card->color = armed ? armedColor : cardColor;
    if (nameText)
        nameText->text = armed ? std::string("REMOVE?") : name;
}

void MadeHereItem::OnClickMadeHereItem()
{
    // A tap on the card takes back a remove that was asked for.
    if (armed) {
        Arm(false);
        return;
    }
    if (AlbumPanel* panel = owner.Get())
        panel->PlayMadeHere(index);
}

void MadeHereItem::OnClickRemove()
{
    if (!armed) {
        Arm(true);
        return;
    }
    // After a removal the panel refills its cards, and Init disarms each one it shows.
    if (AlbumPanel* panel = owner.Get())
        panel->RemoveMadeHere(index);
}

} // namespace crease
