#include "localcloud/simulator/DeviceClient.h"

#include <mosquitto.h>

#include <cstdio>

#include "localcloud/common/DevicePath.h"
#include "localcloud/common/StoreSchema.h"
#include "localcloud/mqtt/BrokerLink.h"

namespace localcloud {

DeviceClient::DeviceClient(std::string deviceId, std::string deviceKey, std::string host, int port, std::uint32_t seed)
    : deviceId_(std::move(deviceId)),
      deviceKey_(std::move(deviceKey)),
      host_(std::move(host)),
      port_(port),
      state_(seed) {}

DeviceClient::~DeviceClient() {
    // A clean goodbye sends no will: say "offline" first so the cloud and the owner hear it.
    if (link_) link_->stop(std::make_pair(DevicePath{deviceId_, "-1", "1", "0"}.toString(), std::string()));
}

void DeviceClient::join() {
    if (joined_.exchange(true)) return;
    link_ = std::make_unique<BrokerLink>(
        BrokerLink::Settings{deviceId_, deviceId_, deviceKey_, host_, port_, 30,
                             std::make_pair(DevicePath{deviceId_, "-1", "1", "0"}.toString(), std::string())},
        [this](BrokerLink& link) { onConnect(link); },
        [this](const mosquitto_message& message) { onMessage(message); });
    link_->start();
    std::printf("aircleaner-sim: %s joining %s:%d\n", deviceId_.c_str(), host_.c_str(), port_);
    std::fflush(stdout);
}

void DeviceClient::onConnect(BrokerLink& link) {
    link.subscribe(std::string(schema::kCommandTopicPrefix) + deviceId_, 1);
    publish("-1", "1");
    publishStatus();
    std::printf("aircleaner-sim: %s online\n", deviceId_.c_str());
    std::fflush(stdout);
}

void DeviceClient::onMessage(const mosquitto_message& message) {
    std::string line(static_cast<const char*>(message.payload), static_cast<std::size_t>(message.payloadlen));
    auto path = DevicePath::parse(line);
    if (!path || path->deviceId != deviceId_) {
        std::fprintf(stderr, "aircleaner-sim: ignored control %s\n", line.c_str());
        return;
    }
    auto fields = control(path->sensor, path->data);
    std::printf("aircleaner-sim: control S%s %s%s\n", path->sensor.c_str(), path->data.c_str(),
                fields ? "" : " refused");
    std::fflush(stdout);
}

std::optional<std::string> DeviceClient::control(const std::string& sensor, const std::string& value) {
    std::string fields;
    {
        std::lock_guard lock(mutex_);
        if (state_.apply(sensor, value) == AirCleanerState::Outcome::Ignored) return std::nullopt;
        fields = state_.statusFields();
    }
    if (joined_) publish("00", fields);
    return fields;
}

void DeviceClient::tick(int seconds) {
    {
        std::lock_guard lock(mutex_);
        state_.tick(seconds);
    }
    if (joined_) publishStatus();
}

void DeviceClient::publish(const std::string& sensor, const std::string& data) {
    // The device path is the topic; the payload stays empty.
    if (link_) link_->publish(DevicePath{deviceId_, sensor, "1", data}.toString(), "", 0);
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
