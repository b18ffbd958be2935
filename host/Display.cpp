#include "host/Display.h"

#include <cstdio>
#include <cstdlib>

namespace host {
namespace {
Display* current = nullptr;
}  // namespace

Display& GetDisplay() {
    if (!current) {
        // Nothing sensible can follow: every window call would go nowhere.
        std::fputs("host: no display is installed (the program must install its backend first)\n", stderr);
        std::abort();
    }
    return *current;
}

Display* SetDisplay(Display* display) {
    Display* previous = current;
    current = display;
    return previous;
}

}  // namespace host
