// How long the broker plug-in holds back a source whose sign-ins failed, and what it answers
// without the slow check while it does.
#include <gtest/gtest.h>

#include <vector>

#include "localcloud/plugin/SignInBackoff.h"

using localcloud::SignInAttempt;
using localcloud::SignInBackoff;
using std::chrono::milliseconds;
using Verdict = SignInBackoff::Verdict;

namespace {

const SignInBackoff::Clock::time_point kStart{};
constexpr const char* kHome = "127.0.0.1";  // the device's address, shared with a stranger
constexpr const char* kDevice = "105B0000000000A1";
constexpr const char* kCredential = "salt:hash:20000";

SignInAttempt attempt(const std::string& secret, const std::string& address = kHome,
                      const std::string& credential = kCredential) {
    return {address, kDevice, secret, credential};
}

TEST(SignInBackoffTest, EachFailureDoublesTheWaitUpToItsCeiling) {
    SignInBackoff backoff;
    auto now = kStart;
    for (milliseconds expected : {milliseconds(100), milliseconds(200), milliseconds(400), milliseconds(800),
                                  milliseconds(1600), milliseconds(2000), milliseconds(2000)}) {
        ASSERT_TRUE(backoff.mayCheck(kHome, kDevice, now));
        ASSERT_EQ(backoff.judge(attempt("wrong"), now), Verdict::Check);
        EXPECT_EQ(backoff.failed(attempt("wrong"), now), expected);
        EXPECT_FALSE(backoff.mayCheck(kHome, kDevice, now + expected - milliseconds(1)));
        EXPECT_EQ(backoff.judge(attempt("wrong"), now + expected - milliseconds(1)), Verdict::Refuse);
        now += expected;
    }
}

TEST(SignInBackoffTest, OnlyTheSourceThatFailedWaitsAndASuccessForgetsIt) {
    SignInBackoff backoff;
    backoff.failed(attempt("wrong"), kStart);
    backoff.failed(attempt("wrong"), kStart + milliseconds(100));
    EXPECT_FALSE(backoff.mayCheck(kHome, kDevice, kStart + milliseconds(150)));
    EXPECT_TRUE(backoff.mayCheck("127.0.0.2", kDevice, kStart + milliseconds(150)));
    EXPECT_TRUE(backoff.mayCheck(kHome, "105B0000000000B2", kStart + milliseconds(150)));
    backoff.succeeded(attempt("right"), kStart + milliseconds(150));
    EXPECT_TRUE(backoff.mayCheck(kHome, kDevice, kStart + milliseconds(150)));
    EXPECT_EQ(backoff.failed(attempt("wrong"), kStart + milliseconds(150)), milliseconds(100));
}

// Sources are told apart by address and user name as a pair, not by the two written together.
TEST(SignInBackoffTest, SourcesThatDifferOnlyWhereAddressAndUserNameMeetAreKeptApart) {
    struct Pair {
        const char* address;
        const char* username;
    };
    const std::pair<Pair, Pair> rows[] = {
        {{"10.0.0.1", "2user"}, {"10.0.0.12", "user"}},
        {{"10.0.0.12", "user"}, {"10.0.0.1", "2user"}},
        {{"::1", "105B0000000000A1"}, {"::", "1105B0000000000A1"}},
    };
    for (const auto& [failing, other] : rows) {
        SignInBackoff backoff;
        backoff.failed({failing.address, failing.username, "wrong", kCredential}, kStart);
        EXPECT_FALSE(backoff.mayCheck(failing.address, failing.username, kStart)) << failing.address;
        EXPECT_TRUE(backoff.mayCheck(other.address, other.username, kStart))
            << other.address << " + " << other.username << " is held back for " << failing.address << " + "
            << failing.username;
        EXPECT_EQ(backoff.judge({other.address, other.username, "wrong", kCredential}, kStart), Verdict::Check);
    }
}

TEST(SignInBackoffTest, AQuietSourceStartsAgainAndMadeUpNamesDoNotPileUp) {
    SignInBackoff backoff;
    for (int i = 0; i < 5; ++i) backoff.failed(attempt("wrong"), kStart + milliseconds(i));
    // A minute after its last wait ended it is a new source.
    EXPECT_EQ(backoff.failed(attempt("wrong"), kStart + std::chrono::seconds(70)), milliseconds(100));

    auto now = kStart + std::chrono::seconds(100);
    for (int i = 0; i < 20000; ++i) {
        backoff.failed({kHome, "name-" + std::to_string(i), "wrong", ""}, now);
        now += milliseconds(1);
    }
    EXPECT_LE(backoff.sources(), SignInBackoff::kManySources);
}

// While a stranger at the device's address keeps the address held back, the device's right key
// is let in; what the stranger sends costs no more checks than the back-off allows.
TEST(SignInBackoffTest, WhileHeldBackTheRightKeyIsLetInAndTheStrangerStaysOut) {
    // A step at `at` ms: an attempt with `secret`, what the back-off answers, and for Check what
    // the slow check says (the right key is "right", unless the stored credential changed).
    struct Step {
        int at;
        const char* secret;
        Verdict expected;
        const char* credential = kCredential;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"the key that last passed comes back while a stranger repeats a wrong one",
         {{0, "right", Verdict::Check},
          {10, "wrong", Verdict::Check},
          {30, "wrong", Verdict::Refuse},
          {50, "right", Verdict::Admit},
          {60, "wrong", Verdict::Check},
          {70, "right", Verdict::Admit}}},
        {"the key that last passed comes back while a stranger rotates secrets",
         {{0, "right", Verdict::Check},
          {10, "wrong-1", Verdict::Check},
          {20, "wrong-2", Verdict::Refuse},
          {30, "wrong-3", Verdict::Refuse},
          {40, "right", Verdict::Admit}}},
        {"the first sign-in of a run, past a stranger repeating a wrong key",
         {{0, "wrong", Verdict::Check}, {20, "wrong", Verdict::Refuse}, {40, "right", Verdict::Check}}},
        {"a device re-keyed since its key passed is not let in by the old one",
         {{0, "right", Verdict::Check},
          {10, "wrong", Verdict::Check},
          {20, "right", Verdict::Refuse, "salt2:hash2:20000"}}},
        {"a stranger rotating secrets gets no check before its hold ends",
         {{0, "wrong-1", Verdict::Check},
          {20, "wrong-2", Verdict::Refuse},
          {40, "wrong-3", Verdict::Refuse},
          {60, "right", Verdict::Refuse},
          {100, "wrong-4", Verdict::Check},
          {120, "wrong-5", Verdict::Refuse}}},
        {"a stranger mixing repeats with new secrets gets a few checks more, then none",
         {{0, "wrong-1", Verdict::Check},
          {10, "wrong-1", Verdict::Refuse},
          {20, "wrong-2", Verdict::Check},
          {30, "wrong-3", Verdict::Check},
          {40, "wrong-2", Verdict::Refuse},
          {50, "wrong-4", Verdict::Check},
          {60, "wrong-5", Verdict::Refuse},
          {70, "wrong-1", Verdict::Refuse},
          {80, "wrong-6", Verdict::Refuse}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SignInBackoff backoff;
        for (const auto& step : c.steps) {
            SCOPED_TRACE(step.at);
            auto now = kStart + milliseconds(step.at);
            auto tried = attempt(step.secret, kHome, step.credential);
            ASSERT_EQ(backoff.judge(tried, now), step.expected);
            bool passes = std::string(step.secret) == "right" && std::string(step.credential) == kCredential;
            if (step.expected == Verdict::Admit || (step.expected == Verdict::Check && passes)) {
                backoff.succeeded(tried, now);
            } else if (step.expected == Verdict::Check) {
                backoff.failed(tried, now);
            }
        }
    }
}

TEST(SignInBackoffTest, WhatIsKeptIsBounded) {
    SignInBackoff backoff;
    auto now = kStart;
    // Secrets that failed: the newest few of a source's.
    for (int i = 0; i <= 20; ++i) backoff.failed(attempt("wrong-" + std::to_string(i)), now);
    const auto kept = 21 - static_cast<int>(SignInBackoff::kRememberedFailures);
    EXPECT_EQ(backoff.judge(attempt("wrong-20"), now), Verdict::Refuse);
    EXPECT_EQ(backoff.judge(attempt("wrong-" + std::to_string(kept)), now), Verdict::Refuse);
    EXPECT_EQ(backoff.judge(attempt("wrong-" + std::to_string(kept - 1)), now), Verdict::Check) << "forgotten";
    // Keys that passed: one for each user name, the oldest making room.
    for (std::size_t i = 0; i < SignInBackoff::kManySources + 10; ++i) {
        backoff.succeeded({kHome, "token-" + std::to_string(i), "password", kCredential}, now);
        now += milliseconds(1);
    }
    EXPECT_EQ(backoff.remembered(), SignInBackoff::kManySources);
}

// With a key kept for as many user names as it keeps, a new one takes the place of the key that
// passed longest ago: not the newest, and not the first one kept once it has passed again since.
TEST(SignInBackoffTest, WithEveryPassedKeyKeptTheOneThatPassedLongestAgoMakesRoom) {
    SignInBackoff backoff;
    auto now = kStart;
    auto name = [](std::size_t i) { return "token-" + std::to_string(i); };
    auto passing = [&](std::size_t i) {
        return SignInAttempt{kHome, name(i), "password-" + std::to_string(i), kCredential};
    };
    const std::size_t full = SignInBackoff::kManySources;
    for (std::size_t i = 0; i < full; ++i) {
        backoff.succeeded(passing(i), now);
        now += milliseconds(1);
    }
    // The first one kept passes again: "token-1" has now passed longest ago.
    backoff.succeeded(passing(0), now);
    now += milliseconds(1);
    ASSERT_EQ(backoff.remembered(), full);
    backoff.succeeded(passing(full), now);
    EXPECT_EQ(backoff.remembered(), full);

    // Whether the name's key is still let in unchecked while a failure holds its source back.
    auto letIn = [&](std::size_t i) {
        backoff.failed({kHome, name(i), "wrong", kCredential}, now);
        return backoff.judge(passing(i), now) == Verdict::Admit;
    };
    EXPECT_FALSE(letIn(1)) << "the key that passed longest ago is still kept";
    for (std::size_t i : {std::size_t(0), std::size_t(2), full - 1, full}) {
        EXPECT_TRUE(letIn(i)) << name(i) << " was forgotten";
    }
}

}  // namespace
