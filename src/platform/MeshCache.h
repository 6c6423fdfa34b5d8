#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/GL.h"

namespace crease {

class Mesh;

// Vertex and index buffers of the engine's Meshes, re-uploaded only when a mesh's version moves.
class MeshCache {
public:
    struct Buffers {
        GLuint vertices = 0; // x y z u v, interleaved
        GLuint indices = 0;  // 16-bit when the mesh is small enough, else drawn unindexed
        GLsizei count = 0;   // indices (or vertices when unindexed)
        bool indexed = true;
    };

    ~MeshCache();

    const Buffers* Get(const std::shared_ptr<Mesh>& mesh);
    void Sweep();
    void Clear();

    std::size_t uploads() const { return uploadCount; }

private:
    struct Entry {
        std::weak_ptr<Mesh> mesh;
        std::uint64_t version = 0;
        Buffers buffers;
    };
    static void Release(Entry& entry);
    std::unordered_map<const Mesh*, Entry> entries;
    std::size_t uploadCount = 0;
};

} // namespace crease
