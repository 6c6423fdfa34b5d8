/*
 * Fills and animates an album of two pages. Show and the two tabs go through ShowPage, which
 * stores the chosen page in showingMadeHere and calls SetupContent to fill that page from the
 * stored progress or the kept levels. Cards are copied from a template when one is lacking and
 * reused after that, while pictures, silhouettes and previews stay cached in the panel. Replay and
 * PlayMadeHere start the level first and hide the album only if the level was accepted; the
 * callback they pass on shows it again.
 */
#include "progress/AlbumPanel.h"

#include "core/Format.h"
#include "engine/FrameSystems.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Instantiate.h"
#include "engine/Resources.h"
#include "engine/Text.h"
#include "engine/Texture2D.h"
#include "engine/Transform.h"
#include "engine/TypeRegistry.h"
#include "engine/UIAction.h"
#include "infra/DataManager.h"
#include "progress/AlbumItem.h"
#include "progress/LevelReplay.h"
#include "progress/MadeHereItem.h"
#include "progress/MadeHereLevels.h"
#include "progress/PlayerPrefsManager.h"
#include "progress/PopupQuickNotification.h"

#include <algorithm>

namespace crease {

void AlbumPanel::DescribeFields(FieldList& f)
{
    f.Add("levelController", &AlbumPanel::levelController).Optional();
    f.Add("content", &AlbumPanel::content).Optional();
    f.Add("itemTemplate", &AlbumPanel::itemTemplate).Optional();
    f.Add("itemContainer", &AlbumPanel::itemContainer).Optional();
    f.Add("countText", &AlbumPanel::countText).Optional();
    f.Add("picturePath", &AlbumPanel::picturePath).Optional();
    f.Add("thirtyPage", &AlbumPanel::thirtyPage).Optional();
    f.Add("madeHerePage", &AlbumPanel::madeHerePage).Optional();
    f.Add("madeHereTemplate", &AlbumPanel::madeHereTemplate).Optional();
    f.Add("madeHereContainer", &AlbumPanel::madeHereContainer).Optional();
    f.Add("madeHereEmpty", &AlbumPanel::madeHereEmpty).Optional();
    f.Add("thirtyTab", &AlbumPanel::thirtyTab).Optional();
    f.Add("madeHereTab", &AlbumPanel::madeHereTab).Optional();
    f.Add("tabOn", &AlbumPanel::tabOn).Optional();
    f.Add("tabOff", &AlbumPanel::tabOff).Optional();
}

void AlbumPanel::Register()
{
    TypeRegistry::RegisterComponent<AlbumPanel>("AlbumPanel");
    UIOperations::Register<AlbumPanel>("Show", &AlbumPanel::Show);
    UIOperations::Register<AlbumPanel>("Hide", &AlbumPanel::Hide);
    UIOperations::Register<AlbumPanel>("ShowThirty", &AlbumPanel::ShowThirty);
    UIOperations::Register<AlbumPanel>("ShowMadeHere", &AlbumPanel::ShowMadeHere);
}

int AlbumPanel::LevelCount()
{
    const DataManager* data = DataManager::Instance();
    return data ? std::max(0, data->publicLevel) : 0;
}

// The counter may run past the last level: 34 with 30 levels gives 30. The clamp needs a
// levelCount of at least 0, which LevelCount ensures.
int AlbumPanel::FoldedCount(int currentLevel, int levelCount) { return std::clamp(currentLevel, 0, levelCount); }

std::string AlbumPanel::CountText(int folded, int levelCount) { return Format("{0} OF {1} FOLDED", folded, levelCount); }

std::shared_ptr<Texture2D> AlbumPanel::Silhouette(const Texture2D& picture)
{
    auto shape = std::make_shared<Texture2D>(picture.width(), picture.height());
    std::vector<std::uint8_t> pixels = picture.GetPixels32();
    // Each pixel is four bytes; the first three become 255 and the fourth, the alpha, is left
    // alone, so the outline survives.
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4)
        pixels[i] = pixels[i + 1] = pixels[i + 2] = 255;
    shape->SetPixels32(std::move(pixels));
    shape->name = picture.name + " (silhouette)";
    shape->Apply();
    return shape;
}

