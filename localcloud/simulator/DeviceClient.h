#pragma once
// The simulated air cleaner's link to the push broker: online event on connect, offline as its
// will and as its goodbye, control lines from the cloud applied to the state, the full status
// record after each change. It can leave the broker and come back with its state kept, as a device
// that loses its network does.
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "localcloud/simulator/AirCleanerState.h"

struct mosquitto_message;

namespace localcloud {

class BrokerLink;

class DeviceClient {
public:
    DeviceClient(std::string deviceId, std::string deviceKey, std::string host, int port, std::uint32_t seed,
                 int maxFanLevel = 5);
    ~DeviceClient();
    DeviceClient(const DeviceClient&) = delete;
    DeviceClient& operator=(const DeviceClient&) = delete;

    // Joins the broker (once; later calls do nothing), whether it is up yet or not, and keeps
    // reconnecting.
    void join();
    // Leaves the broker saying "offline", as a device losing its network; nothing when not there.
    void leave();
    // Joins again after leave(): "online" and the status record once connected.
    void rejoin();
    // Lets the air values drift and publishes the status record.
    void report();
    // Advances the switch-off timer by `seconds` of the device's time; when it runs out the device
    // is off and says so at once.
    void runTimer(int seconds);
    // A control from any link: "01" to "09" with a value, or "00" with "-1" for the status. The
    // status fields when it changed something or asked for them (published too, once joined);
    // nullopt when it was refused. From any thread.
    std::optional<std::string> control(const std::string& sensor, const std::string& value);

private:
    void connectLink();
    void onConnect(BrokerLink& link);
    void onMessage(const mosquitto_message& message);
    void publish(const std::string& sensor, const std::string& data);
    void publishStatus();

    std::string deviceId_;
    std::string deviceKey_;
    std::string host_;
    int port_;
    // Guards link_: the broker thread publishes through it while the main thread leaves and rejoins.
    std::mutex linkMutex_;
    std::unique_ptr<BrokerLink> link_;
    std::atomic<bool> joined_{false};
    // The broker thread applies controls while the main thread ticks the timer.
    std::mutex mutex_;
    AirCleanerState state_;
};

}  // namespace localcloud
