#pragma once

// Sends a window the window manager's close request (WM_DELETE_WINDOW), as a
// title bar's close button does. False when the display cannot be opened.
bool SendWindowClose(unsigned long window);

// Holds a connection to the display for the lifetime of the guard, so that the
// server does not reset between the clients of one test; waits (up to five
// seconds) for a server that is resetting after an earlier test.
class DisplayConnection {
public:
    DisplayConnection();
    ~DisplayConnection();
    bool ok() const { return display_ != nullptr; }

private:
    void* display_ = nullptr;
};
