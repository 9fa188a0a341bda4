// SmartLink 600's encoder on its own, with no socket: a cycle's lengths read back by the simulated
// air cleaner's decoder (code of its own), and the test burst.
#include <gtest/gtest.h>

#include "localcloud/simulator/provisioning/SmartLinkDecoder.h"
#include "sdk/Config/VLSmartLink600Encoder.h"
#include "tests/support/ProvisioningFrames.h"

namespace {

using namespace provisioningtest;

// For both keys and each sample network, one cycle is flattened into alternating sequence and data
// lengths and fed to the simulator's own decoder. That decoder must see the marker and recover the
// ssid, the password and the phone address.
TEST(SmartLink600Encoder, ACycleDecodesToTheNetworkThePasswordAndTheAddress) {
    const std::array<uint8_t, 4> address{192, 0, 2, 23};
    for (const std::string key : {"Qvj", "Key"}) {
        VLSmartLink600Encoder encoder(key);
        for (const auto& network : networks()) {
            auto packets = VLSmartLink600Encoder::packets(network.ssid, network.password, address);
            ASSERT_TRUE(packets) << network.label;
            Lengths lengths;
            for (const auto& pair : encoder.cycle(*packets)) {
                lengths.push_back(pair.sequenceLength);
                lengths.push_back(pair.dataLength);
            }
            // There are 4 * 10 plus 7 * 10 fixed positions, then five per character of ssid and
            // password plus five more. A 7-character ssid with a 2-character password gives 40 +
            // 70 + (7 + 2 + 1) * 5 = 160 positions, and so 320 lengths.
            size_t positions = 4 * 10 + 7 * 10 + (network.ssid.size() + network.password.size() + 1) * 5;
            EXPECT_EQ(lengths.size(), 2 * positions) << network.label;
            localcloud::SmartLinkDecoder decoder(key);
            auto results = decodeAll(decoder, lengths);
            ASSERT_FALSE(results.empty()) << network.label << " " << key;
            EXPECT_TRUE(decoder.markerSeen()) << network.label;
            EXPECT_EQ(results[0].ssid, network.ssid) << network.label;
            EXPECT_EQ(results[0].password, network.password) << network.label;
            EXPECT_EQ(results[0].phoneAddress, address) << network.label;
        }
    }
}

// Six hundred lengths cycling 1, 2, 3, 4: index 0 holds 1, index 5 holds 2, index 599 holds 4.
TEST(SmartLink600Encoder, TheTestBurstIs150TimesOneToFour) {
    auto burst = VLSmartLink600Encoder::testBurst();
    ASSERT_EQ(burst.size(), 600u);
    for (size_t i = 0; i < burst.size(); ++i) EXPECT_EQ(burst[i], i % 4 + 1) << i;
}

}  // namespace
