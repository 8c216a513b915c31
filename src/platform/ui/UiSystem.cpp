/*
 * Drives the UI at two points of a frame: pointers, focus and fades at the start, then tints after
 * the late updates, so colours reflect what scripts changed in between.
 */
#include "platform/ui/UiSystem.h"

#include "platform/core/Time.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Navigation.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/TouchControls.h"

namespace sl {

UiSystem::UiSystem() {
    EventSystem::Reset();
    Navigation::Reset();
}
UiSystem::~UiSystem() {
    EventSystem::Reset();
    Navigation::Reset();
}

void UiSystem::BeginFrame() {
    EventSystem::Process();
    Navigation::Process();
    TouchControls::UpdateAll(Time::unscaledDeltaTime);
}

void UiSystem::AfterLateUpdate() {
    for (Selectable* s : Selectable::All()) s->ApplyTint();
}

}  // namespace sl
