/*
 * Reads the screen and window positions straight from the X server, over a connection that lives
 * for one call only. The results are plain numbers, so callers need no Xlib types.
 */
#include "XCapture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// The connection of one call: opened and closed with it.
struct Connection {
    Display* d = XOpenDisplay(nullptr);
    ~Connection() {
        if (d) XCloseDisplay(d);
    }
};

// Xlib's default handler ends the process on an error such as a bad window; with this one the
// failed call just returns zero.
int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
}

}  // namespace

ScreenPixels CaptureScreen(int x, int y, int width, int height) {
    ScreenPixels out;
    Connection c;
    if (!c.d || width <= 0 || height <= 0) return out;
    XImage* image = XGetImage(c.d, DefaultRootWindow(c.d), x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) return out;
    out.x = x;
    out.y = y;
    out.width = width;
    out.height = height;
    out.pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
            out.pixels.push_back(static_cast<uint32_t>(XGetPixel(image, col, row) & 0xFFFFFF));
    XDestroyImage(image);
    return out;
}

bool WindowPlace(unsigned long window, int& x, int& y, int& width, int& height) {
    Connection c;
    if (!c.d) return false;
    XErrorHandler kept = XSetErrorHandler(IgnoreErrors);
    XWindowAttributes a;
    Window child;
    const bool ok = XGetWindowAttributes(c.d, window, &a) &&
                    XTranslateCoordinates(c.d, window, DefaultRootWindow(c.d), 0, 0, &x, &y, &child);
    // Errors arrive asynchronously, so the sync brings in any still on the way before the earlier
    // handler is back in place.
    XSync(c.d, False);
    XSetErrorHandler(kept);
    if (!ok) return false;
    width = a.width;
    height = a.height;
    return true;
}
