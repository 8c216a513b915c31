#include "props/Rotators.h"

#include "platform/core/Transform.h"
#include "platform/script/Registry.h"

namespace sl {

void rotate::Update() {
    transform()->Rotate(Vector3{0, 0, kDegreesPerFrame});
}
void rotate::Describe(TypeBuilder<rotate>&) {}

void rotateRamp::Update() {
    transform()->Rotate(Vector3{0, rotate::kDegreesPerFrame, 0});
}
void rotateRamp::Describe(TypeBuilder<rotateRamp>&) {}

void rotateFan::Describe(TypeBuilder<rotateFan>&) {}

}  // namespace sl
