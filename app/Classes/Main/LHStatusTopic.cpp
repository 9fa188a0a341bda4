/*
 * Reads push topics and their status fields, and builds the push handler the screens install. The
 * handler parses each topic and records every online word. It then drops pushes for any device
 * other than the one in LHDeviceStatus. For the open device it either applies the online word or
 * stores a status record with its flags, and only afterwards calls the screen's callbacks. install
 * connects when needed before registering the handler.
 */
#include "app/Classes/Main/LHStatusTopic.h"

#include <algorithm>
#include <cctype>

#include "app/Classes/Control/LHLiveFeed.h"
#include "app/Classes/Main/LHDeviceStatus.h"
#include "app/Classes/Main/LHOnlineRecord.h"
#include "app/Classes/Other/MBProgressHUD+MJ.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "sdk/Model/VLTextComponents.h"

namespace {

// Returns the index of the first non-blank character, or text.size() when the text is all blanks.
size_t skipBlanks(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    return i;
}

}  // namespace

std::optional<LHStatusTopic> LHStatusTopic::parse(const std::string& topic) {
    LHStatusTopic out;
    // For "/abc/S00/1/1,0,2,3,1" the fields are "/abc/S00/1/1", "0", "2", "3" and "1". The first
    // field, split at "/", has the text before the leading "/" as part 0, so the device ID is part
    // 1.
    out.fields = VLTextComponents::split(topic, ',');
    auto parts = VLTextComponents::split(out.fields.front(), '/');
    // With fewer than five parts there is no part 4 to take as the value.
    if (parts.size() < 5) return std::nullopt;
    out.deviceID = parts[1];
    out.sensor = parts[2];
    out.value = parts[4];
    return out;
}

std::optional<bool> LHStatusTopic::onlineWord() const {
    if (sensor != "S-1") return std::nullopt;
    // Only the exact words "0" and "1" count; for example, "01" or "true" give none.
    if (value == "0") return false;
    if (value == "1") return true;
    return std::nullopt;
}

bool LHStatusTopic::isTrue(const std::string& text) {
    size_t i = skipBlanks(text);
    // Tracing "  -007": the blanks, the sign and both zeros are skipped, '7' is reached, and the
    // result is true. "000" runs out of text and gives false.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    while (i < text.size() && text[i] == '0') ++i;
    if (i >= text.size()) return false;
    char c = text[i];
    return (c >= '1' && c <= '9') || c == 'Y' || c == 'y' || c == 'T' || c == 't';
}

long long LHStatusTopic::wholeNumber(const std::string& text) {
    size_t i = skipBlanks(text);
    bool negative = false;
    // A sign is consumed even if no digits follow, and then the result is 0; "-12ab" gives -12.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long number = 0;
    // Far beyond any status value: a longer run of digits stops growing instead of overflowing.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        // Once the number reaches 10^17 it stops growing. The largest value it can reach is (10^17
        // - 1) * 10 + 9, just under 10^18, well inside long long's range of about 9.2 * 10^18.
        if (number < 100000000000000000LL) number = number * 10 + (text[i] - '0');
    }
    return negative ? -number : number;
}

std::string LHStatusTopic::hexNumber(const std::string& text) { return std::to_string(platform::textHexValue(text)); }

unsigned long long LHStatusTopic::hexValue(const std::string& text, unsigned long long highest) {
    // Values above `highest` are clamped to it.
    return std::min(platform::textHexValue(text), highest);
}

std::optional<unsigned long long> LHStatusTopic::hexReading(const std::string& text) {
    size_t i = skipBlanks(text);
    // The "0x" prefix is skipped only when both of its characters are present.
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) i += 2;
    size_t end = i;
    while (end < text.size() && std::isxdigit(static_cast<unsigned char>(text[end]))) ++end;
    // No hexadecimal digit after the optional prefix means no reading: "", " zz" and "0x" all end
    // here.
    if (end == i) return std::nullopt;
    while (i + 1 < end && text[i] == '0') ++i;
    // Sixteen hexadecimal digits fill 64 bits; more would be read as the largest number there is.
    if (end - i > 16) return std::nullopt;
    // The value itself comes from the same whole-text reader hexNumber uses, so both always agree
    // on the number.
    return platform::textHexValue(text);
}

VLMqttMessageBlock LHStatusTopic::statusHandler(std::function<void(const std::vector<std::string>&)> redraw,
                                                std::function<void()> onlineChanged) {
    return [redraw = std::move(redraw), onlineChanged = std::move(onlineChanged)](
               const std::string& topic, const std::shared_ptr<VLHardwareCMD>&) {
        // A topic that does not parse is dropped before anything is recorded, even if it is an
        // online word.
        auto push = parse(topic);
        if (!push) return;
        auto word = push->onlineWord();
        // Every online word is remembered, also another device's, for the list to show later.
        if (word) LHOnlineRecord::record(push->deviceID, *word);
        auto status = LHDeviceStatus::sharedDeviceStatus();
        if (push->deviceID != status->deviceID) return;
        // Online words return here, before the field-count check, so a short "S-1" topic still
        // takes effect. The flag is set before onlineChanged runs, so the callback sees the new
        // state.
        if (word) {
            showOnlineWord(*word);
            status->isOnlind = *word;
            LHLiveFeed::heard();
            if (onlineChanged) onlineChanged();
            return;
        }
        // A stray short topic is no status record: it never flips the power flag.
        if (push->fields.size() < kMinimumStatusFields) return;
        LHLiveFeed::heard();
        // The record and its flags are updated before redraw, so a redraw that reads
        // LHDeviceStatus sees this push. Reading fields[4] is within range because at least five
        // fields were required above.
        status->s00Array = push->fields;
        status->s00HeardAt = platform::Clock::now();
        // Power comes from part 4 of the path, that is, field 0 without the path.
        status->isOn = isTrue(push->value);
        status->isSmartMode = isTrue(push->fields[4]);
        status->isSleepMode = !isTrue(push->fields[1]);
        if (redraw) redraw(push->fields);
    };
}

void LHStatusTopic::install(VLMqttMessageBlock handler) {
    // A new connection is started only when none is up; the handler is installed in either case.
    if (!VLMqtt::isConnected()) VLMqtt::connect();
    VLMqtt::receiveMessage(std::move(handler));
}

void LHStatusTopic::showOnlineWord(bool online) {
    if (online) {
        MJ::showSuccess(platform::LocalizedString("deviceOnlin"));
    } else {
        MJ::showError(platform::LocalizedString("notOnlinedev"));
    }
}
