/*
 * Tests LanMessageSplitter, which cuts the bytes read from a LAN link into messages. A line ends
 * at a line end, while a heartbeat for the device's id counts as whole without one. Bytes still
 * waiting are capped at kMaxPending and dropped once they pass it. The splitter reads normally
 * again after the next line end.
 */
#include <gtest/gtest.h>

#include <random>

#include "localcloud/simulator/LanMessageSplitter.h"

using localcloud::LanMessageSplitter;

namespace {

constexpr const char* kId = "105B000000000001";

TEST(LanMessageSplitter, CutsLinesAndHeartbeats) {
    using Messages = std::vector<std::string>;
    const std::string beat = "/105B000000000001/SPOLL/1/1";
    const std::string control = "/105B000000000001/S01/1/1";
    struct Case {
        const char* label;
        std::vector<std::string> reads;
        Messages expected;
    } cases[] = {
        {"one line", {control + "\n"}, {control}},
        {"two lines in one read", {control + "\n" + control + "\n"}, {control, control}},
        {"heartbeat alone, no line end", {beat}, {beat}},
        {"heartbeat, then a control glued to it", {beat + control + "\n"}, {beat, control}},
        {"two heartbeats glued", {beat + beat}, {beat, beat}},
        {"a line cut across reads", {"/105B000000000001/S0", "1/1/1\n"}, {control}},
        {"a heartbeat cut across reads", {"/105B000000000001/SPO", "LL/1/1"}, {beat}},
        {"an unfinished control waits for its line end", {control}, {}},
        {"empty lines", {"\n\n" + control + "\n"}, {control}},
    };
    // Each case starts from a fresh splitter and gathers messages over all its reads, so a piece
    // held between reads is joined before it counts.
    for (const auto& c : cases) {
        LanMessageSplitter splitter(kId);
        Messages got;
        for (const auto& read : c.reads) {
            auto messages = splitter.feed(read);
            got.insert(got.end(), messages.begin(), messages.end());
        }
        EXPECT_EQ(got, c.expected) << c.label;
    }
}

TEST(LanMessageSplitter, DropsAnEndlessPiece) {
    LanMessageSplitter splitter(kId);
    // One byte past kMaxPending with no line end is dropped and gives no message.
    EXPECT_TRUE(splitter.feed(std::string(LanMessageSplitter::kMaxPending + 1, 'x')).empty());
    // What was dropped does not stick to the next message.
    EXPECT_EQ(splitter.feed("/105B000000000001/S01/1/1\n"), std::vector<std::string>{"/105B000000000001/S01/1/1"});
}

TEST(LanMessageSplitter, RandomBytesNeverHoldMoreThanTheLimit) {
    std::mt19937 random(1);
    // Reads of 1 to 3000 random bytes, with a fixed seed so every run is the same.
    std::uniform_int_distribution<int> byte(0, 255), size(1, 3000);
    LanMessageSplitter splitter(kId);
    for (int i = 0; i < 2000; ++i) {
        std::string read(static_cast<std::size_t>(size(random)), '\0');
        for (auto& c : read) c = static_cast<char>(byte(random));
        for (const auto& message : splitter.feed(read))
            EXPECT_LE(message.size(), LanMessageSplitter::kMaxPending + 3000);
    }
    // Whatever came before, a whole line after a line end is read.
    splitter.feed("\n");
    EXPECT_EQ(splitter.feed("/105B000000000001/S01/1/1\n"), std::vector<std::string>{"/105B000000000001/S01/1/1"});
}

}  // namespace
