#pragma once
// The test's own connection to the X server: finds a program's window, takes a picture of it and
// asks it to close as a window manager would (WM_DELETE_WINDOW), without any window manager.
#include <memory>
#include <string>

#include "tests/window/support/Picture.h"

typedef struct _XDisplay Display;

namespace windowtest {

class XClient {
public:
    explicit XClient(const std::string& display);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;
    bool connected() const { return display_ != nullptr; }

    // The mapped top-level window of the process `pid` (_NET_WM_PID); 0: none (yet).
    unsigned long findWindow(int pid);
    // The same, waiting up to `seconds` for another process to show it.
    unsigned long waitForWindow(int pid, double seconds = 20);
    bool isMapped(unsigned long window);
    std::shared_ptr<Picture> capture(unsigned long window);
    // The close button of a window manager: a WM_DELETE_WINDOW message to the window.
    void requestClose(unsigned long window);

private:
    Display* display_ = nullptr;
};

}  // namespace windowtest