// Both caches grow together, so one index fits both. A picture that fails to load gives null,
// folded or not, and is tried again on the next call. The index must not be negative, as the cast
// would turn it into a huge size.
std::shared_ptr<Texture2D> AlbumPanel::Picture(int levelIndex, bool folded)
{
    const auto index = static_cast<std::size_t>(levelIndex);
    if (pictures.size() <= index) {
        pictures.resize(index + 1);
        silhouettes.resize(index + 1);
    }
    if (!pictures[index])
        pictures[index] = engine()->resources().Load<Texture2D>(Format(picturePath, levelIndex + 1));
    if (!pictures[index] || folded)
        return pictures[index];
    if (!silhouettes[index])
        silhouettes[index] = Silhouette(*pictures[index]);
    return silhouettes[index];
}

namespace {
// One more page copied from the template, named by its place ("Album Page 3") so a script can
// press it; false without a template.
template <typename Item>
bool AddPage(std::vector<Handle<Item>>& pages, const Handle<Item>& original, const Handle<Transform>& container)
{
    if (!original)
        return false;
    // The page joins the list before it is named, so the number comes from the new size and the
    // first copy ends in 1.
    pages.emplace_back(Instantiate(original.Get(), container.Get(), false));
    if (Item* made = pages.back().Get())
        made->gameObject()->name = original->gameObject()->name + " " + std::to_string(pages.size());
    return true;
}

// A static inside a function is built on first use, so a maker can be installed at any point of
// the program's start. All panels share it, and it tests false until one is set.
AlbumPanel::PreviewMaker& InstalledPreviewMaker()
{
    static AlbumPanel::PreviewMaker maker;
    return maker;
}
} // namespace

void AlbumPanel::SetPreviewMaker(PreviewMaker maker) { InstalledPreviewMaker() = std::move(maker); }

std::string AlbumPanel::MadeHereCountText(std::size_t kept)
{
    return Format("{0} OF {1} KEPT", static_cast<int>(kept), static_cast<int>(MadeHereLevels::MAX_LEVELS));
}

void AlbumPanel::SetupContent()
{
    if (showingMadeHere) {
        SetupMadeHere();
        return;
    }
    const int count = LevelCount();
    const int current = PlayerPrefsManager::currentLevel();
    const int folded = FoldedCount(current, count);
    if (countText)
        countText->text = CountText(folded, count);
    // With the counter at 12 of 30, cards 0 to 11 are folded and card 12 carries the current mark;
    // from 30 on no card carries it. Without a template the filling ends at the first card that is
    // lacking.
    for (int i = 0; i < count; ++i) {
        const auto index = static_cast<std::size_t>(i);
        if (index >= items.size() && !AddPage(items, itemTemplate, itemContainer))
            return;
        AlbumItem* item = items[index].Get();
        // A page that is gone keeps its slot, so that places in the list still match level
        // numbers.
        if (!item)
            continue;
        item->Init(*this, i, i < folded, i == current, Picture(i, i < folded));
        item->gameObject()->SetActive(true);
    }
}

void AlbumPanel::SetupMadeHere()
{
    const std::vector<MadeHereLevel> levels = MadeHereLevels::List();
    if (countText)
        countText->text = MadeHereCountText(levels.size());
    if (madeHereEmpty)
        madeHereEmpty->SetActive(levels.empty());
    // Runs over the longer of the two lists so that spare cards are hidden: with 2 levels and 5
    // cards, cards 2 to 4 are switched off.
    for (std::size_t i = 0; i < std::max(levels.size(), madeHereItems.size()); ++i) {
        if (i >= madeHereItems.size() && !AddPage(madeHereItems, madeHereTemplate, madeHereContainer))
            return;
        MadeHereItem* item = madeHereItems[i].Get();
        if (!item)
            continue;
        if (i >= levels.size()) {
            item->gameObject()->SetActive(false);
            continue;
        }
        // Made once a level, none included: making one may fold the whole level.
        auto preview = previews.find(levels[i].code);
        // Previews are found by code and not by place, so they still match when a removal moves
        // later levels up.
        if (preview == previews.end())
            preview = previews
                          .emplace(levels[i].code, InstalledPreviewMaker()
                                                       ? InstalledPreviewMaker()(*engine(), levels[i].code)
                                                       : nullptr)
                          .first;
        item->Init(*this, i, levels[i].name, preview->second);
        item->gameObject()->SetActive(true);
    }
}

