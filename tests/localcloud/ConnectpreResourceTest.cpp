/*
 * Checks that connectpreReply turns the two connectpre fields of a CloudConfig into a JSON array.
 * The array lists only the non-empty fields, in order, escapes quotes and passes multibyte text
 * through unchanged.
 */
#include <gtest/gtest.h>

#include "localcloud/cloud/CloudConfig.h"
#include "localcloud/cloud/ConnectpreResource.h"

namespace {

TEST(ConnectpreResource, ListsTheParametersThatAreSet) {
    struct Case {
        std::string first, second;
        const char* reply;
    } cases[] = {
        {"A", "B", R"(["A","B"])"},
        {"A", "", R"(["A"])"},
        {"", "", "[]"},
        {"a\"b", "家", R"(["a\"b","家"])"},
    };
    for (const auto& c : cases) {
        localcloud::CloudConfig config;
        config.connectpreFirst = c.first;
        config.connectpreSecond = c.second;
        // A fresh config per case, so a field set in one case never leaks into the next.
        EXPECT_EQ(localcloud::connectpreReply(config), c.reply);
    }
}

}  // namespace
