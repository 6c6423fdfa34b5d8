#include "progress/AlbumPanel.h"

#include "core/Format.h"
#include "engine/FrameSystems.h"
#include "engine/GameObject.h"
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
#include "progress/PlayerPrefsManager.h"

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
}

void AlbumPanel::Register()
{
    TypeRegistry::RegisterComponent<AlbumPanel>("AlbumPanel");
    UIOperations::Register<AlbumPanel>("Show", &AlbumPanel::Show);
    UIOperations::Register<AlbumPanel>("Hide", &AlbumPanel::Hide);
}

int AlbumPanel::LevelCount()
{
    const DataManager* data = DataManager::Instance();
    return data ? std::max(0, data->publicLevel) : 0;
}

int AlbumPanel::FoldedCount(int currentLevel, int levelCount) { return std::clamp(currentLevel, 0, levelCount); }

std::string AlbumPanel::CountText(int folded, int levelCount) { return Format("{0} OF {1} FOLDED", folded, levelCount); }

std::shared_ptr<Texture2D> AlbumPanel::Silhouette(const Texture2D& picture)
{
    auto shape = std::make_shared<Texture2D>(picture.width(), picture.height());
    std::vector<std::uint8_t> pixels = picture.GetPixels32();
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4)
        pixels[i] = pixels[i + 1] = pixels[i + 2] = 255;
    shape->SetPixels32(std::move(pixels));
    shape->name = picture.name + " (silhouette)";
    shape->Apply();
    return shape;
}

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

void AlbumPanel::SetupContent()
{
    const int count = LevelCount();
    const int current = PlayerPrefsManager::currentLevel();
    const int folded = FoldedCount(current, count);
    if (countText)
        countText->text = CountText(folded, count);
    for (int i = 0; i < count; ++i) {
        const auto index = static_cast<std::size_t>(i);
        if (index >= items.size()) {
            if (!itemTemplate)
                return;
            items.emplace_back(Instantiate(itemTemplate.Get(), itemContainer.Get(), false));
            // Named by level, so a script can press a page.
            if (AlbumItem* made = items.back().Get())
                made->gameObject()->name = itemTemplate->gameObject()->name + " " + std::to_string(i + 1);
        }
        AlbumItem* item = items[index].Get();
        if (!item)
            continue;
        item->Init(*this, i, i < folded, i == current, Picture(i, i < folded));
        item->gameObject()->SetActive(true);
    }
}

void AlbumPanel::Show()
{
    SetupContent();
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
