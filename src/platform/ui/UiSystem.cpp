#include "platform/ui/UiSystem.h"

#include "platform/ui/EventSystem.h"
#include "platform/ui/Selectable.h"

namespace sl {

UiSystem::UiSystem() {
    EventSystem::Reset();
}
UiSystem::~UiSystem() {
    EventSystem::Reset();
}

void UiSystem::BeginFrame() {
    EventSystem::Process();
}

void UiSystem::AfterLateUpdate() {
    for (Selectable* s : Selectable::All()) s->ApplyTint();
}

}  // namespace sl
