#pragma once
// The program's own push client, made once per process: an MQTT client named after the phone's
// vendor identifier that signs in with the account file (LHAccount) and turns status and online
// topics into notifications. Nothing in the program's live road starts it (the SDK's push channel
// serves the screens). Topics are handled on the main queue.
#include <atomic>
#include <memory>
#include <string>

#include "sdk/MQTTKit/MQTTClient.h"

// Posted with {"deviceData": [the status fields]} for a status topic of the open device.
inline constexpr const char* MQTTPushDeviceData = "MQTTPushDeviceData";
// Posted with {"deviceID": ..., "deviceIsOnlind": "0" or "1"} for an online topic of any device.
inline constexpr const char* MQTTPushDveiceIsOnlind = "MQTTPushDveiceIsOnlind";

class MqttClient : public MQTTClient {
public:
    // The one instance: made on first use with the vendor identifier, on the push port.
    static std::shared_ptr<MqttClient> sharedClient();

    // Made through MQTTClient::make<MqttClient>(clientId).
    MqttClient(Passkey key, const std::string& clientId);

    // The last connection attempt was accepted. Set on the client's queue, read anywhere.
    std::atomic<bool> isConnectPushServer{false};

    // Signs in with the account file's name and password (none without a file), installs the topic
    // handler and connects to the test push host.
    void connnectMQTTServer();

    // One topic, on the main queue: "/<device>/S00/<n>/<fields>" of the open device updates the
    // record and posts the fields; "/<device>/S-1/<n>/<0|1>" of any device posts the online word
    // (the open device's record takes it first). Anything else, or too short, does nothing.
    static void handleTopic(const std::string& topic);
};
