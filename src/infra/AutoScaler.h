#pragma once

#include "engine/Component.h"
#include "engine/FieldList.h"
#include "engine/Handle.h"

namespace crease {

class Camera;

// Shrinks its object on screens narrower than the reference portrait shape, so a layout made
// for 9 : 16 still fits across a taller phone.
class AutoScaler : public Component {
public:
    Handle<Camera> cam;
    float currentAspect = 0.0f;
    float referenceAspect = 0.5625f;

    static void DescribeFields(FieldList& f);
    static void Register();

protected:
    void Start() override;
};

} // namespace crease
