#pragma once
// One received message as handed to a client's message handler.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class MQTTMessage {
public:
    MQTTMessage(std::string topic, std::vector<uint8_t> payload, unsigned qos, bool retain, uint16_t mid);

    uint16_t mid;
    std::string topic;
    std::vector<uint8_t> payload;
    unsigned qos;
    bool retained;

    // The payload as UTF-8 text; none when the bytes are not valid UTF-8.
    std::optional<std::string> payloadString() const;
};
