// Which connection the HTTPS listener closes to make room for a new one, and when it refuses the
// new one instead.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "localcloud/cloud/ConnectionTable.h"

using localcloud::ConnectionTable;

namespace {

// One step of a case: a connection named `name` comes from `address` (waiting for its client since
// second `at`), waits again since `at` (having had an answer or not), is taken by a worker, goes
// away, or the listener runs out of descriptors.
struct Step {
    // Each kind is replayed through one table call: Open through admit, Wait through waiting,
    // Serve through serving, Remove through remove and OutOfDescriptors through freeDescriptor;
    // only Open and Wait read `at`.
    enum Kind { Open, Wait, Serve, Remove, OutOfDescriptors } kind;
    std::string name;
    // Steps that leave the address out all share this one, so the per-address ceiling counts them
    // together with the whole.
    std::string address = "10.0.0.1";
    int at = 0;
    bool answered = false;  // Wait: it has had a request answered
};

// One scenario: `limits` builds a fresh table, `steps` are replayed in order, and the three
// expectations are compared with what the replay recorded.
struct Case {
    std::string name;
    ConnectionTable::Limits limits;
    std::vector<Step> steps;
    // Compared as an ordered vector, so the order the close callbacks fire in matters.
    std::vector<std::string> closed;   // closed to make room, in order
    std::vector<std::string> refused;  // not let in
    // Compared with table.size() after the last step, which leaves out ones closed for room but
    // not yet removed: in the last case a and b are closed, so c and d make 2.
    std::size_t open;                  // counted at the end
};

// Worked through the answered case with {3, 3}: a, b and c open at 0, 1 and 2 and a waits again
// answered; d closes b, the earliest unanswered waiter, then e closes c, f closes d and g closes
// e, leaving a, f and g.
TEST(ConnectionTableTest, TheConnectionThatHasWaitedLongestMakesRoomAndServedOnesNever) {
    using S = Step;
    const Case cases[] = {
        {"below both ceilings", {3, 3}, {{S::Open, "a"}, {S::Open, "b"}, {S::Open, "c"}}, {}, {}, 3},
        {"past the ceiling the first to wait goes",
         {2, 2},
         {{S::Open, "a", "10.0.0.1", 0}, {S::Open, "b", "10.0.0.2", 1}, {S::Open, "c", "10.0.0.3", 2}},
         {"a"},
         {},
         2},
        {"waiting counts from when it began again, not from the connection's start",
         {2, 2},
         {{S::Open, "a", "10.0.0.1", 0},
          {S::Open, "b", "10.0.0.1", 1},
          {S::Serve, "a"},
          {S::Wait, "a", "", 5},
          {S::Open, "c", "10.0.0.1", 6}},
         {"b"},
         {},
         2},
        {"one that has had an answer goes after every one that has not, however long it has waited",
         {3, 3},
         {{S::Open, "a", "10.0.0.1", 0},
          {S::Open, "b", "10.0.0.1", 1},
          {S::Open, "c", "10.0.0.1", 2},
          {S::Serve, "a"},
          {S::Wait, "a", "", 0, true},
          {S::Open, "d", "10.0.0.1", 3},
          {S::Open, "e", "10.0.0.1", 4},
          {S::Open, "f", "10.0.0.1", 5},
          {S::Open, "g", "10.0.0.1", 6}},
         {"b", "c", "d", "e"},
         {},
         3},
        {"among those answered, the longest idle goes first",
         {2, 2},
         {{S::Open, "a", "10.0.0.1", 0},
          {S::Open, "b", "10.0.0.1", 1},
          {S::Serve, "a"},
          {S::Serve, "b"},
          {S::Wait, "b", "", 5, true},
          {S::Wait, "a", "", 6, true},
          {S::Open, "c", "10.0.0.1", 7}},
         {"b"},
         {},
         2},
        {"one being served stays; the next waiting goes",
         {2, 2},
         {{S::Open, "a", "10.0.0.1", 0}, {S::Open, "b", "10.0.0.1", 1}, {S::Serve, "a"}, {S::Open, "c", "10.0.0.1", 2}},
         {"b"},
         {},
         2},
        {"all being served: the new one is refused",
         {2, 2},
         {{S::Open, "a"}, {S::Open, "b"}, {S::Serve, "a"}, {S::Serve, "b"}, {S::Open, "c"}},
         {},
         {"c"},
         2},
        {"one address past its ceiling: its own first goes, another's stays",
         {10, 2},
         {{S::Open, "x", "10.0.0.2", 0},
          {S::Open, "a", "10.0.0.1", 1},
          {S::Open, "b", "10.0.0.1", 2},
          {S::Open, "c", "10.0.0.1", 3},
          {S::Open, "y", "10.0.0.2", 4}},
         {"a"},
         {},
         4},
        {"one address's ceiling full of served ones: refused though the whole has room",
         {10, 1},
         {{S::Open, "a", "10.0.0.1"}, {S::Serve, "a"}, {S::Open, "b", "10.0.0.1"}, {S::Open, "x", "10.0.0.2"}},
         {},
         {"b"},
         2},
        {"addresses that differ only in their last digits are apart",
         {10, 1},
         {{S::Open, "a", "10.0.0.1"}, {S::Open, "b", "10.0.0.12"}, {S::Open, "c", "10.0.0.123"}},
         {},
         {},
         3},
        {"one that went away makes room itself",
         {1, 1},
         {{S::Open, "a"}, {S::Serve, "a"}, {S::Remove, "a"}, {S::Open, "b"}},
         {},
         {},
         1},
        {"out of descriptors: the first to wait goes, wherever it comes from, and no other until it has gone",
         {10, 10},
         {{S::Open, "a", "10.0.0.1", 0},
          {S::Open, "b", "10.0.0.2", 1},
          {S::Open, "c", "10.0.0.3", 2},
          {S::Serve, "a"},
          {S::OutOfDescriptors, ""},
          {S::OutOfDescriptors, ""},
          {S::Remove, "b"},
          {S::OutOfDescriptors, ""}},
         {"b", "c"},
         {},
         1},
        {"one closed for room and not gone yet is not counted",
         {2, 2},
         {{S::Open, "a", "10.0.0.1", 0},
          {S::Open, "b", "10.0.0.1", 1},
          {S::Open, "c", "10.0.0.1", 2},
          {S::Open, "d", "10.0.0.1", 3}},
         {"a", "b"},
         {},
         2},
    };
    // A fresh table per case, so no connection or count carries over between cases.
    for (const auto& c : cases) {
        ConnectionTable table(c.limits);
        std::map<std::string, ConnectionTable::Id> ids;
        std::vector<std::string> closed, refused;
        // Turns the whole seconds of a step into a time point that many seconds past the clock's
        // epoch.
        auto second = [](int at) { return ConnectionTable::Clock::time_point(std::chrono::seconds(at)); };
        for (const auto& step : c.steps) {
            switch (step.kind) {
            case Step::Open:
                // An empty result means refused. The callback is kept by the table and can fire
                // later, from another admit or from freeDescriptor, so the name is copied into it.
                if (auto id = table.admit(step.address, second(step.at),
                                          [&closed, name = step.name] { closed.push_back(name); })) {
                    // Only admitted names get an id; ids.at throws for any other, so no step may
                    // name a refused connection.
                    ids[step.name] = *id;
                } else {
                    refused.push_back(step.name);
                }
                break;
            case Step::Wait:
                EXPECT_TRUE(table.waiting(ids.at(step.name), second(step.at), step.answered)) << c.name;
                break;
            case Step::Serve: EXPECT_TRUE(table.serving(ids.at(step.name))) << c.name; break;
            case Step::Remove: table.remove(ids.at(step.name)); break;
            // In the descriptor case, the first call closes b (a is being served) and the second
            // closes nothing while b is still there; after b is removed, the third closes c.
            case Step::OutOfDescriptors: EXPECT_TRUE(table.freeDescriptor()) << c.name; break;
            }
        }
        EXPECT_EQ(closed, c.closed) << c.name;
        EXPECT_EQ(refused, c.refused) << c.name;
        EXPECT_EQ(table.size(), c.open) << c.name;
        // A connection closed to make room learns it when it would wait or be served again.
        for (const auto& name : closed) {
            // Second 100 lies after every step's time, so a refusal here cannot come from a time
            // going backwards.
            EXPECT_FALSE(table.waiting(ids.at(name), second(100), false)) << c.name << ": " << name;
            EXPECT_FALSE(table.serving(ids.at(name))) << c.name << ": " << name;
        }
    }
}

// Limits of four leave room for all three, so only admit and remove change the counts here.
TEST(ConnectionTableTest, CountsPerAddressFollowOpenAndClose) {
    ConnectionTable table({4, 4});
    auto now = ConnectionTable::Clock::now();
    auto a = table.admit("127.0.0.2", now, {});
    auto b = table.admit("127.0.0.2", now, {});
    auto c = table.admit("127.0.0.3", now, {});
    ASSERT_TRUE(a && b && c);
    // size with an address counts that address alone; size without one counts the whole table.
    EXPECT_EQ(table.size("127.0.0.2"), 2u);
    EXPECT_EQ(table.size("127.0.0.3"), 1u);
    table.remove(*a);
    table.remove(*a);  // a second close of the same connection changes nothing
    EXPECT_EQ(table.size("127.0.0.2"), 1u);
    EXPECT_EQ(table.size(), 2u);
    // Removing the last connection of an address brings its count to zero rather than leaving it
    // out of reach.
    table.remove(*c);
    EXPECT_EQ(table.size("127.0.0.3"), 0u);
}

}  // namespace
