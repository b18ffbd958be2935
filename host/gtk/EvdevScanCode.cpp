#include "host/gtk/EvdevScanCode.h"

namespace host::gtk {

uint8_t ScanCodeFromEvdev(unsigned evdev) {
    // Below 0x59 the two numberings agree; the rest are the extended keys.
    if (evdev > 0 && evdev < 0x59) return static_cast<uint8_t>(evdev);
    switch (evdev) {
        case 89:
            return 0x73;  // Ro
        case 92:
            return 0x79;  // Henkan
        case 93:
            return 0x70;  // Katakana/Hiragana
        case 94:
            return 0x7B;  // Muhenkan
        case 96:
            return 0x9C;  // keypad Enter
        case 97:
            return 0x9D;  // right Ctrl
        case 98:
            return 0xB5;  // keypad /
        case 99:
            return 0xB7;  // SysRq
        case 100:
            return 0xB8;  // right Alt
        case 102:
            return 0xC7;  // Home
        case 103:
            return 0xC8;  // Up
        case 104:
            return 0xC9;  // Page Up
        case 105:
            return 0xCB;  // Left
        case 106:
            return 0xCD;  // Right
        case 107:
            return 0xCF;  // End
        case 108:
            return 0xD0;  // Down
        case 109:
            return 0xD1;  // Page Down
        case 110:
            return 0xD2;  // Insert
        case 111:
            return 0xD3;  // Delete
        case 113:
            return 0xA0;  // Mute
        case 114:
            return 0xAE;  // Volume Down
        case 115:
            return 0xB0;  // Volume Up
        case 117:
            return 0x8D;  // keypad =
        case 119:
            return 0xC5;  // Pause
        case 121:
            return 0xB3;  // keypad ,
        case 124:
            return 0x7D;  // Yen
        case 125:
            return 0xDB;  // left Windows
        case 126:
            return 0xDC;  // right Windows
        case 127:
            return 0xDD;  // Menu
        default:
            return 0;
    }
}

}  // namespace host::gtk
