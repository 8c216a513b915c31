// The component types of this folder that scene files may name.
#include "platform/input/Input.h"
#include "platform/script/Registry.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/TouchControls.h"

namespace sl {

// Ties the type names written in scene files to their C++ classes. The strings are part of the
// file format, so renaming one breaks the scenes that use it, even if the class keeps its name.
void RegisterUiComponents() {
    Registry::Register<RectTransform>("RectTransform");
    Registry::Register<Canvas>("Canvas");
    Registry::Register<CanvasGroup>("CanvasGroup");
    Registry::Register<Image>("Image");
    Registry::Register<Text>("Text");
    Registry::Register<TextMesh>("TextMesh");
    Registry::Register<Button>("Button");
    Registry::Register<Slider>("Slider");
    Registry::Register<EventSystem>("EventSystem");
    Registry::Register<TouchControls>("TouchControls");
    // Input reaches the event system's hit test through this handler, so it has to be set along
    // with the types.
    Input::SetPointerOnObjectHandler(&EventSystem::PointerOnObject);
}

}  // namespace sl
