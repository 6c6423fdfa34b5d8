#pragma once

#include "engine/Component.h"
#include "engine/FieldList.h"

namespace crease {

class Camera;

// Keeps the world that a 9 : 16 screen shows in view on any screen, as the canvas does for the
// user interface: a wider screen sees more at the sides, a narrower one widens the camera's
// vertical view until the reference width fits. So the sheet, the fold room around it and the
// centred interface keep their places against each other on every phone, and the sheet is as
// large as the narrower side allows. On the camera's object.
class CameraFit : public Component {
public:
    float referenceAspect = 0.5625f;
    // The vertical view in degrees at the reference shape and wider; 0 takes the camera's own.
    float referenceFieldOfView = 0.0f;

    static void DescribeFields(FieldList& f);
    static void Register();

    // The vertical view that shows at `aspect` (width / height) the width that
    // `referenceFieldOfView` shows at `referenceAspect`, never less than the reference view.
    static float FieldOfViewFor(float referenceFieldOfView, float referenceAspect, float aspect);

protected:
    void OnEnable() override;
    // The window may change its shape at any frame.
    void Update() override;

private:
    void Fit();
};

} // namespace crease
