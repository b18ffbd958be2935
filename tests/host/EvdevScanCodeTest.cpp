/*
 * Checks that Linux evdev key codes turn into the DirectInput scan codes expected, and that codes
 * without one give 0.
 */
#include <gtest/gtest.h>

#include "host/gtk/EvdevScanCode.h"

TEST(ScanCodes, EvdevCodesMapToDirectInput) {
    struct Case {
        unsigned evdev;
        uint8_t scan;
    } cases[] = {{1, 0x01},   {28, 0x1C},  {57, 0x39},  {88, 0x58},  {96, 0x9C}, {103, 0xC8},
                 {108, 0xD0}, {105, 0xCB}, {106, 0xCD}, {111, 0xD3}, {0, 0},     {250, 0}};
    for (const auto& c : cases) EXPECT_EQ(host::gtk::ScanCodeFromEvdev(c.evdev), c.scan) << c.evdev;
}
