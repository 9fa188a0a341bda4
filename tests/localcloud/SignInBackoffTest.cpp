// How long the broker plug-in holds back a source whose sign-ins failed.
#include <gtest/gtest.h>

#include "localcloud/plugin/SignInBackoff.h"

using localcloud::SignInBackoff;
using std::chrono::milliseconds;

namespace {

const SignInBackoff::Clock::time_point kStart{};

TEST(SignInBackoffTest, EachFailureDoublesTheWaitUpToItsCeiling) {
    SignInBackoff backoff;
    auto now = kStart;
    for (milliseconds expected : {milliseconds(100), milliseconds(200), milliseconds(400), milliseconds(800),
                                  milliseconds(1600), milliseconds(2000), milliseconds(2000)}) {
        ASSERT_TRUE(backoff.mayCheck("127.0.0.1", "105B0000000000A1", now));
        EXPECT_EQ(backoff.failed("127.0.0.1", "105B0000000000A1", now), expected);
        EXPECT_FALSE(backoff.mayCheck("127.0.0.1", "105B0000000000A1", now + expected - milliseconds(1)));
        now += expected;
    }
}

TEST(SignInBackoffTest, OnlyTheSourceThatFailedWaitsAndASuccessForgetsIt) {
    SignInBackoff backoff;
    backoff.failed("127.0.0.1", "105B0000000000A1", kStart);
    backoff.failed("127.0.0.1", "105B0000000000A1", kStart + milliseconds(100));
    EXPECT_FALSE(backoff.mayCheck("127.0.0.1", "105B0000000000A1", kStart + milliseconds(150)));
    EXPECT_TRUE(backoff.mayCheck("127.0.0.2", "105B0000000000A1", kStart + milliseconds(150)));
    EXPECT_TRUE(backoff.mayCheck("127.0.0.1", "105B0000000000B2", kStart + milliseconds(150)));
    backoff.succeeded("127.0.0.1", "105B0000000000A1");
    EXPECT_TRUE(backoff.mayCheck("127.0.0.1", "105B0000000000A1", kStart + milliseconds(150)));
    EXPECT_EQ(backoff.failed("127.0.0.1", "105B0000000000A1", kStart + milliseconds(150)), milliseconds(100));
}

TEST(SignInBackoffTest, AQuietSourceStartsAgainAndMadeUpNamesDoNotPileUp) {
    SignInBackoff backoff;
    for (int i = 0; i < 5; ++i) backoff.failed("127.0.0.1", "105B0000000000A1", kStart + milliseconds(i));
    // A minute after its last wait ended it is a new source.
    EXPECT_EQ(backoff.failed("127.0.0.1", "105B0000000000A1", kStart + std::chrono::seconds(70)), milliseconds(100));

    auto now = kStart + std::chrono::seconds(100);
    for (int i = 0; i < 20000; ++i) {
        backoff.failed("127.0.0.1", "name-" + std::to_string(i), now);
        now += milliseconds(1);
    }
    EXPECT_LE(backoff.sources(), 4096u);
}

}  // namespace
