#pragma once

#include "engine/Component.h"
#include "engine/FieldList.h"
#include "engine/Handle.h"

#include <glm/vec4.hpp>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace crease {

class AlbumItem;
class Engine;
class GameObject;
class Image;
class MadeHereItem;
class Text;
class Texture2D;
class Transform;

// The album: every level's finished picture, one page each, in colour for the levels folded and
// as a white silhouette for those not yet reached, with how many are folded. It reads the
// progress store only: a level is folded once the level counter has passed it. A tap on a folded
// page replays that level (LevelReplay); when the replay is over the album opens again. A second
// page lists the levels made or saved on this device; they play as shared levels do.
class AlbumPanel : public Component {
public:
    static constexpr float SHOW_SECONDS = 0.3f;
    static constexpr float HIDE_SECONDS = 0.1f;

    // Any component that implements LevelReplay.
    Handle<Component> levelController;
    // Scaled from 0 to 1 on opening and back on closing.
    Handle<Transform> content;
    Handle<AlbumItem> itemTemplate;
    Handle<Transform> itemContainer;
    Handle<Text> countText;
    // The finished pictures, small, by level number: "{0}" is the level's number.
    std::string picturePath = "Album/Level{0}";
    std::vector<Handle<AlbumItem>> items;
    // True while the closing animation runs: a replay, a level of MADE HERE or a second close is
    // refused.
    bool isPlaying = false;

    // The second page: the levels made or saved on this device (MadeHereLevels), with its own
    // page of cards, a line for when there are none, and the two tabs that switch pages.
    Handle<GameObject> thirtyPage;
    Handle<GameObject> madeHerePage;
    Handle<MadeHereItem> madeHereTemplate;
    Handle<Transform> madeHereContainer;
    Handle<GameObject> madeHereEmpty;
    Handle<Image> thirtyTab;
    Handle<Image> madeHereTab;
    glm::vec4 tabOn{0.93f, 0.62f, 0.45f, 1.0f};
    glm::vec4 tabOff{0.8f, 0.74f, 0.67f, 1.0f};
    std::vector<Handle<MadeHereItem>> madeHereItems;
    bool showingMadeHere = false;

    static void DescribeFields(FieldList& f);
    // Makes the type known to scene files as "AlbumPanel", with its operations "Show" and "Hide".
    static void Register();

    void Show();
    void Hide();
    // The page of the thirty, or the "made here" page.
    void ShowThirty();
    void ShowMadeHere();
    // Closes the album and plays the saved level at `index`; the album comes back on its
    // "made here" page when it is over.
    void PlayMadeHere(std::size_t index);
    void RemoveMadeHere(std::size_t index);
    // Fills the pages from the store.
    void SetupContent();
    // Closes the album and replays the folded level `levelIndex` (zero-based).
    void Replay(int levelIndex);

    // The number of levels in the rotation and how many of them the counter has passed.
    static int LevelCount();
    static int FoldedCount(int currentLevel, int levelCount);
    // "12 OF 30 FOLDED".
    static std::string CountText(int folded, int levelCount);
    // The picture's shape in white, its transparency kept.
    static std::shared_ptr<Texture2D> Silhouette(const Texture2D& picture);
    // "3 OF 24 KEPT".
    static std::string MadeHereCountText(std::size_t kept);

    // What a saved level's card shows: the layer that can read a level source installs it; with
    // none (or null from it) the card shows the name alone.
    using PreviewMaker = std::function<std::shared_ptr<Texture2D>(Engine& engine, const std::string& code)>;
    static void SetPreviewMaker(PreviewMaker maker);

private:
    std::shared_ptr<Texture2D> Picture(int levelIndex, bool folded);
    void SetupMadeHere();
    void ShowPage(bool madeHere);
    void Notice(const std::string& text);
    std::map<std::string, std::shared_ptr<Texture2D>> previews;
    std::vector<std::shared_ptr<Texture2D>> pictures;
    std::vector<std::shared_ptr<Texture2D>> silhouettes;
};

} // namespace crease
