#pragma once
// Deployment values of the SDK: the hosts it talks to and the CA file it trusts. Each is read at
// use (environment first, then the main bundle's Info, then the default), so a value set before
// the SDK's set-up runs is the one used.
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

}  // namespace VLServerSettings
