#pragma once

#include "engine/FieldList.h"
#include "engine/Handle.h"
#include "infra/BackgroundFit.h"
#include "infra/SingletonAsset.h"
#include "infra/SoundType.h"

#include <map>
#include <string>
#include <vector>

namespace crease {

class Camera;
class GameObject;

// One authored theme: a background reached at a win count.
struct ThemeStruct {
    int unlockCondtion = 0;
    bool isNeedWatchVideo = true;
    // Resources paths of the pictures.
    std::string icon;
    std::string iconLarge;
    std::string sprite;
    std::string themeName;
    // How the background covers a screen of another shape: a pattern tiles, a scene is enlarged.
    BackgroundFitMode backgroundFit = BackgroundFitMode::Cover;

    static void DescribeFields(FieldList& f);
};

// The game's configuration asset ("DataManager" in the resources folder, docs/formats.md).
// Fields that name pictures, sounds, materials and templates hold their resources paths.
class DataManager : public SingletonAsset<DataManager> {
public:
    // Level templates in rotation: the level counter wraps at this value.
    int publicLevel = 0;
    std::string lineRenderTemplate;
    std::map<SoundType, std::string> soundDict;
    std::vector<ThemeStruct> themes;
    std::string textureWhite;
    std::string textureBlack;
    std::string textureWithOutline;
    int rateUsShowValue = 9;
    std::string unknowIcon;
    std::string quickNotification;

    // The main camera, cached until it is destroyed.
    Camera* camera();
    // A new copy in the scene of level template number index + 1 ("Levels/Level{0}"), or null
    // with the loader's error line when there is none.
    GameObject* GetLevelAt(int index);
    // Reads level `index`'s template (and its pictures) ahead of its turn, its file and its
    // objects in two frames, so the frame that changes levels only copies it.
    void PrepareLevelAt(int index);
    // Begins drawing level `index`'s picture ahead of its template (levels name
    // "Pictures/LevelN"), a band of rows a frame, so that no frame carries the whole drawing
    // and the template's reading finds it done. Quiet when there is no such picture: the
    // template then reads its own.
    void PreparePictureAt(int index);

    static void DescribeFields(FieldList& f);
    static void Register();

private:
    Handle<Camera> _mainCamera;
};

} // namespace crease
