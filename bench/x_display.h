#pragma once

// A virtual X display (Xvfb) of 1920x1080 for the window program's rows, so
// that they run the same on a desktop, over SSH and in CI. The window opens
// there at its default size, 1280x960.

#include <sys/types.h>

#include <optional>
#include <string>

namespace duvo::bench {

class XDisplay {
public:
    // Starts Xvfb if it is installed; Name() is empty if it did not start.
    XDisplay();
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    // ":N", for DISPLAY.
    const std::optional<std::string>& Name() const { return name_; }

private:
    pid_t server_ = -1;
    std::optional<std::string> name_;
};

}  // namespace duvo::bench
