/*
 * Describes the configuration's fields for loading and turns level indexes into resources paths.
 * The Prepare methods start reading a level early, and GetLevelAt later loads the template and
 * puts a copy in the scene. All three take an index from zero while the paths count from one, so
 * index 0 means "Levels/Level1". Without a current engine they do nothing.
 */
#include "infra/DataManager.h"

#include "core/Format.h"
#include "engine/Camera.h"
#include "engine/Instantiate.h"
#include "engine/Texture2D.h"
#include "engine/TypeRegistry.h"

namespace crease {

void ThemeStruct::DescribeFields(FieldList& f)
{
    // The string is the key in the data, spelling included, so changing it means changing the data
    // too.
    f.Add("unlockCondtion", &ThemeStruct::unlockCondtion);
    f.Add("isNeedWatchVideo", &ThemeStruct::isNeedWatchVideo).Optional();
    f.Add("icon", &ThemeStruct::icon);
    f.Add("iconLarge", &ThemeStruct::iconLarge);
    f.Add("sprite", &ThemeStruct::sprite);
    f.Add("themeName", &ThemeStruct::themeName);
    f.Add("backgroundFit", &ThemeStruct::backgroundFit).Optional();
}

void DataManager::DescribeFields(FieldList& f)
{
    f.Add("publicLevel", &DataManager::publicLevel);
    f.Add("lineRenderTemplate", &DataManager::lineRenderTemplate);
    f.Add("soundDict", &DataManager::soundDict);
    f.Add("themes", &DataManager::themes);
    f.Add("textureWhite", &DataManager::textureWhite);
    f.Add("textureBlack", &DataManager::textureBlack);
    f.Add("textureWithOutline", &DataManager::textureWithOutline);
    f.Add("rateUsShowValue", &DataManager::rateUsShowValue).Optional();
    f.Add("unknowIcon", &DataManager::unknowIcon);
    f.Add("quickNotification", &DataManager::quickNotification).Optional();
}

void DataManager::Register() { TypeRegistry::RegisterAsset<DataManager>("DataManager"); }

Camera* DataManager::camera()
{
    // The handle tests false once its camera is destroyed, and a failed search is repeated at the
    // next call.
    if (!_mainCamera)
        _mainCamera = Camera::main();
    return _mainCamera.Get();
}

void DataManager::PrepareLevelAt(int index)
{
    if (Engine* engine = Engine::Current())
        engine->resources().PrepareTemplate(Format("Levels/Level{0}", index + 1));
}

void DataManager::PreparePictureAt(int index)
{
    if (Engine* engine = Engine::Current())
        engine->resources().Prepare<Texture2D>(Format("Pictures/Level{0}", index + 1));
}

GameObject* DataManager::GetLevelAt(int index)
{
    Engine* engine = Engine::Current();
    if (!engine)
        return nullptr;
    const std::string path = Format("Levels/Level{0}", index + 1);
    GameObject* level = engine->resources().LoadTemplate(path);
    GameObject* copy = level ? Instantiate(level) : nullptr;
    // After the copying, which still needs the template; it also runs when no template was found.
    engine->resources().UnloadUnusedAssets();
    return copy;
}

} // namespace crease
