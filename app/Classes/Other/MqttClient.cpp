/*
 * Runs the program's single push client. sharedClient makes it once on the push port.
 * connnectMQTTServer sets the account file's credentials, installs a handler that moves each topic
 * onto the main queue, works out host and port, and connects. handleTopic splits a topic on "/"
 * and picks a handler from kHandlers by the third part. statusTopic and onlineTopic write the
 * shared LHDeviceStatus record and post notifications. The connect callback holds the client
 * weakly and sets isConnectPushServer only on result 0.
 */
#include "app/Classes/Other/MqttClient.h"

#include "app/Classes/Main/LHAccount.h"
#include "app/Classes/Main/LHDeviceStatus.h"
#include "app/Classes/Main/LHStatusTopic.h"
#include "platform/DeviceIdentity.h"
#include "platform/NotificationCenter.h"
#include "platform/Queue.h"
#include "sdk/Config/VLServerSettings.h"
#include "sdk/Model/VLTextComponents.h"
#include "sdk/Tool/VLMqtt.h"

namespace {

// A status topic needs this many fields, an online or status topic this many "/" parts.
constexpr size_t kStatusFields = 5;
constexpr size_t kTopicParts = 5;

void statusTopic(const std::vector<std::string>& parts) {
    auto status = LHDeviceStatus::sharedDeviceStatus();
    // Only the open device's status is applied and posted; status topics of other devices are
    // dropped without a notification.
    if (parts[1] != status->deviceID) return;
    auto fields = VLTextComponents::split(parts[4], ',');
    // fields[4] is read below, so fewer than five fields, such as "1,0,0,0", changes nothing and
    // posts nothing.
    if (fields.size() < kStatusFields) return;
    status->isOn = LHStatusTopic::isTrue(fields[0]);
    status->isSmartMode = LHStatusTopic::isTrue(fields[4]);
    platform::NotificationCenter::defaultCenter()->post(MQTTPushDeviceData, nullptr,
                                                        nlohmann::json{{"deviceData", fields}});
}

void onlineTopic(const std::vector<std::string>& parts) {
    auto status = LHDeviceStatus::sharedDeviceStatus();
    // Unlike a status topic, an online topic is posted for every device; only the record update
    // depends on the device matching.
    if (parts[1] == status->deviceID) status->isOnlind = LHStatusTopic::isTrue(parts[4]);
    platform::NotificationCenter::defaultCenter()->post(
        MQTTPushDveiceIsOnlind, nullptr, nlohmann::json{{"deviceID", parts[1]}, {"deviceIsOnlind", parts[4]}});
}

struct TopicHandler {
    const char* sensor;
    void (*handle)(const std::vector<std::string>& parts);
};
// The third topic part selects the handler and the first match wins; a sensor code not listed here
// falls through and nothing happens.
constexpr TopicHandler kHandlers[] = {{"S00", statusTopic}, {"S-1", onlineTopic}};

// "host" or "host:port"; a port given with the host wins over the port setting.
std::pair<std::string, uint16_t> endpoint(std::string host, uint16_t port) {
    // Exactly one colon followed by one to five digits is taken as a port, so "h:1883" gives ("h",
    // 1883). Text with several colons, "h:", "h:80a" or "h:123456" stays whole with the setting's
    // port, and the five-digit limit keeps stoul from overflowing.
    auto colon = host.rfind(':');
    if (colon == std::string::npos || host.find(':') != colon || colon + 1 >= host.size() ||
        host.find_first_not_of("0123456789", colon + 1) != std::string::npos || host.size() - colon - 1 > 5) {
        return {host, port};
    }
    unsigned long value = std::stoul(host.substr(colon + 1));
    // A port of 0 or above 65535, such as "h:70000", also keeps the whole text and the setting's
    // port.
    if (value == 0 || value > 65535) return {host, port};
    return {host.substr(0, colon), static_cast<uint16_t>(value)};
}

}  // namespace

MqttClient::MqttClient(Passkey key, const std::string& clientId) : MQTTClient(key, clientId) {}

std::shared_ptr<MqttClient> MqttClient::sharedClient() {
    // Made and set up once: another set-up of a running client would drop its link.
    static const auto client = [] {
        // The vendor identifier is the client id; the port set here is set again from endpoint on
        // each connnectMQTTServer.
        auto made = MQTTClient::make<MqttClient>(platform::DeviceIdentity::current()->identifierForVendor());
        made->setPort(VLMqtt::pushPort());
        return made;
    }();
    return client;
}

void MqttClient::handleTopic(const std::string& topic) {
    // The data part of a status topic holds the commas, so the parts are read from the whole topic.
    auto parts = VLTextComponents::split(topic, '/');
    if (parts.size() < kTopicParts) return;
    for (const auto& handler : kHandlers) {
        if (parts[2] == handler.sensor) return handler.handle(parts);
    }
}

void MqttClient::connnectMQTTServer() {
    auto account = LHAccount::account();
    // Without an account file both the name and the password are cleared.
    setUsername(account ? account->usermame : std::nullopt);
    setPassword(account ? account->password : std::nullopt);
    setMessageHandler([](const std::shared_ptr<MQTTMessage>& message) {
        if (!message) return;
        std::string topic = message->topic;
        // The lambda captures a copy of the topic text rather than the message, and the handling
        // runs on the main queue, where the record is written and notifications are posted.
        platform::Queue::main()->async([topic] { handleTopic(topic); });
    });
    // A port written into the host setting overrides the push port setting.
    auto [host, port] = endpoint(VLServerSettings::pushHostTest(), VLMqtt::pushPort());
    setPort(port);
    // The connect callback holds the client weakly and does nothing if it is gone by then.
    std::weak_ptr<MqttClient> weak = std::static_pointer_cast<MqttClient>(shared_from_this());
    connectToHost(host, [weak](int rc) {
        auto self = weak.lock();
        // A nonzero result leaves the flag unchanged; nothing here sets it back to false.
        if (self && rc == 0) self->isConnectPushServer = true;
    });
}
