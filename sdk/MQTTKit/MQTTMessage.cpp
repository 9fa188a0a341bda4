/*
 * Builds a received message by moving the topic and payload into its fields, and turns the payload
 * into text only after a strict UTF-8 check. isValidUTF8 reads one sequence at a time: the lead
 * byte gives its length, then the code point is assembled and checked.
 */
#include "sdk/MQTTKit/MQTTMessage.h"

#include <utility>

namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUTF8(const std::vector<uint8_t>& bytes) {
    size_t i = 0;
    const size_t n = bytes.size();
    while (i < n) {
        uint8_t c = bytes[i];
        size_t extra;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            // A byte that starts no sequence is refused here: a lone continuation byte (10xxxxxx)
            // or 0xF8 and above.
            return false;
        }
        // The sequence must fit: with n = 2, i = 0 and a three-byte lead (extra = 2), 2 >= 2
        // refuses the cut-off tail.
        if (i + extra >= n) return false;
        for (size_t k = 1; k <= extra; ++k) {
            uint8_t cc = bytes[i + k];
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // The smallest code point for each length catches overlong forms: C0 80 decodes to 0,
        // which is below 0x80.
        static const uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

}  // namespace

MQTTMessage::MQTTMessage(std::string topic, std::vector<uint8_t> payload, unsigned qos, bool retain, uint16_t mid)
    : mid(mid), topic(std::move(topic)), payload(std::move(payload)), qos(qos), retained(retain) {}

// An empty payload passes the check and gives an empty string, not none.
std::optional<std::string> MQTTMessage::payloadString() const {
    if (!isValidUTF8(payload)) return std::nullopt;
    return std::string(payload.begin(), payload.end());
}
