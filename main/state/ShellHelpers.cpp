#include "main/state/ShellHelpers.h"

#include <cstdio>

Rect MoveRectTo(Rect rect, int32_t x, int32_t y) {
    rect.right = x + (rect.right - rect.left);
    rect.bottom = y + (rect.bottom - rect.top);
    rect.left = x;
    rect.top = y;
    return rect;
}

int FileExists(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return 0;
    std::fclose(f);
    return 1;
}
