#pragma once
// The push channel: one process-wide MQTT link to the platform's push broker, made with the
// signed-in user's stored token, kept up across lost links, network changes and returns to the
// foreground, and handing each device message to the one installed handler on the main queue.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sdk/Model/VLHardwareCMD.h"

class MQTTClient;

using VLMqttMessageBlock = std::function<void(const std::string& topic, const std::shared_ptr<VLHardwareCMD>& command)>;
using VLMqttPayloadBlock = std::function<void(const std::string& topic, const std::vector<uint8_t>& payload,
                                              const std::shared_ptr<VLHardwareCMD>& command)>;

// Posted (object none, no user info) after each accepted connection, on the client's queue, and
// on the main queue when the program returns to the foreground while connected.
inline constexpr const char* VLMqttConnectedNotification = "VLMqttConnectedNotification";

namespace VLMqtt {

// Makes the one channel: it starts watching the foreground event and the network's reachability.
void sharedVLMqtt();
// Connects when not connected and no attempt is under way; needs a stored token of at least 32
// characters.
void connect();
void disconnect();
// Install the one message handler; the last call of either wins, and takes effect before it
// returns. An empty block makes deliveries log only.
void receiveMessage(VLMqttMessageBlock block);
void receive(VLMqttPayloadBlock block);
bool isConnected();

// The channel's client, made on first use with the company identifier of that moment.
std::shared_ptr<MQTTClient> client();

// The push broker's port: setting VELMORA_PUSH_PORT (Info key "VelmoraPushPort"), default 1886.
uint16_t pushPort();

}  // namespace VLMqtt
