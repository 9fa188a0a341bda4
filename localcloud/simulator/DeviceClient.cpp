#include "localcloud/simulator/DeviceClient.h"

#include <mosquitto.h>

#include <cstdio>

#include "localcloud/common/DevicePath.h"
#include "localcloud/common/LogText.h"
#include "localcloud/common/StoreSchema.h"
#include "localcloud/mqtt/BrokerLink.h"

namespace localcloud {

DeviceClient::DeviceClient(std::string deviceId, std::string deviceKey, std::string host, int port, std::uint32_t seed,
                           int maxFanLevel)
    : deviceId_(std::move(deviceId)),
      deviceKey_(std::move(deviceKey)),
      host_(std::move(host)),
      port_(port),
      state_(seed, maxFanLevel) {}

DeviceClient::~DeviceClient() { leave(); }

void DeviceClient::join() {
    if (joined_.exchange(true)) return;
    connectLink();
    std::printf("aircleaner-sim: %s joining %s:%d\n", deviceId_.c_str(), host_.c_str(), port_);
    std::fflush(stdout);
}

void DeviceClient::connectLink() {
    // Made outside linkMutex_: setting the library's callbacks takes the client's own callback lock,
    // which its thread holds while calling onConnect(), which publishes under linkMutex_. Taking
    // both in the other order here would be a lock-order inversion.
    auto made = std::make_unique<BrokerLink>(
        BrokerLink::Settings{deviceId_, deviceId_, deviceKey_, host_, port_, 30,
                             std::make_pair(DevicePath{deviceId_, "-1", "1", "0"}.toString(), std::string())},
        [this](BrokerLink& l) { onConnect(l); }, [this](const mosquitto_message& message) { onMessage(message); });
    BrokerLink* link = made.get();
    {
        // In place before its thread starts, so that the first connection's words find it.
        std::lock_guard lock(linkMutex_);
        link_ = std::move(made);
    }
    // Only this thread replaces or ends the link.
    link->start();
}

void DeviceClient::leave() {
    std::unique_ptr<BrokerLink> link;
    {
        std::lock_guard lock(linkMutex_);
        link = std::move(link_);
    }
    if (!link) return;
    // Stopped outside the lock: its thread may be publishing a status right now. A clean goodbye
    // sends no will: "offline" goes first so the cloud and the owner hear it.
    link->stop(std::make_pair(DevicePath{deviceId_, "-1", "1", "0"}.toString(), std::string()));
    std::printf("aircleaner-sim: %s left the broker\n", deviceId_.c_str());
    std::fflush(stdout);
}

void DeviceClient::rejoin() {
    if (!joined_) return;
    {
        std::lock_guard lock(linkMutex_);
        if (link_) return;
    }
    connectLink();
    std::printf("aircleaner-sim: %s joining again\n", deviceId_.c_str());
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
        std::fprintf(stderr, "aircleaner-sim: ignored control \"%s\"\n", logText(line).c_str());
        return;
    }
    auto fields = control(path->sensor, path->data);
    std::printf("aircleaner-sim: control S%s %s%s\n", logText(path->sensor).c_str(), logText(path->data).c_str(),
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

void DeviceClient::report() {
    {
        std::lock_guard lock(mutex_);
        state_.driftAir();
    }
    if (joined_) publishStatus();
}

void DeviceClient::runTimer(int seconds) {
    bool ranOut;
    {
        std::lock_guard lock(mutex_);
        ranOut = state_.advanceTimer(seconds);
    }
    if (!ranOut) return;
    std::printf("aircleaner-sim: %s timer ran out, switched off\n", deviceId_.c_str());
    std::fflush(stdout);
    if (joined_) publishStatus();
}

void DeviceClient::publish(const std::string& sensor, const std::string& data) {
    // The device path is the topic; the payload stays empty.
    std::lock_guard lock(linkMutex_);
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
