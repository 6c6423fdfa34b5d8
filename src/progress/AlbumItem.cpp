/*
 * Fills one album card with what its panel worked out, and hands a tap back to that panel. The
 * described fields are all optional, so each reference is tested before use. A card that Init has
 * not filled keeps folded false and so ignores taps.
 */
#include "progress/AlbumItem.h"

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "engine/TypeRegistry.h"
#include "engine/UIAction.h"
#include "progress/AlbumPanel.h"

#include <algorithm>
#include <string>

namespace crease {

void AlbumItem::DescribeFields(FieldList& f)
{
    f.Add("card", &AlbumItem::card).Optional();
    f.Add("picture", &AlbumItem::picture).Optional();
    f.Add("number", &AlbumItem::number).Optional();
    f.Add("currentMark", &AlbumItem::currentMark).Optional();
    f.Add("foldedCard", &AlbumItem::foldedCard).Optional();
    f.Add("unfoldedCard", &AlbumItem::unfoldedCard).Optional();
    f.Add("pictureBox", &AlbumItem::pictureBox).Optional();
}

void AlbumItem::Register()
{
    TypeRegistry::RegisterComponent<AlbumItem>("AlbumItem");
    UIOperations::Register<AlbumItem>("OnClickAlbumItem", &AlbumItem::OnClickAlbumItem);
}

void AlbumItem::Init(AlbumPanel& panel, int index, bool isFolded, bool isCurrent, std::shared_ptr<Texture2D> shown)
{
    owner = &panel;
    levelIndex = index;
    folded = isFolded;
    if (card)
        card->color = folded ? foldedCard : unfoldedCard;
    if (picture) {
        picture->sprite = Sprite{std::move(shown)};
        const glm::vec2 size = picture->sprite.size();
        RectTransform* rect = picture->gameObject()->GetComponent<RectTransform>();
        // The smaller ratio keeps the whole picture inside the box: 300 by 200 in a 150 by 150 box
        // gives min(0.5, 0.75) = 0.5, so 150 by 100. A picture without a size would divide by
        // zero, so the rectangle then stays as it was.
        if (rect && size.x > 0.0f && size.y > 0.0f)
            rect->sizeDelta = size * std::min(pictureBox.x / size.x, pictureBox.y / size.y);
    }
    if (number)
        number->text = std::to_string(index + 1);
    if (currentMark)
        currentMark->SetActive(isCurrent);
    // Only a folded page can be replayed; the others do not take the tap.
    if (Button* button = gameObject()->GetComponent<Button>())
        button->interactable = folded;
}

void AlbumItem::OnClickAlbumItem()
{
    // The folded test also covers a card without a Button, where no interactable flag holds the
    // tap back.
    if (AlbumPanel* panel = owner.Get(); panel && folded)
        panel->Replay(levelIndex);
}

} // namespace crease
