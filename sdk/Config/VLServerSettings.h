#pragma once
// Deployment values of the SDK: the hosts it talks to and the CA file it trusts. Each is read at
// use (environment first, then the main bundle's Info, then the default), so a value set before
// the SDK's set-up runs is the one used.
#include <cstdint>
#include <optional>
#include <string>

namespace VLServerSettings {

// Host names, optionally with ":port"; no scheme.
std::string apiHostProduction();
std::string apiHostTest();
std::string pushHostProduction();
std::string pushHostTest();
std::string crashHost();
std::string appStoreHost();
// PEM file of the certificate authorities that HTTPS peers must chain to; empty = the system's.
std::string caFile();
// Seconds a request may take before it fails with the platform's time-out code; 60 unless set to
// a whole number above 0.
long requestTimeout();
// Seconds the command of a control screen may take (the sensor control, "/sensor/control"), which
// a person waits for after a tap: 10 unless set to a whole number above 0 (VELMORA_CONTROL_TIMEOUT),
// and never more than requestTimeout().
long controlTimeout();
// The time-out of a request to `url`: controlTimeout() for the control screens' command, else
// requestTimeout() (other paths that end in "/control", the device-data query among them, too).
long requestTimeoutFor(const std::string& url);
// Where a new device's own access point listens for the soft-AP exchange: 192.168.1.1 and 2000
// unless set (VELMORA_SOFTAP_HOST, VELMORA_SOFTAP_PORT); a port that is not 1 to 65535 reads as
// the default.
std::string softAPHost();
uint16_t softAPPort();

// The web host that serves the SMNT parameters ("connectpre.json"), production and test
// (VELMORA_WEB_HOST_PRODUCTION, VELMORA_WEB_HOST_TEST).
std::string webHostProduction();
std::string webHostTest();

// Where the broadcast provisioning methods send: the broadcast address (VELMORA_BROADCAST_HOST,
// 255.255.255.255), the SMNT discovery port (VELMORA_SMNT_PORT, 4000), the length channel of
// AirKiss and SmartLink (VELMORA_LENGTH_PORT, 8300), the phone's port for the AirKiss echo
// (VELMORA_AIRKISS_ECHO_PORT, 10000) and the port of the multicast frames (VELMORA_MULTICAST_PORT,
// 8888). A port that is not 1 to 65535 reads as the default.
std::string broadcastHost();
uint16_t smntPort();
uint16_t lengthChannelPort();
uint16_t airKissEchoPort();
uint16_t multicastPort();

// The interface whose IPv4 address SmartLink's second packet carries (VELMORA_SMARTLINK_INTERFACE);
// empty: the first wireless interface.
std::string smartLinkInterface();
// The key of SmartLink's keystream (VELMORA_SMARTLINK_KEY, "Qvj"; an empty value reads as it).
std::string smartLinkKey();
// The AES key of the multicast frames (VELMORA_MULTICAST_KEY), its first 16 bytes. There is no
// built-in key: none when it is not set or shorter than 16 bytes.
std::optional<std::string> multicastKey();

}  // namespace VLServerSettings
