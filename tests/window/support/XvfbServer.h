#pragma once
// A virtual X server for one test: Xvfb on a display number it picks itself (-displayfd), listening
// on its local socket only, stopped by its process id when the object goes.
#include <string>

namespace windowtest {

class XvfbServer {
public:
    XvfbServer(int width = 1024, int height = 1440);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Whether the server is up; when not, why (the test then skips).
    bool started() const { return !display_.empty(); }
    const std::string& failure() const { return failure_; }
    // ":N"
    const std::string& display() const { return display_; }
    int pid() const { return pid_; }

private:
    int pid_ = -1;
    std::string display_, failure_;
};

}  // namespace windowtest
