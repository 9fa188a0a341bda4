#include "localcloud/cloud/DeviceBridge.h"

#include <mosquitto.h>

#include <cstdio>
#include <string_view>

#include "localcloud/cloud/Store.h"
#include "localcloud/common/DevicePath.h"
#include "localcloud/common/Hashing.h"
#include "localcloud/common/LogText.h"
#include "localcloud/common/StoreSchema.h"
#include "localcloud/mqtt/BrokerLink.h"

namespace localcloud {

DeviceBridge::DeviceBridge(Store& store, std::string host, int port)
    : store_(store), host_(std::move(host)), port_(port) {}

DeviceBridge::~DeviceBridge() = default;

void DeviceBridge::start() {
    if (link_) return;
    // Whatever a run before this one heard is not the broker's word now.
    forgetOnlineDevices();
    // A fresh random password each start: only its hash is stored, for the broker plug-in.
    std::string password = randomHex(24);
    store_.setServiceCredential(schema::kServiceName, PasswordHash::make(password));
    link_ = std::make_unique<BrokerLink>(
        BrokerLink::Settings{schema::kServiceName, schema::kServiceName, password, host_, port_, 30, std::nullopt},
        [this](BrokerLink& link) { onConnect(link); }, [this](const mosquitto_message& message) { onMessage(message); },
        // With no broker nothing is connected; it is asked again on the next connection.
        [this] { forgetOnlineDevices(); });
    link_->start();
}

bool DeviceBridge::connected() const { return link_ && link_->connected(); }

void DeviceBridge::forgetOnlineDevices() {
    try {
        store_.setAllDevicesOffline();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "localcloud: cannot mark the devices offline: %s\n", logText(e.what()).c_str());
    }
}

void DeviceBridge::onConnect(BrokerLink& link) {
    // Devices may have come and gone while the link was down; the broker's answer comes after this
    // on the link's thread, as does every word after it.
    forgetOnlineDevices();
    link.subscribe("#", 0);
    link.publish(schema::kOnlineQuestion, "", 1);
}

void DeviceBridge::onMessage(const mosquitto_message& message) {
    if (message.topic == nullptr) return;
    const std::string topic = message.topic;
    const std::string onlinePrefix = schema::kOnlineTopicPrefix;
    try {
        if (topic.rfind(onlinePrefix, 0) == 0) {
            // Only the plug-in's word counts: a device's own words and its will may be missed or
            // come from a connection that no longer speaks for it.
            std::string deviceId = topic.substr(onlinePrefix.size());
            std::string_view word(static_cast<const char*>(message.payload),
                                  message.payload ? static_cast<std::size_t>(message.payloadlen) : 0);
            if (!isDeviceId(deviceId) || (word != "1" && word != "0")) return;
            store_.setDeviceOnline(deviceId, word == "1");
            std::printf("localcloud: %s %s\n", deviceId.c_str(), word == "1" ? "online" : "offline");
            std::fflush(stdout);
            return;
        }
        auto path = DevicePath::parse(topic);
        if (path && isDeviceId(path->deviceId) && path->sensor == "00") {
            store_.setDeviceStatus(path->deviceId, statusText(path->data));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "localcloud: cannot record device message: %s\n", logText(e.what()).c_str());
    }
}

bool DeviceBridge::sendControl(const std::string& deviceId, const std::string& sensorId, const std::string& value) {
    if (!connected()) return false;
    std::string topic = std::string(schema::kCommandTopicPrefix) + deviceId;
    std::string line = DevicePath{deviceId, sensorId, "1", value}.toString();
    return link_->publish(topic, line, 1);
}

}  // namespace localcloud
