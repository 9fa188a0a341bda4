#include "localcloud/cloud/DeviceBridge.h"

#include <mosquitto.h>

#include <cstdio>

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
    // A fresh random password each start: only its hash is stored, for the broker plug-in.
    std::string password = randomHex(24);
    store_.setServiceCredential(schema::kServiceName, PasswordHash::make(password));
    link_ = std::make_unique<BrokerLink>(
        BrokerLink::Settings{schema::kServiceName, schema::kServiceName, password, host_, port_, 30, std::nullopt},
        [](BrokerLink& link) { link.subscribe("#", 0); },
        [this](const mosquitto_message& message) { onMessage(message); });
    link_->start();
}

bool DeviceBridge::connected() const { return link_ && link_->connected(); }

void DeviceBridge::onMessage(const mosquitto_message& message) {
    auto path = DevicePath::parse(message.topic);
    if (!path || !isDeviceId(path->deviceId)) return;
    try {
        if (path->sensor == "-1" && (path->data == "0" || path->data == "1")) {
            store_.setDeviceOnline(path->deviceId, path->data == "1");
        } else if (path->sensor == "00") {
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
