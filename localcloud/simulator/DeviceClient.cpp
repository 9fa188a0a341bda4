#include "localcloud/simulator/DeviceClient.h"

#include <mosquitto.h>

#include <cstdio>
#include <stdexcept>

#include "localcloud/common/DevicePath.h"
#include "localcloud/common/StoreSchema.h"

namespace localcloud {

DeviceClient::DeviceClient(std::string deviceId, std::string deviceKey, std::string host, int port, std::uint32_t seed)
    : deviceId_(std::move(deviceId)),
      deviceKey_(std::move(deviceKey)),
      host_(std::move(host)),
      port_(port),
      state_(seed) {
    mosquitto_lib_init();
}

DeviceClient::~DeviceClient() {
    if (client_ != nullptr) {
        // A clean goodbye sends no will: say "offline" first so the cloud and the owner hear it.
        publish("-1", "0");
        mosquitto_disconnect(client_);
        // The loop ends by itself after the disconnect; cancelling its thread could leave one of
        // the library's locks held when the handle is destroyed.
        mosquitto_loop_stop(client_, false);
        mosquitto_destroy(client_);
    }
    mosquitto_lib_cleanup();
}

void DeviceClient::join() {
    if (joined_.exchange(true)) return;
    client_ = mosquitto_new(deviceId_.c_str(), true, this);
    if (client_ == nullptr) throw std::runtime_error("cannot create the broker client");
    mosquitto_username_pw_set(client_, deviceId_.c_str(), deviceKey_.c_str());
    std::string will = DevicePath{deviceId_, "-1", "1", "0"}.toString();
    mosquitto_will_set(client_, will.c_str(), 0, nullptr, 1, false);
    mosquitto_connect_callback_set(client_, &DeviceClient::onConnect);
    mosquitto_message_callback_set(client_, &DeviceClient::onMessage);
    mosquitto_reconnect_delay_set(client_, 1, 5, false);
    mosquitto_connect_async(client_, host_.c_str(), port_, 30);
    mosquitto_loop_start(client_);
    std::printf("aircleaner-sim: %s joining %s:%d\n", deviceId_.c_str(), host_.c_str(), port_);
    std::fflush(stdout);
}

void DeviceClient::onConnect(mosquitto* client, void* self, int rc) {
    auto* device = static_cast<DeviceClient*>(self);
    if (rc != 0) {
        std::fprintf(stderr, "aircleaner-sim: broker refused %s (%d)\n", device->deviceId_.c_str(), rc);
        return;
    }
    std::string commands = std::string(schema::kCommandTopicPrefix) + device->deviceId_;
    mosquitto_subscribe(client, nullptr, commands.c_str(), 1);
    device->publish("-1", "1");
    device->publishStatus();
    std::printf("aircleaner-sim: %s online\n", device->deviceId_.c_str());
    std::fflush(stdout);
}

void DeviceClient::onMessage(mosquitto*, void* self, const mosquitto_message* message) {
    auto* device = static_cast<DeviceClient*>(self);
    std::string line(static_cast<const char*>(message->payload), static_cast<std::size_t>(message->payloadlen));
    auto path = DevicePath::parse(line);
    if (!path || path->deviceId != device->deviceId_) {
        std::fprintf(stderr, "aircleaner-sim: ignored control %s\n", line.c_str());
        return;
    }
    AirCleanerState::Outcome outcome;
    {
        std::lock_guard lock(device->mutex_);
        outcome = device->state_.apply(path->sensor, path->data);
    }
    std::printf("aircleaner-sim: control S%s %s\n", path->sensor.c_str(), path->data.c_str());
    std::fflush(stdout);
    if (outcome != AirCleanerState::Outcome::Ignored) device->publishStatus();
}

void DeviceClient::tick(int seconds) {
    {
        std::lock_guard lock(mutex_);
        state_.tick(seconds);
    }
    if (joined_) publishStatus();
}

void DeviceClient::publish(const std::string& sensor, const std::string& data) {
    std::string topic = DevicePath{deviceId_, sensor, "1", data}.toString();
    mosquitto_publish(client_, nullptr, topic.c_str(), 0, nullptr, 0, false);
}

void DeviceClient::publishStatus() {
    std::string fields;
    {
        std::lock_guard lock(mutex_);
        fields = state_.statusFields();
    }
    publish("00", fields);
}

}  // namespace localcloud
