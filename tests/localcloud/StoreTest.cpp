// The cloud's store used by many threads at once, as the HTTPS workers and the broker link use it.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

#include "localcloud/cloud/DemoAccount.h"
#include "localcloud/cloud/Store.h"
#include "tests/support/TestSupport.h"

namespace {

// An account of its own in a new store at `path`.
std::int64_t accountIn(const std::string& path) {
    // The Store goes out of scope on return, so a Store opened later on the same path starts
    // without this account in memory.
    localcloud::Store store(path);
    localcloud::Account account;
    account.mobile = "13800000041";
    account.userDigit = "1";
    return store.createAccount(account);
}

TEST(Store, EveryThreadReadsWhatWasWrittenBeforeItsRead) {
    testsupport::TempDir dir("cloud-store-test");
    localcloud::Store store(dir.path() + "/cloud.sqlite");
    localcloud::DemoAccount demo;
    demo.mobile = "13800000040";
    demo.password = "pw";
    demo.deviceId = "105B0000000000A1";
    demo.deviceKey = "device-key-A1";
    ASSERT_FALSE(localcloud::ensureDemoAccount(store, demo));
    auto account = store.accountByMobile("13800000040");
    ASSERT_TRUE(account);

    // The counter is atomic because all eight threads increment it.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // Each of eight threads runs 50 rounds of issuing, reading, superseding and re-reading a
        // token and writing the device status; a read that misses that thread's own earlier write
        // counts as a failure.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                auto token = store.issueToken(account->id, 7200, 86400);
                auto read = store.token(token.token);
                if (!read || read->superseded) ++failures;
                store.supersedeToken(token.token);
                read = store.token(token.token);
                if (!read || !read->superseded) ++failures;
                std::string status = "S00," + std::to_string(t) + "," + std::to_string(i);
                store.setDeviceStatus("105B0000000000A1", status);
                if (store.devicesOf(account->id).empty()) ++failures;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures, 0);
}

// Every request with a token looks it up: a token once known is answered without a read, and
// as it stands after each change.
TEST(Store, KnownTokensAreAnsweredWithoutAReadAndInStepWithChanges) {
    testsupport::TempDir dir("cloud-store-test");
    const std::int64_t account = accountIn(dir.path() + "/cloud.sqlite");
    std::string issuedEarlier;
    {
        // The token is issued through a separate Store on the same file, so the Store below knows
        // it only from disk.
        localcloud::Store earlier(dir.path() + "/cloud.sqlite");
        issuedEarlier = earlier.issueToken(account, 7200, 86400).token;
    }
    localcloud::Store store(dir.path() + "/cloud.sqlite");
    auto fresh = store.issueToken(account, 7200, 86400);
    // The count of reads begun so far is the baseline for the lookups below.
    auto reads = store.readsBegun();
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(store.token(fresh.token));
    EXPECT_EQ(store.readsBegun(), reads) << "a token issued here";
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(store.token(issuedEarlier));
    // Five lookups of the earlier token add exactly one read; after that it is answered from
    // memory.
    EXPECT_EQ(store.readsBegun(), reads + 1) << "a token of an earlier run: read once";
    EXPECT_FALSE(store.token("0123456789ABCDEF0123456789ABCDEF"));

    store.supersedeToken(fresh.token);
    EXPECT_TRUE(store.token(fresh.token)->superseded);
    EXPECT_FALSE(store.token(issuedEarlier)->superseded);
    // Revoking the account's tokens must reach both the token issued here and the one read from
    // disk.
    store.revokeTokensOf(account);
    EXPECT_TRUE(store.token(fresh.token)->revoked);
    EXPECT_TRUE(store.token(issuedEarlier)->revoked);
    auto after = store.issueToken(account, 7200, 86400);
    EXPECT_FALSE(store.token(after.token)->revoked) << "a token issued after the revocation lives";
}

// Tokens first read while another thread changes them are never kept as they were before.
TEST(Store, TokensReadWhileTheyChangeAreKeptAsChanged) {
    testsupport::TempDir dir("cloud-store-test");
    const std::int64_t account = accountIn(dir.path() + "/cloud.sqlite");
    std::vector<std::string> tokens;
    {
        localcloud::Store earlier(dir.path() + "/cloud.sqlite");
        for (int i = 0; i < 200; ++i) tokens.push_back(earlier.issueToken(account, 7200, 86400).token);
    }
    localcloud::Store store(dir.path() + "/cloud.sqlite");
    // Each token is first read and superseded at the same moment.
    std::barrier both(2);
    std::thread reader([&] {
        for (const auto& token : tokens) {
            both.arrive_and_wait();
            store.token(token);
        }
    });
    for (const auto& token : tokens) {
        both.arrive_and_wait();
        store.supersedeToken(token);
    }
    reader.join();
    int stale = 0;
    // Every token must read as superseded, whichever side of the race its first read landed on.
    for (const auto& token : tokens) stale += store.token(token)->superseded ? 0 : 1;
    EXPECT_EQ(stale, 0);
}

TEST(Store, MovedClockIsKeptInTheStore) {
    testsupport::TempDir dir("cloud-store-test");
    std::int64_t real = 1'800'000'000;
    {
        localcloud::Store store(dir.path() + "/cloud.sqlite", [&] { return real; });
        EXPECT_EQ(store.now(), real);
        // The two advances add up to an offset of 7201 seconds on top of the fixed clock value.
        store.advanceClock(7000);
        store.advanceClock(201);
        EXPECT_EQ(store.now(), real + 7201);
    }
    localcloud::Store reopened(dir.path() + "/cloud.sqlite", [&] { return real; });
    // A new Store on the same file, given the same clock, still reports the offset, so the offset
    // is kept in the file and not only in memory.
    EXPECT_EQ(reopened.now(), real + 7201);
}

}  // namespace
