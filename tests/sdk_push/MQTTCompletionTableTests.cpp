#include <gtest/gtest.h>

#include "sdk/MQTTKit/MQTTCompletionTable.h"

namespace {

TEST(MQTTCompletionTable, AcknowledgementAfterRegistrationRunsTheHandlerOnce) {
    MQTTCompletionTable<int> table;
    std::vector<int> calls;
    table.willRegister();
    EXPECT_FALSE(table.didRegister(true, 7, [&](int mid) { calls.push_back(mid); }));
    EXPECT_EQ(table.size(), 1u);
    auto ready = table.complete(7, 7);
    ASSERT_TRUE(ready);
    ready();
    EXPECT_EQ(calls, std::vector<int>{7});
    EXPECT_EQ(table.size(), 0u);
    EXPECT_FALSE(table.complete(7, 7)) << "a second acknowledgement finds nothing";
}

// The broker may answer before the caller has stored its handler: the handler must still run,
// and nothing may stay behind in the table.
TEST(MQTTCompletionTable, AcknowledgementBeforeRegistrationIsNotLost) {
    MQTTCompletionTable<std::vector<int>> table;
    std::vector<int> granted;
    table.willRegister();
    EXPECT_FALSE(table.complete(3, {1, 0}));
    auto ready = table.didRegister(true, 3, [&](std::vector<int> qos) { granted = std::move(qos); });
    ASSERT_TRUE(ready);
    ready();
    EXPECT_EQ(granted, (std::vector<int>{1, 0}));
    EXPECT_EQ(table.size(), 0u);
}

TEST(MQTTCompletionTable, StrayAcknowledgementsAreForgottenOnceNoRegistrationIsUnderWay) {
    MQTTCompletionTable<> table;
    EXPECT_FALSE(table.complete(5)) << "nobody registers: nothing is kept";
    table.willRegister();
    EXPECT_FALSE(table.complete(6));  // another caller's id while one registration runs
    EXPECT_FALSE(table.didRegister(true, 9, [] {}));
    // The registration is over, so the stray id 6 must not complete a later handler.
    table.willRegister();
    EXPECT_FALSE(table.didRegister(true, 6, [] {}));
    EXPECT_EQ(table.size(), 2u);
}

TEST(MQTTCompletionTable, RefusedCallStoresNothingAndClearDropsPending) {
    MQTTCompletionTable<int> table;
    bool called = false;
    table.willRegister();
    EXPECT_FALSE(table.didRegister(false, 0, [&](int) { called = true; }));
    EXPECT_EQ(table.size(), 0u);
    table.willRegister();
    table.didRegister(true, 1, [&](int) { called = true; });
    table.clear();
    EXPECT_EQ(table.size(), 0u);
    EXPECT_FALSE(table.complete(1, 1));
    EXPECT_FALSE(called);
}

}  // namespace
