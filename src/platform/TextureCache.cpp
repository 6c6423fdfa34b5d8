/*
 * Keeps one GL texture per Texture2D, keyed by its address, with a weak reference that tells
 * whether the address still means the same object. Get creates or refreshes an entry, PrepareOne
 * uses it to upload ahead, and Sweep and Clear delete. Uploads and deletions, the destructor's
 * included, need the GL context to be current.
 */
#include "platform/TextureCache.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Texture2D.h"

namespace crease {

TextureCache::~TextureCache()
{
    Clear();
}

// A hit returns the name without binding it, while an upload leaves the texture bound, so callers
// bind it themselves.
GLuint TextureCache::Get(const std::shared_ptr<Texture2D>& texture)
{
    if (!texture || texture->empty()) return 0;
    Entry& entry = entries[texture.get()];
    // The same address may come back for a new texture once the old one died.
    if (entry.name != 0 && entry.texture.lock() != texture) {
        glDeleteTextures(1, &entry.name);
        entry = Entry{};
    }
    const bool fresh = entry.name == 0;
    if (!fresh && entry.version == texture->version() && entry.width == texture->width() &&
        entry.height == texture->height())
        return entry.name;

    // Rows go up bottom row first, so texture coordinate (0, 0) is the bottom-left pixel.
    std::vector<std::uint8_t> converted;
    // converted stays empty when the texture already holds its bytes, which then go up without a
    // copy. It has to outlive the upload calls because bytes may point into it.
    if (!texture->HoldsBytes()) converted = texture->GetPixels32();
    const std::uint8_t* bytes = texture->HoldsBytes() ? texture->Bytes().data() : converted.data();
    if (fresh) glGenTextures(1, &entry.name);
    glBindTexture(GL_TEXTURE_2D, entry.name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (fresh || entry.width != texture->width() || entry.height != texture->height())
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, texture->width(), texture->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     bytes);
    else
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture->width(), texture->height(), GL_RGBA, GL_UNSIGNED_BYTE,
                        bytes);
    // Clamped and unmipped: GL ES 2 allows any size that way, and pictures are drawn near 1:1.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    entry.texture = texture;
    entry.version = texture->version();
    entry.width = texture->width();
    entry.height = texture->height();
    ++uploadCount;
    return entry.name;
}

// Looks only for missing textures; one whose version has changed is passed over and refreshed by
// its next Get. With the first of three already uploaded, a call uploads the second and leaves the
// third for the next call.
bool TextureCache::PrepareOne(const std::vector<std::shared_ptr<Texture2D>>& textures)
{
    for (const std::shared_ptr<Texture2D>& texture : textures) {
        if (!texture || texture->empty()) continue;
        auto it = entries.find(texture.get());
        if (it != entries.end() && it->second.name != 0 && it->second.texture.lock() == texture) continue;
        Get(texture);
        return true;
    }
    return false;
}

void TextureCache::Sweep()
{
    for (auto it = entries.begin(); it != entries.end();) {
        if (it->second.texture.expired()) {
            if (it->second.name != 0) glDeleteTextures(1, &it->second.name);
            // erase returns the next iterator; the erased one can no longer be advanced.
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::Clear()
{
    for (auto& [key, entry] : entries)
        if (entry.name != 0) glDeleteTextures(1, &entry.name);
    entries.clear();
}

} // namespace crease
