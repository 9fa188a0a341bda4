#pragma once
// Whether the simulated air cleaner is on the home network, and what puts it there: the first
// network name and password that any provisioning method hands it. Each one is logged as
//
//   aircleaner-sim: <id> decoded <method> ssid-hex=<hex> ssid="<text>" password-sha256=<hex> password-bytes=<n>
//
// (the password only as its SHA-256: a test can compare it with what it sent, the log does not
// show it), and the first one joins the broker.
#include <functional>
#include <string>

namespace localcloud {

class NetworkJoin {
public:
    // `joined`: started on the network already. `join` runs once, on the first credentials.
    NetworkJoin(std::string deviceId, bool joined, std::function<void()> join);

    // Called on the simulator's event loop by every provisioning receiver.
    void configured(const std::string& method, const std::string& ssid, const std::string& password);
    bool joined() const { return joined_; }

    static std::string describe(const std::string& deviceId, const std::string& method, const std::string& ssid,
                                const std::string& password);

private:
    std::string deviceId_;
    bool joined_;
    std::function<void()> join_;
};

}  // namespace localcloud
