#pragma once
// Opening an address with the system (UIApplication openURL:). On a desktop the address goes to
// the desktop's opener, `xdg-open`, or the program named by $<prefix>_URL_OPENER, started as its
// only argument, without a shell, and not waited for. Tests put a recording provider in so that
// nothing is opened.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class URLOpenerProvider {
public:
    virtual ~URLOpenerProvider() = default;
    // Whether the address was handed on.
    virtual bool openURL(const std::string& url) = 0;
};

class URLOpener {
public:
    // Any thread. An empty address, or one that could pass for an option ("-..."), is not opened.
    static bool openURL(const std::string& url);
    static void setProvider(std::shared_ptr<URLOpenerProvider> provider);  // none restores the system's
};

// Keeps the addresses it is asked to open, in order.
class RecordingURLOpener : public URLOpenerProvider {
public:
    bool openURL(const std::string& url) override;
    std::vector<std::string> opened() const;

private:
    mutable std::mutex mutex_;  // any thread may open
    std::vector<std::string> opened_;
};

}  // namespace platform
