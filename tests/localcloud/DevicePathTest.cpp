/*
 * Tests four things. It parses device messages of the form /id/S<sensor>/number/data and checks
 * device ids. It checks the request signature hash over sorted parameters. It parses the default
 * app key list.
 */
#include <gtest/gtest.h>

#include "localcloud/cloud/RequestSignature.h"
#include "localcloud/common/DevicePath.h"

using localcloud::DevicePath;

namespace {

TEST(DevicePath, ReadsTheFivePartsOfADeviceMessage) {
    // The trailing newline is not kept, so toString rebuilds the path without it; the S before the
    // sensor is stripped from the sensor field.
    auto path = DevicePath::parse("/105B000000000001/S00/1/1,0,2\n");
    ASSERT_TRUE(path);
    EXPECT_EQ(path->deviceId, "105B000000000001");
    EXPECT_EQ(path->sensor, "00");
    EXPECT_EQ(path->number, "1");
    EXPECT_EQ(path->data, "1,0,2");
    EXPECT_EQ(path->toString(), "/105B000000000001/S00/1/1,0,2");

    // A sensor may be negative, as -1 here, and still parses.
    auto online = DevicePath::parse("/105B000000000001/S-1/1/0");
    ASSERT_TRUE(online);
    EXPECT_EQ(online->sensor, "-1");
}

TEST(DevicePath, RefusesWhatIsNotADevicePath) {
    // Each text lacks something: a leading slash, the data part, the device id, the S before the
    // sensor, or a sensor after the S.
    for (const char* text : {"", "/", "cmd/105B000000000001", "/105B000000000001/S00/1", "//S00/1/1",
                             "/105B000000000001/X00/1/1", "/105B000000000001/S/1/1", "105B000000000001/S00/1/1"}) {
        EXPECT_FALSE(DevicePath::parse(text)) << text;
    }
}

TEST(DevicePath, DeviceIdsAreSixteenCharactersOfTheCompany) {
    EXPECT_TRUE(localcloud::isDeviceId("105B000000000001"));
    // A different prefix, fifteen characters, or a slash inside the sixteen are each refused.
    EXPECT_FALSE(localcloud::isDeviceId("105C000000000001"));
    EXPECT_FALSE(localcloud::isDeviceId("105B00000000001"));
    EXPECT_FALSE(localcloud::isDeviceId("105B00000000/001"));
}

TEST(RequestSignature, HashesSecretSortedPairsAndSecretWithoutSeparators) {
    // MD5 of "Sa1b2S", computed with md5sum.
    localcloud::Parameters params{{"b", "2"}, {"a", "1"}, {"sign", "ignored"}};
    // The sign pair is left out of the hash, and the other pairs go in key order whatever order
    // they were given.
    EXPECT_EQ(localcloud::computeSignature(params, "S"), "DB08FDC3F25263430791ACF66D2DE0C9");
}

TEST(AppKeys, ParsesPairsAndRefusesBrokenEntries) {
    localcloud::AppKeys keys(localcloud::kDefaultAppKeys);
    // An id missing from the list gives an empty optional rather than a throw.
    EXPECT_EQ(keys.size(), 6u);
    EXPECT_EQ(keys.secretFor("300758").value_or(""), "9B28FB600F7578DE7327F5004A7568D9");
    EXPECT_FALSE(keys.secretFor("300700"));
    // An entry without a colon, or with nothing after it, makes the constructor throw
    // invalid_argument.
    EXPECT_THROW(localcloud::AppKeys("300715"), std::invalid_argument);
    EXPECT_THROW(localcloud::AppKeys("300715:"), std::invalid_argument);
}

}  // namespace
