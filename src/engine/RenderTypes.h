#pragma once

namespace crease {

// Makes the engine's own component and asset types known to scene files and resources:
// Camera, MeshFilter, MeshRenderer, LineRenderer and ParticleSystem components, "Material"
// and "Mesh" assets and ".png" and ".svg" pictures (Texture2D). Call once before loading files that use them;
// calling again is harmless.
void RegisterRenderTypes();

} // namespace crease
