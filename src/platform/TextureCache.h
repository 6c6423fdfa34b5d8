#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/GL.h"

namespace crease {

class Texture2D;

// GL textures of the engine's Texture2Ds: uploaded the first time they are drawn and again only
// when the texture's version has moved. Entries of textures that died are dropped by Sweep.
class TextureCache {
public:
    ~TextureCache();

    // The GL name of the texture, uploaded if needed; 0 for an empty texture.
    GLuint Get(const std::shared_ptr<Texture2D>& texture);
    // Uploads the first of `textures` that has no GL texture yet, so a picture loaded ahead of
    // its turn is on the GPU before the frame that draws it; at most one a call keeps frames
    // short. True when it uploaded one.
    bool PrepareOne(const std::vector<std::shared_ptr<Texture2D>>& textures);
    // Forgets (and deletes) the GL textures of Texture2Ds nobody holds any more.
    void Sweep();
    void Clear();

    std::size_t uploads() const { return uploadCount; }
    std::size_t size() const { return entries.size(); }

private:
    struct Entry {
        std::weak_ptr<Texture2D> texture;
        GLuint name = 0;
        std::uint64_t version = 0;
        int width = 0;
        int height = 0;
    };
    std::unordered_map<const Texture2D*, Entry> entries;
    std::size_t uploadCount = 0;
};

} // namespace crease
