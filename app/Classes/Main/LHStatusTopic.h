#pragma once
// The one reading of a device's push topic, shared by the device list and every control screen.
// A topic is "/<device id>/S<sensor>/<number>/<data>": for "S00" the data are the status fields
// joined by ",", for "S-1" the online word ("0" offline, "1" online). Splitting the whole topic at
// every "," gives the field list, whose element 0 still carries the four leading parts in front of
// field 0. Main thread only.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sdk/Tool/VLMqtt.h"

struct LHStatusTopic {
    // The status field list (element 0 with the path in front of field 0).
    std::vector<std::string> fields;
    std::string deviceID;  // part 1
    std::string sensor;    // part 2: "S00", "S-1", ...
    std::string value;     // part 4: field 0, or the online word

    // None for a topic whose element 0 has fewer than five "/"-parts: every handler ignores it.
    static std::optional<LHStatusTopic> parse(const std::string& topic);

    // Whether this is an online event, and the word it carries.
    std::optional<bool> onlineWord() const;

    // The platform's reading of a status text: true when, after blanks, a sign and zeros, it starts
    // with 1-9, "Y", "y", "T" or "t".
    static bool isTrue(const std::string& text);
    // The leading decimal digits (with a sign); 0 when there are none.
    static long long wholeNumber(const std::string& text);
    // The text read as unsigned hexadecimal (an optional "0x" in front, then up to the first other
    // character), written back in decimal ("4B" and "0x4B" -> "75"; none -> "0"). Every hexadecimal
    // status field is read this one way.
    static std::string hexNumber(const std::string& text);
    // A hexadecimal field as a number no larger than `highest`: where a reader shows no more, a
    // larger value is the most it shows (a text without a number is 0, as hexNumber reads it).
    static unsigned long long hexValue(const std::string& text, unsigned long long highest);
    // A measured value (PM2.5, temperature, humidity) as the device reports it, read as hexNumber
    // reads it, whatever its size; none when the field holds no number at all ("", "zz", a sign,
    // a bare "0x") or more digits than 64 bits hold. A value the device reports is never bounded
    // here: the worst air is a reading as well.
    static std::optional<unsigned long long> hexReading(const std::string& text);

    // A status record carries at least this many fields (the record reads fields 0, 1 and 4).
    static constexpr size_t kMinimumStatusFields = 5;

    // The handler each control screen installs: every online word is remembered (LHOnlineRecord);
    // pushes for another device or too short are ignored otherwise; "S-1" of the open device shows
    // "notOnlinedev" or "deviceOnlin", sets the record's online flag and then tells `onlineChanged`
    // (a screen that draws the online state redraws at once; the others keep their last state);
    // anything else with enough fields is a status record: the record takes the list and its
    // power, smart and sleep flags, then `redraw` gets the list. Either of the open device is the
    // live word the live feed waits for after a time without (LHLiveFeed::heard). The screen's
    // blocks hold the screen weakly.
    static VLMqttMessageBlock statusHandler(std::function<void(const std::vector<std::string>& fields)> redraw,
                                            std::function<void()> onlineChanged = nullptr);
    // What a screen does as it appears: connect when not connected, then install its handler, which
    // replaces any other.
    static void install(VLMqttMessageBlock handler);
    // Tells a device's online word: "deviceOnlin" as the good news it is (the success icon),
    // "notOnlinedev" as a failure (the error icon). Every passing message that the open device is
    // offline is this one.
    static void showOnlineWord(bool online);
};
