#pragma once
// The simulated air cleaner's link to the push broker: online event on connect, offline as its
// will and as its goodbye, control lines from the cloud applied to the state, the full status
// record after each change.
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
    DeviceClient(std::string deviceId, std::string deviceKey, std::string host, int port, std::uint32_t seed);
    ~DeviceClient();
    DeviceClient(const DeviceClient&) = delete;
    DeviceClient& operator=(const DeviceClient&) = delete;

    // Joins the broker (once; later calls do nothing), whether it is up yet or not, and keeps
    // reconnecting.
    void join();
    // Advances the timer and the air values and publishes the status record.
    void tick(int seconds);
    // A control from any link: "01" to "09" with a value, or "00" with "-1" for the status. The
    // status fields when it changed something or asked for them (published too, once joined);
    // nullopt when it was refused. From any thread.
    std::optional<std::string> control(const std::string& sensor, const std::string& value);

private:
    void onConnect(BrokerLink& link);
    void onMessage(const mosquitto_message& message);
    void publish(const std::string& sensor, const std::string& data);
    void publishStatus();

    std::string deviceId_;
    std::string deviceKey_;
    std::string host_;
    int port_;
    std::unique_ptr<BrokerLink> link_;
    std::atomic<bool> joined_{false};
    // The broker thread applies controls while the main thread ticks the timer.
    std::mutex mutex_;
    AirCleanerState state_;
};

}  // namespace localcloud
