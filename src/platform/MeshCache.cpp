/*
 * Keeps GL buffers for meshes, keyed by address and watched through weak pointers, so the cache
 * keeps no mesh alive. Get uploads on first use or after a version change and otherwise returns
 * what it has; Sweep frees the buffers of meshes that have gone. All of this needs the GL context
 * current, so destroy or clear the cache before the context.
 */
#include "platform/MeshCache.h"

#include <vector>

#include "engine/Mesh.h"

namespace crease {

MeshCache::~MeshCache()
{
    Clear();
}

void MeshCache::Release(Entry& entry)
{
    if (entry.buffers.vertices != 0) glDeleteBuffers(1, &entry.buffers.vertices);
    if (entry.buffers.indices != 0) glDeleteBuffers(1, &entry.buffers.indices);
    entry.buffers = Buffers{};
}

const MeshCache::Buffers* MeshCache::Get(const std::shared_ptr<Mesh>& mesh)
{
    if (!mesh || mesh->triangles().empty()) return nullptr;
    Entry& entry = entries[mesh.get()];
    // A new mesh can be allocated at a dead one's address and have the same version number;
    // releasing here forces an upload instead of drawing the old shape.
    if (entry.buffers.vertices != 0 && entry.mesh.lock() != mesh) Release(entry);
    if (entry.buffers.vertices != 0 && entry.version == mesh->version()) return &entry.buffers;

    const auto& vertices = mesh->vertices();
    const auto& uv = mesh->uv();
    const auto& triangles = mesh->triangles();
    // GL ES 2 has 16-bit indices only (32 needs an extension): larger meshes go unindexed.
    const bool indexed = vertices.size() <= 65535;
    std::vector<float> data;
    auto put = [&](std::size_t i) {
        data.push_back(vertices[i].x);
        data.push_back(vertices[i].y);
        data.push_back(vertices[i].z);
        const bool hasUV = i < uv.size();
        data.push_back(hasUV ? uv[i].x : 0.0f);
        data.push_back(hasUV ? uv[i].y : 0.0f);
    };
    if (indexed) {
        data.reserve(vertices.size() * 5);
        for (std::size_t i = 0; i < vertices.size(); ++i) put(i);
    } else {
        data.reserve(triangles.size() * 5);
        for (int i : triangles) put(static_cast<std::size_t>(i));
    }
    if (entry.buffers.vertices == 0) glGenBuffers(1, &entry.buffers.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, entry.buffers.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_DYNAMIC_DRAW);
    if (indexed) {
        std::vector<GLushort> indices(triangles.begin(), triangles.end());
        if (entry.buffers.indices == 0) glGenBuffers(1, &entry.buffers.indices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, entry.buffers.indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)), indices.data(),
                     GL_DYNAMIC_DRAW);
    }
    // A mesh that outgrows 16-bit indices keeps its earlier index buffer, so drawing must go by
    // this flag, not by `indices` being nonzero.
    entry.buffers.indexed = indexed;
    // The same in both forms: a quad with 4 vertices and 6 indices draws 6 elements, indexed or
    // expanded.
    entry.buffers.count = static_cast<GLsizei>(triangles.size());
    entry.mesh = mesh;
    entry.version = mesh->version();
    ++uploadCount;
    return &entry.buffers;
}

void MeshCache::Sweep()
{
    for (auto it = entries.begin(); it != entries.end();) {
        if (it->second.mesh.expired()) {
            Release(it->second);
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
}

void MeshCache::Clear()
{
    for (auto& [key, entry] : entries) Release(entry);
    entries.clear();
}

} // namespace crease
