#pragma once
namespace sl {

// Registers the component types of the menus and the energy meter.
void RegisterMenusComponents();

}  // namespace sl
