// The program's entry. The application shell is not built yet: the program
// says so and ends.
#include <cstdio>

#include "foundation/Cp932.h"

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    std::fputs(cp932::ToUtf8("Orvella: the window, the frame step and the game layer are not built yet.\n").c_str(), stderr);
    return 2;
}
