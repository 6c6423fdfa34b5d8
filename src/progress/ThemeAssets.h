#pragma once

#include <memory>
#include <string>

namespace crease {

class Component;
class Image;
class MeshRenderer;
class Texture2D;
struct ThemeStruct;

// The configured themes and the pictures and sounds they name, as the theme components use
// them. Every call is safe without a configuration, with an index outside the theme list and
// with a picture that cannot be read (the loader's error line names it): nothing changes then.
namespace ThemeAssets {

int Count();
// The theme at `index`, or null.
const ThemeStruct* Theme(int index);

// The theme's entry of the stored status array becomes `status` (stored, and the change
// posted); an index outside the array changes nothing.
void SetThemeStatus(int index, int status);

// The picture at a resources path through `user`'s engine; null for an empty path.
std::shared_ptr<Texture2D> LoadPicture(const Component& user, const std::string& path);

// The theme's background becomes "_MainTex" of the renderer's material.
void ShowBackground(const Component& user, MeshRenderer* renderer, int themeIndex);
// The image shows the picture at `path`; with nativeSize it takes the picture's size.
void ShowPicture(const Component& user, Image* image, const std::string& path, bool nativeSize = false);

} // namespace ThemeAssets

// Hands an address to the URL opener; only https addresses are opened (a warning otherwise).
bool OpenWebPage(const std::string& url, const char* what);

} // namespace crease
