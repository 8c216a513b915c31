/*
 * Turns two decorations by a fixed step per Update and skips the step while Settle reports
 * settled, so they carry on from the angle they had stopped at.
 */
#include "props/Rotators.h"

#include "platform/core/Settle.h"
#include "platform/core/Transform.h"
#include "platform/script/Registry.h"

namespace sl {

// Decoration: both hold still while a menu is settled.
void rotate::Update() {
    if (Settle::settled()) return;
    transform()->Rotate(Vector3{0, 0, kDegreesPerFrame});
}
void rotate::Describe(TypeBuilder<rotate>&) {}

void rotateRamp::Update() {
    if (Settle::settled()) return;
    transform()->Rotate(Vector3{0, rotate::kDegreesPerFrame, 0});
}
void rotateRamp::Describe(TypeBuilder<rotateRamp>&) {}

void rotateFan::Describe(TypeBuilder<rotateFan>&) {}

}  // namespace sl
