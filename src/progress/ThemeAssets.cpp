/*
 * Looks up the configured themes in DataManager and puts their pictures on images and materials,
 * loading them through the engine of the component passed as `user`. Theme does the range check
 * for ShowBackground and for outside callers: a missing configuration or a bad index becomes null,
 * which they test. OpenWebPage stands apart and checks an address before it reaches the URL
 * opener.
 */
#include "progress/ThemeAssets.h"

#include "core/Format.h"
#include "core/Log.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/MeshRenderer.h"
#include "engine/Resources.h"
#include "engine/Texture2D.h"
#include "engine/UrlOpener.h"
#include "infra/BackgroundFit.h"
#include "infra/DataManager.h"
#include "progress/PlayerPrefsManager.h"
#include "services/Settings.h"

namespace crease {

namespace ThemeAssets {

int Count()
{
    const DataManager* data = DataManager::Instance();
    return data ? static_cast<int>(data->themes.size()) : 0;
}

// The result points into DataManager's own list, so it must not be kept across a change to that
// list.
const ThemeStruct* Theme(int index)
{
    const DataManager* data = DataManager::Instance();
    if (!data || index < 0 || index >= static_cast<int>(data->themes.size()))
        return nullptr;
    return &data->themes[static_cast<std::size_t>(index)];
}

void SetThemeStatus(int index, int status)
{
    // This is a copy: the new status takes effect only when the whole array goes back through the
    // setter.
    std::vector<int> statuses = PlayerPrefsManager::themeStatusArr();
    if (index < 0 || index >= static_cast<int>(statuses.size()))
        return;
    statuses[static_cast<std::size_t>(index)] = status;
    PlayerPrefsManager::themeStatusArr(std::move(statuses));
}

std::shared_ptr<Texture2D> LoadPicture(const Component& user, const std::string& path)
{
    Engine* engine = user.engine();
    if (!engine || path.empty())
        return nullptr;
    return engine->resources().Load<Texture2D>(path);
}

void ShowBackground(const Component& user, MeshRenderer* renderer, int themeIndex)
{
    const ThemeStruct* theme = Theme(themeIndex);
    if (!renderer || !renderer->material || !theme)
        return;
    // A background that cannot be read leaves the one shown before, rather than none.
    if (auto texture = LoadPicture(user, theme->sprite)) {
        renderer->material->SetMainTexture(std::move(texture));
        // The fit changes only together with the texture, so a failed load does not leave the old
        // picture with the new theme's fit.
        if (BackgroundFit* fitter = renderer->gameObject()->GetComponent<BackgroundFit>())
            fitter->fit = theme->backgroundFit;
    }
}

void ShowPicture(const Component& user, Image* image, const std::string& path, bool nativeSize)
{
    if (!image)
        return;
    // Unlike ShowBackground, an empty path replaces the old picture here: the sprite is built with
    // a null texture.
    image->sprite = Sprite{LoadPicture(user, path)};
    if (nativeSize)
        image->SetNativeSize();
}

} // namespace ThemeAssets

// True means the address was handed to the opener, not that a page appeared. `what` is used only
// in the warning.
bool OpenWebPage(const std::string& url, const char* what)
{
    if (!Settings::IsOpenableAddress(url)) {
        Log::Warning(std::string("Not opening the ") + what + ": not an https address: " + QuoteForLog(url));
        return false;
    }
    UrlOpener::Current().Open(url);
    return true;
}

} // namespace crease
