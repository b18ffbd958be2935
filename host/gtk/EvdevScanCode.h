#pragma once
#include <cstdint>

namespace host::gtk {

// The DirectInput scan code of a Linux evdev key code (the X key code − 8), or 0.
uint8_t ScanCodeFromEvdev(unsigned evdev);

}  // namespace host::gtk
