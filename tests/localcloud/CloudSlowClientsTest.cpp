// The cloud as a process against clients that hold it up by being slow or many: requests that
// come a byte at a time, and more connections than it keeps open, from one address or from all.
#include <gtest/gtest.h>

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/LocalCloudPeers.h"
#include "tests/support/RawConnections.h"
#include "tests/support/SigpipeHeldBack.h"
#include "tests/support/TricklingClients.h"

using localcloudtest::md5;
using std::chrono::milliseconds;
using SteadyClock = std::chrono::steady_clock;

namespace {

bool waitUntil(const std::function<bool()>& condition, double seconds) {
    auto deadline = SteadyClock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (SteadyClock::now() > deadline) return false;
        std::this_thread::sleep_for(milliseconds(20));
    }
    return true;
}

// A signed sign-in with an unknown account, from a new client: its result code, or why none came.
// The client gives up after 10 s, in its handshake too.
std::string signInCode(const localcloudtest::Peers& peers) {
    localcloudtest::Params params{
        {"account", "13900000000"}, {"password", md5("x")}, {"app_key", localcloudtest::kAppKey}};
    params["sign"] = localcloudtest::sign(params, localcloudtest::kAppSecret);
    // The cloud may close the connection at once for want of room, while the client writes.
    testsupport::SigpipeHeldBack held;
    httplib::SSLClient client("127.0.0.1", peers.cloudPort());
    client.set_ca_cert_path(peers.caFile().c_str());
    client.enable_server_certificate_verification(true);
    client.set_connection_timeout(10);
    client.set_read_timeout(10);
    auto response = client.Post("/v2.0/user/login", httplib::Params(params.begin(), params.end()));
    if (!response) return "transport error " + httplib::to_string(response.error());
    return nlohmann::json::parse(response->body, nullptr, false).value("result_code", response->body);
}

std::size_t openDescriptors(int pid) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
        ++count;
    }
    return count;
}

const std::string kLookupHead = "GET /lookup?bundleId=x HTTP/1.1\r\nHost: 127.0.0.1\r\n";

std::string postHead(std::size_t contentLength) {
    return "POST /v2.0/appnode/save HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
           "Content-Length: " +
           std::to_string(contentLength) + "\r\n\r\n";
}

// The same with a padding header, the head `headSize` bytes long.
std::string postHead(std::size_t contentLength, std::size_t headSize) {
    std::string head = postHead(contentLength);
    const std::string name = "X-Padding: ";
    // Before the empty line that ends the head.
    return head.insert(head.size() - 2, name + std::string(headSize - head.size() - name.size() - 2, 'p') + "\r\n");
}

class CloudSlowClientsTest : public ::testing::Test {
protected:
    localcloudtest::Peers peers;
};

