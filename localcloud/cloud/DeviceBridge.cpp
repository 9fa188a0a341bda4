#include "localcloud/cloud/DeviceBridge.h"

#include <mosquitto.h>

#include <cstdio>
#include <stdexcept>

#include "localcloud/cloud/Store.h"
#include "localcloud/common/DevicePath.h"
#include "localcloud/common/Hashing.h"
#include "localcloud/common/StoreSchema.h"

namespace localcloud {

DeviceBridge::DeviceBridge(Store& store, std::string host, int port)
    : store_(store), host_(std::move(host)), port_(port) {
    mosquitto_lib_init();
}

DeviceBridge::~DeviceBridge() {
    if (client_ != nullptr) {
        mosquitto_disconnect(client_);
        // The loop ends by itself after the disconnect; cancelling its thread could leave one of
        // the library's locks held when the handle is destroyed.
        mosquitto_loop_stop(client_, false);
        mosquitto_destroy(client_);
    }
    mosquitto_lib_cleanup();
}

void DeviceBridge::start() {
    // A fresh random password each start: only its hash is stored, for the broker plug-in.
    std::string password = randomHex(24);
    store_.setServiceCredential(schema::kServiceName, PasswordHash::make(password));

    client_ = mosquitto_new(schema::kServiceName, true, this);
    if (client_ == nullptr) throw std::runtime_error("cannot create the broker client");
    mosquitto_username_pw_set(client_, schema::kServiceName, password.c_str());
    mosquitto_connect_callback_set(client_, &DeviceBridge::onConnect);
    mosquitto_disconnect_callback_set(client_, &DeviceBridge::onDisconnect);
    mosquitto_message_callback_set(client_, &DeviceBridge::onMessage);
    mosquitto_reconnect_delay_set(client_, 1, 5, false);
    // connect_async fails at once only on bad arguments; the loop retries an unreachable broker.
    mosquitto_connect_async(client_, host_.c_str(), port_, 30);
    mosquitto_loop_start(client_);
}

void DeviceBridge::onConnect(mosquitto* client, void* self, int rc) {
    auto* bridge = static_cast<DeviceBridge*>(self);
    if (rc != 0) {
        std::fprintf(stderr, "localcloud: broker refused the cloud's client (%d)\n", rc);
        return;
    }
    bridge->connected_ = true;
    mosquitto_subscribe(client, nullptr, "#", 0);
}

void DeviceBridge::onDisconnect(mosquitto*, void* self, int) { static_cast<DeviceBridge*>(self)->connected_ = false; }

void DeviceBridge::onMessage(mosquitto*, void* self, const mosquitto_message* message) {
    auto* bridge = static_cast<DeviceBridge*>(self);
    auto path = DevicePath::parse(message->topic);
    if (!path || !isDeviceId(path->deviceId)) return;
    try {
        if (path->sensor == "-1" && (path->data == "0" || path->data == "1")) {
            bridge->store_.setDeviceOnline(path->deviceId, path->data == "1");
        } else if (path->sensor == "00") {
            bridge->store_.setDeviceStatus(path->deviceId, statusText(path->data));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "localcloud: cannot record device message: %s\n", e.what());
    }
}

bool DeviceBridge::sendControl(const std::string& deviceId, const std::string& sensorId, const std::string& value) {
    if (!connected_) return false;
    std::string topic = std::string(schema::kCommandTopicPrefix) + deviceId;
    std::string line = DevicePath{deviceId, sensorId, "1", value}.toString();
    return mosquitto_publish(client_, nullptr, topic.c_str(), static_cast<int>(line.size()), line.data(), 1, false) ==
           MOSQ_ERR_SUCCESS;
}

}  // namespace localcloud
