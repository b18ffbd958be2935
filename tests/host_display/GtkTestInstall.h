#pragma once
// The GTK backend installed as the program installs it, on the test
// command's virtual display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/gtk/GtkBackend.h"

inline ::testing::AssertionResult InstallGtkForTest() {
    if (!std::getenv("DISPLAY"))
        return ::testing::AssertionFailure() << "the display tests run on the test command's virtual display";
    static char name[] = "test_host_display";
    static char* args[] = {name, nullptr};
    int argc = 1;
    char** argv = args;
    std::string error;
    if (!host::gtk::Install(&argc, &argv, error)) return ::testing::AssertionFailure() << error;
    return ::testing::AssertionSuccess();
}
