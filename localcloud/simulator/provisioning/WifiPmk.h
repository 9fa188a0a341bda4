#pragma once
// The WPA pre-shared key derivation (IEEE 802.11i): PBKDF2-HMAC-SHA1 of the passphrase with the
// network name as salt, 4096 rounds, 32 bytes. The multicast frames carry it beside the password
// so that a receiver can tell a damaged password from a good one.
#include <string>
#include <string_view>

namespace localcloud {

// 32 raw bytes.
std::string wifiPmk(std::string_view password, std::string_view ssid);

}  // namespace localcloud
