#pragma once

#include "engine/Component.h"
#include "engine/FieldList.h"
#include "engine/Handle.h"

#include <memory>
#include <string>
#include <vector>

namespace crease {

class AlbumItem;
class Text;
class Texture2D;
class Transform;

// The album: every level's finished picture, one page each, in colour for the levels folded and
// as a white silhouette for those not yet reached, with how many are folded. It reads the
// progress store only: a level is folded once the level counter has passed it. A tap on a folded
// page replays that level (LevelReplay); when the replay is over the album opens again.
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
    bool isPlaying = false;

    static void DescribeFields(FieldList& f);
    // Makes the type known to scene files as "AlbumPanel", with its operations "Show" and "Hide".
    static void Register();

    void Show();
    void Hide();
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

private:
    std::shared_ptr<Texture2D> Picture(int levelIndex, bool folded);
    std::vector<std::shared_ptr<Texture2D>> pictures;
    std::vector<std::shared_ptr<Texture2D>> silhouettes;
};

} // namespace crease
