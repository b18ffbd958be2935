/*
 * Fetches the selected text by the X selection protocol: ask the owner to convert it, wait for
 * SelectionNotify, then read the property it filled. The polling is bounded, so an owner that
 * never answers yields an empty string.
 */
#include "XSelection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

std::string PrimarySelection() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return "";
    // The owner writes the text into a property of a window of ours.
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    const Atom property = XInternAtom(d, "ORVELLA_TEST_SELECTION", False);
    XConvertSelection(d, XA_PRIMARY, utf8, property, w, CurrentTime);
    XFlush(d);
    std::string text;
    bool answered = false;
    for (int i = 0; i < 40 && !answered; ++i) {
        while (XPending(d) && !answered) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type != SelectionNotify) continue;
            answered = true;
            // None means there is no owner or it cannot give UTF-8; that counts as an answer and
            // ends the wait.
            if (e.xselection.property == None) break;
            Atom type;
            int format;
            unsigned long count, after;
            unsigned char* data = nullptr;
            // The length is in 32-bit units, so up to 262144 bytes are read.
            if (XGetWindowProperty(d, w, property, 0, 1 << 16, False, AnyPropertyType, &type, &format, &count, &after,
                                   &data) == Success &&
                data && format == 8)
                text.assign(reinterpret_cast<const char*>(data), count);
            if (data) XFree(data);
        }
        if (!answered) usleep(50000);
    }
    XDestroyWindow(d, w);
    XCloseDisplay(d);
    return text;
}