// However its bytes come, a head has its time from its first byte and a body its least pace: a
// client that keeps sending a little, each byte within the read time-out of the last, is closed
// all the same. One that is slow within them is answered.
TEST_F(CloudSlowClientsTest, SlowSendersAreClosedByTheirDeadlines) {
    peers.startCloud({"--test-endpoints", "1", "--read-timeout", "3", "--head-timeout", "4", "--body-rate", "100"});
    struct Sender {
        std::string name;
        std::string text;
        milliseconds interval;
        std::size_t piece;
        std::size_t atOnce;
        bool answered;  // else closed before its text is all sent
    } senders[] = {
        {"a head a byte every 100 ms", kLookupHead + "X-Slow: " + std::string(600, 'a') + "\r\n\r\n", milliseconds(100),
         1, 0, false},
        {"a body a byte every 100 ms, the head at once", postHead(600) + "log=" + std::string(596, 'b'),
         milliseconds(100), 1, postHead(600).size(), false},
        {"a head a byte every 10 ms, within its time", kLookupHead + "\r\n", milliseconds(10), 1, 0, true},
        {"a body 40 bytes every 100 ms, above the least pace", postHead(600) + "log=" + std::string(596, 'c'),
         milliseconds(100), 40, postHead(600).size(), true},
    };
    localcloudtest::TricklingClients clients(peers.cloudPort(), peers.caFile());
    for (const auto& sender : senders) {
        ASSERT_TRUE(clients.established(clients.add(sender.text, sender.interval, sender.piece, sender.atOnce)));
    }
    clients.start();
    auto done = [&](std::size_t i) {
        return senders[i].answered ? clients.received(i).find("\r\n\r\n") != std::string::npos : clients.closed(i);
    };
    EXPECT_TRUE(waitUntil(
        [&] {
            for (std::size_t i = 0; i < std::size(senders); ++i) {
                if (!done(i)) return false;
            }
            return true;
        },
        30.0));
    clients.stop();
    for (std::size_t i = 0; i < std::size(senders); ++i) {
        const auto& sender = senders[i];
        if (sender.answered) {
            EXPECT_EQ(clients.received(i).rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << sender.name;
            EXPECT_EQ(clients.sent(i), sender.text.size()) << sender.name;
        } else {
            EXPECT_TRUE(clients.closed(i)) << sender.name;
            EXPECT_LT(clients.sent(i), sender.text.size()) << sender.name;
            EXPECT_EQ(clients.received(i), "") << sender.name;
        }
    }
}

// A body's least pace is counted from the head's end over the body's bytes alone: a head sent at
// once buys its body no time. A 4 KB head at once, then the body at 20 B/s against a least pace of
// 512 B/s, is closed a little after the read time-out (3 s) from the body's start; counted over
// the head's bytes too, the pace would have let it go on some 8 s longer. The read time-out itself
// never runs out (a byte every 50 ms) and the head's time-out is far off. The same request with its
// body at 2 KB/s is answered.
TEST_F(CloudSlowClientsTest, AHeadSentAtOnceBuysItsBodyNoTime) {
    peers.startCloud({"--test-endpoints", "1", "--read-timeout", "3", "--head-timeout", "60", "--body-rate", "512"});
    const std::string head = postHead(2000, 4096);
    ASSERT_EQ(head.size(), 4096u);
    const std::string request = head + "log=" + std::string(1996, 'b');
    localcloudtest::TricklingClients clients(peers.cloudPort(), peers.caFile());
    const auto crawling = clients.add(request, milliseconds(50), 1, head.size());
    const auto brisk = clients.add(request, milliseconds(50), 100, head.size());
    ASSERT_TRUE(clients.established(crawling));
    ASSERT_TRUE(clients.established(brisk));
    const auto began = SteadyClock::now();
    clients.start();
    ASSERT_TRUE(waitUntil([&] { return clients.closed(crawling); }, 20.0)) << clients.sent(crawling) << " bytes sent";
    const double closedAfter = std::chrono::duration<double>(SteadyClock::now() - began).count();
    EXPECT_TRUE(waitUntil([&] { return clients.received(brisk).find("\r\n\r\n") != std::string::npos; }, 10.0));
    clients.stop();
    // Not before its pace allows (the read time-out at least), and well before the head's bytes
    // would have let it go on.
    EXPECT_GE(closedAfter, 2.5) << "closed after " << closedAfter << " s";
    EXPECT_LT(closedAfter, 7.0) << "closed after " << closedAfter << " s";
    EXPECT_EQ(clients.received(crawling), "");
    EXPECT_LT(clients.sent(crawling), request.size());
    EXPECT_EQ(clients.received(brisk).rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << clients.received(brisk);
    EXPECT_EQ(clients.sent(brisk), request.size());
}

// Clients that send a byte every millisecond would keep a worker each if a worker waited for the
// rest of a request: with two workers, eight of them (each sending from a thread of its own) and two
// hundred slower ones around, a new client is served at once, and each of them is still sending
// meanwhile.
TEST_F(CloudSlowClientsTest, ANewClientIsServedWhileHundredsTrickle) {
    peers.startCloud({"--test-endpoints", "1", "--workers", "2", "--read-timeout", "30", "--head-timeout", "60"});
    const std::string endless = kLookupHead + "X-Slow: " + std::string(100000, 'a');
    std::vector<std::unique_ptr<localcloudtest::TricklingClients>> fast;
    for (int i = 0; i < 8; ++i) {
        fast.push_back(std::make_unique<localcloudtest::TricklingClients>(peers.cloudPort(), peers.caFile()));
        ASSERT_TRUE(fast.back()->established(fast.back()->add(endless, milliseconds(1))));
    }
    localcloudtest::TricklingClients slow(peers.cloudPort(), peers.caFile());
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(slow.established(slow.add(endless, milliseconds(500))));
    slow.start();
    for (auto& clients : fast) clients->start();
    // Every one has begun its request.
    ASSERT_TRUE(waitUntil(
        [&] {
            for (std::size_t i = 0; i < 200; ++i) {
                if (slow.sent(i) < 2) return false;
            }
            return std::all_of(fast.begin(), fast.end(), [](const auto& clients) { return clients->sent(0) > 10; });
        },
        10.0));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(signInCode(peers), "20007");
    EXPECT_EQ(slow.closedCount(), 0u);
    for (auto& clients : fast) {
        EXPECT_EQ(clients->closedCount(), 0u);
        std::size_t sentBefore = clients->sent(0);
        EXPECT_TRUE(waitUntil([&] { return clients->sent(0) > sentBefore; }, 5.0));
    }
}

// Connections that keep the cloud waiting are closed, the longest waiting first, before the cloud
// runs out of descriptors: it keeps some for a new client, which is served.
TEST_F(CloudSlowClientsTest, OpenConnectionsStayBelowTheDescriptorLimit) {
    constexpr int kLimit = 256;
    constexpr std::size_t kSilent = 400;
    peers.startCloud({"--test-endpoints", "1", "--read-timeout", "60"},
                     {"prlimit", "--nofile=" + std::to_string(kLimit) + ":" + std::to_string(kLimit), "--"});
    std::vector<std::unique_ptr<localcloudtest::SilentConnection>> silent;
    for (std::size_t i = 0; i < kSilent; ++i) {
        silent.push_back(std::make_unique<localcloudtest::SilentConnection>(peers.cloudPort()));
        ASSERT_TRUE(silent.back()->connected());
    }
    auto closedCount = [&] {
        return std::size_t(std::count_if(silent.begin(), silent.end(), [](const auto& c) { return !c->untouched(); }));
    };
    EXPECT_TRUE(waitUntil([&] { return closedCount() >= kSilent - kLimit; }, 20.0)) << closedCount() << " closed";
    EXPECT_EQ(signInCode(peers), "20007");
    // The ones closed are the first ones opened.
    std::size_t closed = closedCount();
    for (std::size_t i = 0; i < kSilent; ++i) EXPECT_EQ(!silent[i]->untouched(), i < closed) << "connection " << i;
    EXPECT_LT(openDescriptors(peers.cloudPid()), std::size_t(kLimit));
}

// One address filling its own share has its own oldest connections closed, never another's.
TEST_F(CloudSlowClientsTest, OneAddressPastItsShareMakesRoomFromItsOwn) {
    peers.startCloud({"--test-endpoints", "1", "--read-timeout", "60", "--max-connections-per-address", "8"});
    std::vector<std::unique_ptr<localcloudtest::SilentConnection>> crowd, neighbours;
    for (int i = 0; i < 12; ++i) {
        crowd.push_back(std::make_unique<localcloudtest::SilentConnection>(peers.cloudPort(), "127.0.0.2"));
        ASSERT_TRUE(crowd.back()->connected());
        if (i < 8) {
            neighbours.push_back(std::make_unique<localcloudtest::SilentConnection>(peers.cloudPort(), "127.0.0.3"));
            ASSERT_TRUE(neighbours.back()->connected());
        }
    }
    auto closedOf = [](const auto& connections) {
        return std::size_t(
            std::count_if(connections.begin(), connections.end(), [](const auto& c) { return !c->untouched(); }));
    };
    EXPECT_TRUE(waitUntil([&] { return closedOf(crowd) >= 4; }, 20.0));
    localcloudtest::RawTlsConnection client(peers.cloudPort(), peers.caFile(), "127.0.0.2");
    ASSERT_TRUE(client.send(kLookupHead + "\r\n"));
    EXPECT_NE(client.receive(10.0).find("resultCount"), std::string::npos);
    for (std::size_t i = 0; i < crowd.size(); ++i) EXPECT_EQ(!crowd[i]->untouched(), i < 5) << "connection " << i;
    EXPECT_EQ(closedOf(neighbours), 0u);
    EXPECT_EQ(signInCode(peers), "20007");
}

// Room is made first from connections that never had an answer, then from those that had one and
// wait for their next request: one answered before the silent ones came stays open (and is served
// on) while the silent ones, though they have waited less long, are closed for newcomers.
TEST_F(CloudSlowClientsTest, AConnectionThatHadAnAnswerMakesRoomOnlyAfterSilentOnes) {
    peers.startCloud({"--test-endpoints", "1", "--read-timeout", "60", "--max-connections-per-address", "3"});
    localcloudtest::RawTlsConnection answered(peers.cloudPort(), peers.caFile(), "127.0.0.2");
    ASSERT_TRUE(answered.send(kLookupHead + "\r\n"));
    ASSERT_NE(answered.receive(10.0).find("resultCount"), std::string::npos);
    // The worker hands it back to its loop, as waiting for its next request, a few milliseconds
    // after the answer (it lingers 5 ms for that request first).
    std::this_thread::sleep_for(milliseconds(200));
    std::vector<std::unique_ptr<localcloudtest::SilentConnection>> silent;
    auto closedCount = [&] {
        return std::size_t(std::count_if(silent.begin(), silent.end(), [](const auto& c) { return !c->untouched(); }));
    };
    // Two fill the address's share; each of four more makes room.
    for (std::size_t i = 0; i < 6; ++i) {
        silent.push_back(std::make_unique<localcloudtest::SilentConnection>(peers.cloudPort(), "127.0.0.2"));
        ASSERT_TRUE(silent.back()->connected());
        const std::size_t expected = i < 2 ? 0 : i - 1;
        EXPECT_TRUE(waitUntil([&] { return closedCount() >= expected || !answered.open(); }, 10.0))
            << "connection " << i;
        ASSERT_TRUE(answered.open()) << "the answered connection was closed for connection " << i;
    }
    // The ones closed are the first silent ones; the answered one, waiting longest of all, is not.
    EXPECT_EQ(closedCount(), 4u);
    for (std::size_t i = 0; i < silent.size(); ++i) EXPECT_EQ(!silent[i]->untouched(), i < 4) << "connection " << i;
    EXPECT_TRUE(answered.open());
    ASSERT_TRUE(answered.send(kLookupHead + "\r\n"));
    EXPECT_NE(answered.receive(10.0).find("resultCount"), std::string::npos);
}

}  // namespace
