// The checks and ciphers under the simulator's provisioning decoders, on published known answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "localcloud/common/Hashing.h"
#include "localcloud/simulator/provisioning/Crc8.h"
#include "localcloud/simulator/provisioning/Rc4Keystream.h"
#include "localcloud/simulator/provisioning/WifiPmk.h"
#include "tests/support/Bytes.h"
#include "tests/support/ProvisioningFrames.h"

namespace {

using testsupport::bytes;

TEST(ProvisioningKnownAnswers, Crc8Variants) {
    EXPECT_EQ(localcloud::crc8Maxim(bytes("123456789")), 0xA1);
    EXPECT_EQ(localcloud::crc8Msb(bytes("123456789")), 0x37);
    EXPECT_EQ(localcloud::crc8Maxim({}), 0);
    EXPECT_EQ(localcloud::crc8Msb({}), 0);
    // A CRC appended to its data checks to zero.
    auto iot = bytes("iot");
    iot.push_back(localcloud::crc8Msb(iot));
    EXPECT_EQ(localcloud::crc8Msb(iot), 0);
}

TEST(ProvisioningKnownAnswers, SmartLinkKeystreamIsRc4) {
    auto key = localcloud::rc4Keystream("Key");
    std::string start(reinterpret_cast<const char*>(key.data()), 10);
    EXPECT_EQ(localcloud::hexBytes(start), "eb9f7781b734ca72a719");
    // The default key, all 256 bytes, against OpenSSL's RC4 with a 3-byte key.
    EXPECT_EQ(localcloud::rc4Keystream("Qvj"), provisioningtest::openSslRc4Keystream("Qvj"));
    EXPECT_THROW(localcloud::rc4Keystream(""), std::invalid_argument);
}

TEST(ProvisioningKnownAnswers, WpaPairwiseMasterKey) {
    EXPECT_EQ(localcloud::hexBytes(localcloud::wifiPmk("password", "IEEE")),
              "f42c6fc52df0ebef9ebb4b90b38a5f902e83fe1b135a70e23aed762e9710a12e");
    EXPECT_EQ(localcloud::hexBytes(localcloud::wifiPmk("ThisIsAPassword", "ThisIsASSID")),
              "0dc0d6eb90555ed6419756b9a15ec3e3209b63df707dd508d14581f8982721af");
}

}  // namespace
