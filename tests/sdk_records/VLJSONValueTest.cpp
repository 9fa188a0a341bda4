// The conversion rules every record property follows, including values of the wrong JSON type.
#include <limits>

#include <gtest/gtest.h>

#include "sdk/Model/VLJSONValue.h"

namespace {

using nlohmann::json;

// Whole doubles print without a fraction (2.0 gives "2"), booleans give "1" or "0", and the
// unsigned maximum prints in full. Objects and arrays give nil.
TEST(VLJSONValue, TextFromEachJSONType) {
    struct Case {
        json value;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"abc", "abc"},
        {"", ""},
        {42, "42"},
        {-7, "-7"},
        {18446744073709551615ull, "18446744073709551615"},
        {1500000000000LL, "1500000000000"},
        {1.5, "1.5"},
        {2.0, "2"},
        {true, "1"},
        {false, "0"},
        {json::object({{"a", 1}}), std::nullopt},
        {json::array({1, 2}), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(VLJSONValue::text(c.value), c.expected) << c.value.dump();
}

// Doubles truncate toward zero (7.9 gives 7). Text may have spaces, "+" or an exponent, but
// trailing junk such as "12abc" gives 0. Values out of range clamp to the type's limits.
// "9007199254740993" is read exactly as int64 and clamps only for int32.
TEST(VLJSONValue, WholeNumbersFromEachJSONType) {
    struct Case {
        json value;
        long long int64;
        int int32;
    };
    const Case cases[] = {
        {7, 7, 7},
        {-7, -7, -7},
        {7.9, 7, 7},
        {"12", 12, 12},
        {" -12 ", -12, -12},
        {"+5", 5, 5},
        {"1.5e1", 15, 15},
        {"9007199254740993", 9007199254740993LL, std::numeric_limits<int>::max()},
        {"12abc", 0, 0},
        {"abc", 0, 0},
        {"", 0, 0},
        {"inf", 0, 0},
        {"1e999", std::numeric_limits<long long>::max(), std::numeric_limits<int>::max()},
        {1e300, std::numeric_limits<long long>::max(), std::numeric_limits<int>::max()},
        {-1e300, std::numeric_limits<long long>::min(), std::numeric_limits<int>::min()},
        {18446744073709551615ull, std::numeric_limits<long long>::max(), std::numeric_limits<int>::max()},
        {true, 1, 1},
        {json::object(), 0, 0},
        {json::array({3}), 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VLJSONValue::int64(c.value), c.int64) << c.value.dump();
        EXPECT_EQ(VLJSONValue::int32(c.value), c.int32) << c.value.dump();
    }
}

// A non-zero number is true. Text is true for "true", "yes" or "YES" and for non-zero numeric text
// such as "2". Any other text, and any object or array, is false.
TEST(VLJSONValue, BooleansFromEachJSONType) {
    struct Case {
        json value;
        bool expected;
    };
    const Case cases[] = {
        {true, true},
        {false, false},
        {1, true},
        {0, false},
        {0.5, true},
        {"1", true},
        {"0", false},
        {"true", true},
        {"YES", true},
        {"yes", true},
        {"no", false},
        {"false", false},
        {"2", true},
        {"abc", false},
        {"", false},
        {json::object({{"a", true}}), false},
        {json::array({true}), false},
    };
    for (const auto& c : cases) EXPECT_EQ(VLJSONValue::boolean(c.value), c.expected) << c.value.dump();
}

// textArray turns numbers into text and drops objects and nulls. A comma-separated text is not
// split.
TEST(VLJSONValue, ListsTakeOnlyArrays) {
    EXPECT_EQ(VLJSONValue::textArray(json::array({"a", 1, json::object(), nullptr, "b"})),
              (std::vector<std::string>{"a", "1", "b"}));
    EXPECT_EQ(VLJSONValue::textArray("a,b"), std::nullopt);
    EXPECT_EQ(VLJSONValue::array(json::array({json::object({{"step", 1}}), 2})),
              (std::vector<json>{json::object({{"step", 1}}), 2}));
    EXPECT_EQ(VLJSONValue::array(json::object()), std::nullopt);
}

// Leading spaces are skipped and the longest numeric prefix is read, so "7e" gives 7. A text that
// is not a number, including "nan", gives 0. Underflow gives 0, while overflow gives infinity.
TEST(VLJSONValue, LeadingDoubleReadsOnlyTheNumberAtTheStart) {
    struct Case {
        const char* text;
        double expected;
    };
    const Case cases[] = {
        {"1500000000000", 1500000000000.0},
        {"  12.5e3xyz", 12500.0},
        {"-3.25", -3.25},
        {"7e", 7.0},
        {".5", 0.5},
        {"abc", 0.0},
        {"", 0.0},
        {"-", 0.0},
        {"nan", 0.0},
        {"1e-400", 0.0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(VLJSONValue::leadingDouble(c.text), c.expected) << c.text;
    EXPECT_EQ(VLJSONValue::leadingDouble("1e400"), std::numeric_limits<double>::infinity());
}

// Infinity and -1e300 ms are clamped into the clock's range, staying beyond 200 years on either
// side of the epoch.
TEST(VLJSONValue, DatesBeyondTheClockAreHeldToItsRange) {
    using Date = VLJSONValue::Date;
    EXPECT_EQ(VLJSONValue::dateFromMilliseconds(0), Date{});
    EXPECT_EQ(VLJSONValue::dateFromMilliseconds(1500), Date{} + std::chrono::milliseconds(1500));
    auto far = VLJSONValue::dateFromMilliseconds(std::numeric_limits<double>::infinity());
    EXPECT_GT(far, Date{} + std::chrono::hours(24 * 365 * 200));
    auto early = VLJSONValue::dateFromMilliseconds(-1e300);
    EXPECT_LT(early, Date{} - std::chrono::hours(24 * 365 * 200));
}

}  // namespace
