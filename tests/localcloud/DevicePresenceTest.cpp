// Which connection speaks for a device on the broker, and what its end tells the device's owner
// and the cloud.
#include <gtest/gtest.h>

#include "localcloud/plugin/DevicePresence.h"

using localcloud::DevicePresence;
using Ending = DevicePresence::Ending;

namespace {

constexpr const char* kDevice = "105B0000000000A1";

TEST(DevicePresenceTest, OnlyTheDevicesOwnConnectionsChangeWhatIsHeard) {
    // Connections are only compared: any distinct addresses do.
    char first{}, second{}, refused{};
    DevicePresence presence;
    presence.admitted(kDevice, &first);
    EXPECT_TRUE(presence.said(kDevice, &first, true));
    EXPECT_FALSE(presence.said(kDevice, &first, true)) << "said again: nothing new";
    EXPECT_FALSE(presence.said(kDevice, &refused, false)) << "not a connection of the device's";

    // A CONNECT the broker refused goes without a word, however often.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(presence.disconnected(&refused).ending, Ending::NotAdmitted);
    }
    EXPECT_TRUE(presence.online(kDevice));

    // A second login with the key takes over; the first one's end leaves the device online.
    presence.admitted(kDevice, &second);
    auto takenOver = presence.disconnected(&first);
    EXPECT_EQ(takenOver.ending, Ending::TakenOver);
    EXPECT_EQ(takenOver.deviceId, kDevice);
    EXPECT_TRUE(takenOver.wasOnline);
    EXPECT_EQ(presence.onlineDevices(), std::vector<std::string>{kDevice});
    EXPECT_FALSE(presence.said(kDevice, &first, false)) << "the first connection no longer speaks for it";

    // The connection that speaks for it ends: offline, once.
    auto left = presence.disconnected(&second);
    EXPECT_EQ(left.ending, Ending::Left);
    EXPECT_TRUE(left.wasOnline);
    EXPECT_FALSE(presence.online(kDevice));
    EXPECT_EQ(presence.disconnected(&second).ending, Ending::NotAdmitted);
}

TEST(DevicePresenceTest, ADeviceThatSaidGoodbyeLeavesWithoutASecondOfflineWord) {
    char first{};
    DevicePresence presence;
    presence.admitted(kDevice, &first);
    ASSERT_TRUE(presence.said(kDevice, &first, true));
    EXPECT_TRUE(presence.said(kDevice, &first, false));
    auto left = presence.disconnected(&first);
    EXPECT_EQ(left.ending, Ending::Left);
    EXPECT_FALSE(left.wasOnline);
    EXPECT_TRUE(presence.onlineDevices().empty());
}

}  // namespace
