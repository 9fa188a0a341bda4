// JSON text from outside and its depth limit: objects and arrays, alone or mixed, are read up to
// exactly kJSONMaxDepth levels and refused whole one level deeper; the depth is that of the deepest
// branch, not the sum of its siblings.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/TextEncoding.h"

namespace {

using platform::kJSONMaxDepth;

// `depth` levels of containers around the number 1: "o" an object {"a": ...}, "a" an array [...];
// `kinds` repeats when it is shorter than the depth.
std::string nested(size_t depth, const std::string& kinds) {
    std::string open, close;
    for (size_t level = 0; level < depth; ++level) {
        bool object = kinds[level % kinds.size()] == 'o';
        open += object ? "{\"a\":" : "[";
        close.insert(0, object ? "}" : "]");
    }
    return open + "1" + close;
}

// How deep the value nests, following every branch.
size_t depthOf(const nlohmann::json& value) {
    size_t deepest = 0;
    if (value.is_object() || value.is_array()) {
        for (const auto& inner : value) deepest = std::max(deepest, depthOf(inner));
        return deepest + 1;
    }
    return 0;
}

TEST(JSONReadTest, NestingIsReadUpToTheLimitAndRefusedBeyondIt) {
    struct Case {
        const char* name;
        std::string text;
        bool read;
        size_t depth;  // of the value read
    };
    const std::string atLimitInArray = nested(kJSONMaxDepth - 1, "a");
    const std::string atLimitInObject = nested(kJSONMaxDepth - 1, "o");
    const std::vector<Case> cases = {
        {"a number", "1", true, 0},
        {"objects at the limit", nested(kJSONMaxDepth, "o"), true, kJSONMaxDepth},
        {"arrays at the limit", nested(kJSONMaxDepth, "a"), true, kJSONMaxDepth},
        {"objects and arrays at the limit", nested(kJSONMaxDepth, "oa"), true, kJSONMaxDepth},
        {"arrays and objects at the limit", nested(kJSONMaxDepth, "ao"), true, kJSONMaxDepth},
        {"objects one level deeper", nested(kJSONMaxDepth + 1, "o"), false, 0},
        {"arrays one level deeper", nested(kJSONMaxDepth + 1, "a"), false, 0},
        {"objects and arrays one level deeper", nested(kJSONMaxDepth + 1, "oa"), false, 0},
        {"arrays and objects one level deeper", nested(kJSONMaxDepth + 1, "ao"), false, 0},
        {"arrays far deeper", nested(100000, "a"), false, 0},
        {"objects far deeper", nested(100000, "o"), false, 0},
        // Each sibling closes before the next opens: the depth goes back down in between.
        {"siblings at the limit in an array", "[" + atLimitInArray + "," + atLimitInObject + "," + atLimitInArray + "]",
         true, kJSONMaxDepth},
        {"siblings at the limit in an object",
         "{\"x\":" + atLimitInObject + ",\"y\":" + atLimitInArray + ",\"z\":" + atLimitInObject + "}", true,
         kJSONMaxDepth},
        {"a sibling one level deeper after one at the limit",
         "[" + atLimitInArray + "," + nested(kJSONMaxDepth, "o") + "]", false, 0},
        {"a sibling one level deeper after one at the limit, in an object",
         "{\"x\":" + atLimitInObject + ",\"y\":" + nested(kJSONMaxDepth, "a") + "}", false, 0},
    };
    for (const auto& c : cases) {
        auto value = platform::readJSON(c.text);
        EXPECT_EQ(!value.is_discarded(), c.read) << c.name;
        if (c.read && !value.is_discarded()) {
            EXPECT_EQ(depthOf(value), c.depth) << c.name;
        }
    }
}

// What is read is the whole value: the innermost number and every member on the way.
TEST(JSONReadTest, AValueAtTheLimitIsReadWhole) {
    auto value = platform::readJSON(nested(kJSONMaxDepth, "oa"));
    ASSERT_FALSE(value.is_discarded());
    const nlohmann::json* inner = &value;
    for (size_t level = 0; level < kJSONMaxDepth; ++level) {
        ASSERT_TRUE(level % 2 == 0 ? inner->is_object() : inner->is_array()) << level;
        ASSERT_EQ(inner->size(), 1u) << level;
        inner = level % 2 == 0 ? &inner->at("a") : &inner->at(0);
    }
    EXPECT_EQ(*inner, 1);
}

}  // namespace
