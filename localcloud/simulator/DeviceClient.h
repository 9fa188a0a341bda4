#pragma once
// The simulated air cleaner's link to the push broker: online event on connect, offline as its
// will, control lines from the cloud applied to the state, the full status record after each change.
#include <atomic>
#include <mutex>
#include <string>

#include "localcloud/simulator/AirCleanerState.h"

struct mosquitto;
struct mosquitto_message;

namespace localcloud {

class DeviceClient {
public:
    DeviceClient(std::string deviceId, std::string deviceKey, std::string host, int port, std::uint32_t seed);
    ~DeviceClient();
    DeviceClient(const DeviceClient&) = delete;
    DeviceClient& operator=(const DeviceClient&) = delete;

    // Joins the broker (once; later calls do nothing) and keeps reconnecting.
    void join();
    // Advances the timer and the air values and publishes the status record.
    void tick(int seconds);

private:
    static void onConnect(mosquitto*, void* self, int rc);
    static void onMessage(mosquitto*, void* self, const mosquitto_message* message);
    void publish(const std::string& sensor, const std::string& data);
    void publishStatus();

    std::string deviceId_;
    std::string deviceKey_;
    std::string host_;
    int port_;
    mosquitto* client_ = nullptr;
    std::atomic<bool> joined_{false};
    // The broker thread applies controls while the main thread ticks the timer.
    std::mutex mutex_;
    AirCleanerState state_;
};

}  // namespace localcloud
