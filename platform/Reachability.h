#pragma once
// Network reachability (SystemConfiguration): the current state, the kind of data network, and
// change reports on the main queue. The system provider watches netlink address and link changes.
#include <functional>
#include <memory>
#include <string>

namespace platform {

enum class ReachabilityStatus { Unknown = -1, NotReachable = 0, ViaWWAN = 1, ViaWiFi = 2 };

// The data-network kind as the phone's status bar numbers it: 0 none, 1 2G, 2 3G, 3 4G, 5 Wi-Fi.
enum class DataNetworkType { None = 0, G2 = 1, G3 = 2, G4 = 3, WiFi = 5 };

class ReachabilityProvider {
public:
    virtual ~ReachabilityProvider() = default;
    virtual ReachabilityStatus status() = 0;
    virtual DataNetworkType dataNetworkType() = 0;
    // Called with each change; the provider calls it on any thread, Reachability moves it to main.
    virtual void start(std::function<void()> changed) = 0;
    virtual void stop() = 0;
};

class Reachability {
public:
    using Observer = std::function<void(ReachabilityStatus)>;

    static ReachabilityStatus status();
    static DataNetworkType dataNetworkType();
    // Starts monitoring and calls `observer` on the main queue with each change of status.
    // Returns an id for stopMonitoring.
    static unsigned long startMonitoring(Observer observer);
    static void stopMonitoring(unsigned long id);

    static void setProvider(std::shared_ptr<ReachabilityProvider> provider);  // none restores the system's
    static std::shared_ptr<ReachabilityProvider> provider();
};

// A provider whose state a test sets; set() reports the change like the system would.
class FakeReachability : public ReachabilityProvider {
public:
    explicit FakeReachability(ReachabilityStatus status = ReachabilityStatus::ViaWiFi,
                              DataNetworkType type = DataNetworkType::WiFi)
        : status_(status), type_(type) {}
    ReachabilityStatus status() override { return status_; }
    DataNetworkType dataNetworkType() override { return type_; }
    void start(std::function<void()> changed) override { changed_ = std::move(changed); }
    void stop() override { changed_ = nullptr; }
    void set(ReachabilityStatus status, DataNetworkType type);

private:
    ReachabilityStatus status_;
    DataNetworkType type_;
    std::function<void()> changed_;
};

}  // namespace platform
