#pragma once

#include "engine/Component.h"
#include "engine/FieldList.h"
#include "engine/Handle.h"
#include "engine/UIEnumCodec.h"

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace crease {

class Camera;
class Texture2D;

// How a background picture covers a screen of another shape than its own. Both keep the
// picture's proportions. Cover enlarges one copy until it covers the screen (a scene with a
// sun or hills); Tile fits the picture's height to the screen and repeats it sideways, one copy
// in the middle as on a phone (a pattern, whose left and right edges meet).
enum class BackgroundFitMode { Cover, Tile };
template <>
const std::vector<std::pair<BackgroundFitMode, const char*>>& EnumNames<BackgroundFitMode>();
template <>
struct FieldCodec<BackgroundFitMode> : NamedEnumCodec<BackgroundFitMode> {};

// Remakes its object's mesh (a MeshFilter, drawn with the background's material) so the
// picture of "_MainTex" covers everything the camera sees at the object's depth, without
// stretching it; again whenever the screen's shape, the camera's view or the picture change.
class BackgroundFit : public Component {
public:
    Handle<Camera> cam;
    BackgroundFitMode fit = BackgroundFitMode::Cover;

    static void DescribeFields(FieldList& f);
    static void Register();

    // One quad of the fitted background: its corners in the plane of the background (centred
    // on the view) and the picture's coordinates at them.
    struct Quad {
        glm::vec2 min, max;
        glm::vec2 uvMin, uvMax;
    };
    // The quads that cover a view of `view` (width, height) with a picture of `pictureAspect`
    // (width / height).
    static std::vector<Quad> Layout(BackgroundFitMode fit, const glm::vec2& view, float pictureAspect);

protected:
    void Start() override;
    void Update() override;

private:
    void Fit();

    // What the mesh was last made for.
    glm::vec3 madeFor{0.0f};
    BackgroundFitMode madeFit = BackgroundFitMode::Cover;
    const Texture2D* madePicture = nullptr;
    std::uint64_t madePictureSize = 0;
    bool made = false;
};

} // namespace crease
