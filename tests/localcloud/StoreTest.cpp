// The cloud's store used by many threads at once, as the HTTPS workers and the broker link use it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "localcloud/cloud/DemoAccount.h"
#include "localcloud/cloud/Store.h"
#include "tests/support/TestSupport.h"

namespace {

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

    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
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

TEST(Store, MovedClockIsKeptInTheStore) {
    testsupport::TempDir dir("cloud-store-test");
    std::int64_t real = 1'800'000'000;
    {
        localcloud::Store store(dir.path() + "/cloud.sqlite", [&] { return real; });
        EXPECT_EQ(store.now(), real);
        store.advanceClock(7000);
        store.advanceClock(201);
        EXPECT_EQ(store.now(), real + 7201);
    }
    localcloud::Store reopened(dir.path() + "/cloud.sqlite", [&] { return real; });
    EXPECT_EQ(reopened.now(), real + 7201);
}

}  // namespace
