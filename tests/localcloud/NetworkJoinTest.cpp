/*
 * Tests how the simulated device joins a network. It checks the log line for decoded credentials
 * and the callback that runs only on the first join. It checks the answer to SMNT discovery texts
 * and logText, which escapes and shortens peer text for logs.
 */
#include <gtest/gtest.h>

#include "localcloud/common/LogText.h"
#include "localcloud/simulator/NetworkJoin.h"
#include "localcloud/simulator/SmntResponder.h"
#include "tests/support/LocalCloudPeers.h"

using localcloud::NetworkJoin;

namespace {

constexpr const char* kId = "105B000000000001";

TEST(NetworkJoin, LogsThePasswordOnlyAsItsDigest) {
    // The SSID appears both hex-encoded and escaped, with quotes and the line end as \x escapes;
    // the password appears only as its SHA-256 and byte count.
    std::string line = NetworkJoin::describe(kId, "airkiss", "Home \"5\"\n", "secret12");
    EXPECT_EQ(line,
              "aircleaner-sim: 105B000000000001 decoded airkiss ssid-hex=486f6d65202235220a ssid=\"Home "
              "\\x225\\x22\\x0a\" password-sha256=" +
                  localcloudtest::passwordDigest("secret12") + " password-bytes=8");
    EXPECT_EQ(line.find("secret12"), std::string::npos);
}

TEST(NetworkJoin, TheFirstNetworkJoinsOnce) {
    int joins = 0;
    // false means not yet on a network, so the first configured call runs the callback and later
    // ones do nothing.
    NetworkJoin waiting(kId, false, [&joins] { ++joins; });
    EXPECT_FALSE(waiting.joined());
    waiting.configured("smartlink600", "HomeNet", "secret12");
    waiting.configured("airkiss", "HomeNet", "secret12");
    EXPECT_TRUE(waiting.joined());
    EXPECT_EQ(joins, 1);

    // Built as already joined, it never runs the callback.
    NetworkJoin started(kId, true, [&joins] { ++joins; });
    started.configured("softap", "HomeNet", "secret12");
    EXPECT_EQ(joins, 1);  // it was on the network already
}

TEST(SmntResponder, AnswersDiscoveryTextsOnly) {
    for (const char* text : {"SMNT_0", "SMNT_1,1", "SMNT_abc,def"}) {
        // Any text starting with SMNT_ gets the same reply, carrying kId and the given number.
        EXPECT_EQ(localcloud::SmntResponder::answer(text, kId, "5"), "/105B000000000001/SMNT/1/5\n") << text;
    }
    // Case matters, the prefix must start the text, and SMNT without the underscore is refused.
    for (const char* text : {"", "SMNT", "smnt_0", "XSMNT_0"}) {
        EXPECT_EQ(localcloud::SmntResponder::answer(text, kId, "5"), "") << text;
    }
}

TEST(LogText, EscapesAndCutsWhatPeersSend) {
    // Quotes, backslashes, line ends and DEL become \x escapes, while a multibyte character passes
    // unchanged.
    EXPECT_EQ(localcloud::logText("ok \"q\" \\ \n\x7f 家"), "ok \\x22q\\x22 \\x5c \\x0a\\x7f 家");
    // 300 characters are cut to kLogTextLimit with ... appended; passing a limit of 300 keeps them
    // all.
    EXPECT_EQ(localcloud::logText(std::string(300, 'a')), std::string(localcloud::kLogTextLimit, 'a') + "...");
    EXPECT_EQ(localcloud::logText(std::string(300, 'a'), 300), std::string(300, 'a'));
}

}  // namespace
