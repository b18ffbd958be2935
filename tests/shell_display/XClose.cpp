/*
 * Talks to the display through short Xlib calls: one function posts a close request to a window,
 * and a guard class keeps a connection open.
 */
#include "XClose.h"

#include <X11/Xlib.h>

bool SendWindowClose(unsigned long window) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    XSendEvent(d, window, False, NoEventMask, &e);
    XFlush(d);
    XCloseDisplay(d);
    return true;
}

#include <unistd.h>

DisplayConnection::DisplayConnection() {
    for (int i = 0; i < 50 && !display_; ++i) {
        display_ = XOpenDisplay(nullptr);
        if (!display_) usleep(100000);
    }
}

DisplayConnection::~DisplayConnection() {
    if (display_) XCloseDisplay(static_cast<Display*>(display_));
}