void AlbumPanel::ShowPage(bool madeHere)
{
    // Must be set before SetupContent, which reads it to choose the page to fill.
    showingMadeHere = madeHere;
    if (thirtyPage)
        thirtyPage->SetActive(!madeHere);
    if (madeHerePage)
        madeHerePage->SetActive(madeHere);
    if (thirtyTab)
        thirtyTab->color = madeHere ? tabOff : tabOn;
    if (madeHereTab)
        madeHereTab->color = madeHere ? tabOn : tabOff;
    SetupContent();
}

void AlbumPanel::ShowThirty() { ShowPage(false); }

void AlbumPanel::ShowMadeHere() { ShowPage(true); }

void AlbumPanel::PlayMadeHere(std::size_t index)
{
    // LevelReplay is not a Component, so this casts across to the controller's other base; it
    // gives null when the handle is empty or the component lacks that interface.
    auto* replay = dynamic_cast<LevelReplay*>(levelController.Get());
    // The list is read again, so the index is checked against what is stored now and not against
    // what the cards showed.
    const std::vector<MadeHereLevel> levels = MadeHereLevels::List();
    if (replay == nullptr || isPlaying || index >= levels.size())
        return;
    // The callback runs later, when the panel may be gone, so it holds a handle and tests it
    // instead of keeping a bare pointer.
    const Handle<AlbumPanel> self(this);
    std::string notice;
    if (!replay->PlayLevelCode(levels[index].code, levels[index].name, [self] {
            if (AlbumPanel* panel = self.Get())
                panel->Show();
        }, notice)) {
        if (!notice.empty())
            Notice(notice);
        return;
    }
    Hide();
}

void AlbumPanel::RemoveMadeHere(std::size_t index)
{
    // The later levels have moved up by one, so the cards need their new indices and the last one
    // has to be hidden.
    if (MadeHereLevels::Remove(index))
        SetupContent();
}

void AlbumPanel::Notice(const std::string& text)
{
    // The popup hangs on the panel's parent; without a parent the text is not shown.
    if (Transform* parent = transform()->parent())
        PopupQuickNotification::Make(*this, parent, text);
}

void AlbumPanel::Show()
{
    // Opens on the page shown last, which brings a finished made-here level back to its own page.
    ShowPage(showingMadeHere);
    isPlaying = false;
    gameObject()->SetActive(true);
    if (content) {
        content->SetLocalScale(glm::vec3(0.5f));
        FrameSystems::Of(*engine()).tweens.Scale(content, glm::vec3(1.0f), SHOW_SECONDS).SetEase(Ease::OutBack);
    }
}

void AlbumPanel::Hide()
{
    if (isPlaying || !gameObject()->activeSelf())
        return;
    // Set before the closing starts, because without content closed() runs at once and clears it;
    // set afterwards, it would stay true and block every later replay and close.
    isPlaying = true;
    const Handle<AlbumPanel> self(this);
    auto closed = [self] {
        if (AlbumPanel* panel = self.Get()) {
            panel->gameObject()->SetActive(false);
            panel->isPlaying = false;
        }
    };
    if (content)
        FrameSystems::Of(*engine()).tweens.Scale(content, glm::vec3(0.0f), HIDE_SECONDS).SetEase(Ease::Linear).OnComplete(closed);
    else
        closed();
}

// Whether the level is folded is not tested here; AlbumItem lets only folded ones through. A
// refusal by the controller leaves the album open.
void AlbumPanel::Replay(int levelIndex)
{
    auto* replay = dynamic_cast<LevelReplay*>(levelController.Get());
    if (replay == nullptr || isPlaying)
        return;
    const Handle<AlbumPanel> self(this);
    if (!replay->ReplayLevel(levelIndex, [self] {
            if (AlbumPanel* panel = self.Get())
                panel->Show();
        }))
        return;
    Hide();
}

} // namespace crease
