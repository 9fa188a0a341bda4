#pragma once
// Deployment values of the SDK: the hosts it talks to and the CA file it trusts. Each is read at
// use (environment first, then the main bundle's Info, then the default), so a value set before
// the SDK's set-up runs is the one used.
#include <cstdint>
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
// Where a new device's own access point listens for the soft-AP exchange: 192.168.1.1 and 2000
// unless set (VELMORA_SOFTAP_HOST, VELMORA_SOFTAP_PORT); a port that is not 1 to 65535 reads as
// the default.
std::string softAPHost();
uint16_t softAPPort();

}  // namespace VLServerSettings
