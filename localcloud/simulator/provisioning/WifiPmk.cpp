/*
 * Derives the 32-byte WPA PMK with OpenSSL's PBKDF2-HMAC-SHA1. The password is the secret, the
 * SSID the salt, and it runs 4096 iterations.
 */
#include "localcloud/simulator/provisioning/WifiPmk.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace localcloud {

std::string wifiPmk(std::string_view password, std::string_view ssid) {
    std::string pmk(32, '\0');
    if (PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()),
                               reinterpret_cast<const unsigned char*>(ssid.data()), static_cast<int>(ssid.size()), 4096,
                               static_cast<int>(pmk.size()), reinterpret_cast<unsigned char*>(pmk.data())) != 1) {
        // OpenSSL returns 1 on success; any other value is a failure.
        throw std::runtime_error("PBKDF2 failed");
    }
    return pmk;
}

}  // namespace localcloud
