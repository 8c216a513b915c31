#pragma once
// What a clip's "color" and "fill" curves act on: the object's UI graphic, else its 3D
// label, else its renderer's material (its own copy, as recolouring at run time does).
#include "platform/core/GameObject.h"

namespace sl {

bool ReadAnimatedColor(GameObject* go, Color& out);
void WriteAnimatedColor(GameObject* go, Color c);
bool ReadAnimatedFill(GameObject* go, float& out);
void WriteAnimatedFill(GameObject* go, float f);

}  // namespace sl
