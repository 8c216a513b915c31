#pragma once
namespace sl {
// Registers the script components of the services (ads, consent, notifications).
void RegisterServicesComponents();
}  // namespace sl
