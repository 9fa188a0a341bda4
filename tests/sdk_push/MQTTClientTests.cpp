#include <unistd.h>

#include <atomic>
#include <chrono>
#include <regex>
#include <thread>
#include <type_traits>

#include <gtest/gtest.h>

#include "platform/Queue.h"
#include "platform/RunLoop.h"
#include "platform/Shutdown.h"
#include "sdk/MQTTKit/MQTTClient.h"
#include "tests/support/ScriptedMQTTPeer.h"
#include "tests/support/TestBroker.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::pumpUntil;

const std::string kToken = "0123456789abcdef0123456789abcdef";  // 32 characters

// Connection results in arrival order, with the queue each one arrived on.
struct Results {
    std::mutex mutex;
    std::vector<int> codes;
    std::vector<std::string> queues;

    MQTTClient::ConnectionHandler handler() {
        return [this](int rc) {
            auto queue = platform::Queue::current();
            std::lock_guard lock(mutex);
            codes.push_back(rc);
            queues.push_back(queue ? queue->label() : "");
        };
    }
    std::vector<int> snapshot() {
        std::lock_guard lock(mutex);
        return codes;
    }
    size_t count(int rc) {
        std::lock_guard lock(mutex);
        return size_t(std::count(codes.begin(), codes.end(), rc));
    }
};

std::shared_ptr<MQTTClient> clientFor(int port, const std::string& id = "105B") {
    auto client = MQTTClient::make(id);
    client->setPort(uint16_t(port));
    return client;
}

class MQTTClientTest : public testsupport::PlatformTest {};

TEST_F(MQTTClientTest, VersionAndDefaults) {
    EXPECT_TRUE(std::regex_match(MQTTClient::version(), std::regex(R"(\d+\.\d+\.\d+)"))) << MQTTClient::version();
    auto client = MQTTClient::make("105B");
    EXPECT_TRUE(client->cleanSession());
    EXPECT_EQ(client->port(), 1883);
    EXPECT_EQ(client->keepAlive(), 60);
    EXPECT_EQ(client->connectTimeout(), 5);
    EXPECT_EQ(client->reconnectDelay(), 1u);
    EXPECT_EQ(client->reconnectDelayMax(), 1u);
    EXPECT_FALSE(client->reconnectExponentialBackoff());
    EXPECT_FALSE(client->connected());
    EXPECT_EQ(client->queue()->label(), "105B");
    EXPECT_FALSE(MQTTClient::make("x", false)->cleanSession());
    EXPECT_NO_THROW(MQTTClient::make("")) << "no id: the library makes one up for a clean session";
}

// A client owned any other way than by the shared_ptr make() gives would never connect (its loop
// holds the client weakly): no such client can be written, of this class or of a subclass.
class SubclassedClient : public MQTTClient {
public:
    SubclassedClient(Passkey key, const std::string& id) : MQTTClient(key, id) {}
};

TEST_F(MQTTClientTest, AClientCanOnlyBeMadeShared) {
    EXPECT_FALSE((std::is_constructible_v<MQTTClient, std::string>));
    EXPECT_FALSE((std::is_constructible_v<MQTTClient, std::string, bool>));
    EXPECT_FALSE((std::is_constructible_v<SubclassedClient, std::string>));
    EXPECT_FALSE(std::is_default_constructible_v<MQTTClient::Passkey>);

    // Made by the factory, a subclass connects like the class itself.
    testsupport::TestBroker broker;
    std::shared_ptr<SubclassedClient> client = MQTTClient::make<SubclassedClient>("105B");
    client->setPort(uint16_t(broker.port()));
    client->setUsername(kToken);
    client->setPassword("secret");
    Results results;
    client->connectToHost(broker.host(), results.handler());
    EXPECT_TRUE(pumpUntil([&] { return results.count(0) == 1; }, 5.0));
    client->disconnectWithCompletionHandler(nullptr);
}

// What the broker sees of the connection: protocol 3.1, the client id, the user name, a clean
// session and keepalive 60; the result arrives on the client's own queue.
TEST_F(MQTTClientTest, BrokerSeesAnMQTT31CleanSessionWithTheGivenIdentity) {
    testsupport::TestBroker broker;
    auto client = clientFor(broker.port());
    client->setUsername(kToken);
    client->setPassword("secret");
    Results results;
    client->connectToHost(broker.host(), results.handler());
    ASSERT_TRUE(pumpUntil([&] { return results.count(0) == 1; }, 5.0));
    EXPECT_TRUE(client->connected());
    EXPECT_EQ(results.queues.front(), "105B");
    ASSERT_TRUE(broker.waitForLog("as 105B ("));
    EXPECT_EQ(broker.countInLog("as 105B (p1, c1, k60, u'" + kToken + "')"), 1u) << broker.log();
    client->disconnectWithCompletionHandler(nullptr);

    // The session flag set before connecting reaches the broker too.
    auto keeping = clientFor(broker.port(), "105B-keep");
    keeping->setCleanSession(false);
    keeping->setKeepAlive(30);
    keeping->connectToHost(broker.host(), nullptr);
    ASSERT_TRUE(broker.waitForLog("as 105B-keep (p1, c0, k30)")) << broker.log();
    keeping->disconnectWithCompletionHandler(nullptr);
}

// The settings held in the library handle are handed to the client's queue, which owns the handle
// while the loop runs: set from this thread during a live link, they reach the next connection.
TEST_F(MQTTClientTest, HandleSettingsMadeDuringALiveLinkReachTheNextConnection) {
    testsupport::ScriptedMQTTPeer peer;
    auto client = clientFor(peer.port());
    client->setWill("first", "/will", 0, false);
    client->connectToHost("127.0.0.1", nullptr);
    ASSERT_TRUE(pumpUntil([&] { return client->connected(); }, 5.0));
    ASSERT_EQ(peer.connects().size(), 1u);
    EXPECT_EQ(peer.connects().at(0).willMessage, "first");
    for (int i = 0; i < 50; ++i) {
        client->setMaxInflightMessages(10 + unsigned(i));
        client->setMessageRetry(5);
        client->clearWill();
        client->setWill("last", "/will", 0, false);
        client->publishString("tick", "/t", 0, false, nullptr);
    }
    client->reconnect();
    ASSERT_TRUE(peer.waitForConnects(2, 5.0));
    EXPECT_EQ(peer.connects().at(1).willTopic, "/will");
    EXPECT_EQ(peer.connects().at(1).willMessage, "last");
    client->clearWill();
    client->reconnect();
    ASSERT_TRUE(peer.waitForConnects(3, 5.0));
    EXPECT_FALSE(peer.connects().at(2).willTopic);
    client->disconnectWithCompletionHandler(nullptr);
}

// The will and the in-flight limit are set from this thread while the loop connects again and
// again (a refusing broker, no delay): the loop reads them while it writes each CONNECT, so a
// setter that changed them from here would free what the loop is copying.
TEST_F(MQTTClientTest, SettersNeverTouchTheHandleUnderTheLoop) {
    testsupport::ScriptedMQTTPeer refusing;
    refusing.setConnackCode(5);
    auto client = clientFor(refusing.port());
    client->setReconnectDelay(0);
    client->setReconnectDelayMax(0);
    client->connectToHost("127.0.0.1", nullptr);
    ASSERT_TRUE(refusing.waitForConnects(3, 5.0));
    std::string payload(512, 'w');
    for (int i = 0; i < 5000; ++i) {
        payload[0] = char('a' + i % 26);
        client->setWill(payload, "/will/" + std::to_string(i % 7), 1, false);
        client->setMaxInflightMessages(unsigned(1 + i % 20));
        if (i % 3 == 0) client->clearWill();
    }
    size_t before = refusing.connects().size();
    ASSERT_TRUE(refusing.waitForConnects(before + 2, 5.0)) << "still connecting";
    client->disconnectWithCompletionHandler(nullptr);
}

// At shutdown the loop ends, between two retries as well as on a live link: nothing uses the
// library (or the credentials provider) while the exit handlers run.
TEST_F(MQTTClientTest, LoopEndsAtShutdown) {
    testsupport::ScriptedMQTTPeer refusing;
    refusing.setConnackCode(5);
    auto retrying = clientFor(refusing.port(), "105B-retry");
    std::atomic<int> asked{0};
    retrying->setCredentialsProvider([&] {
        ++asked;
        return MQTTClient::Credentials{kToken, "pw"};
    });
    retrying->connectToHost("127.0.0.1", nullptr);
    testsupport::ScriptedMQTTPeer accepting;
    auto live = clientFor(accepting.port(), "105B-live");
    live->connectToHost("127.0.0.1", nullptr);
    ASSERT_TRUE(refusing.waitForConnects(2, 5.0)) << "retrying once a second";
    ASSERT_TRUE(pumpUntil([&] { return live->connected(); }, 5.0));

    platform::Shutdown::run();
    EXPECT_FALSE(live->connected());
    int askedAtShutdown = asked;
    size_t attempts = refusing.connects().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_EQ(asked.load(), askedAtShutdown);
    EXPECT_EQ(refusing.connects().size(), attempts);
}

// A connected client with nothing to do sleeps: it looks at the keepalive a few times a period
// instead of stepping its loop every quarter second.
TEST_F(MQTTClientTest, IdleLinkSleeps) {
    testsupport::ScriptedMQTTPeer peer;
    auto client = clientFor(peer.port());
    client->connectToHost("127.0.0.1", nullptr);
    ASSERT_TRUE(pumpUntil([&] { return client->connected(); }, 5.0));
    std::atomic<int> loopThread{0};
    client->queue()->async([&] { loopThread = ::gettid(); });
    ASSERT_TRUE(pumpUntil([&] { return loopThread != 0; }, 2.0));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    long before = testsupport::threadSleepsSoFar(loopThread);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    long wakes = testsupport::threadSleepsSoFar(loopThread) - before;
    EXPECT_LE(wakes, 1) << "times the loop's thread woke in 2 s";
    // Still served at once when there is something to do.
    std::atomic<bool> received{false};
    client->setMessageHandler([&](const std::shared_ptr<MQTTMessage>&) { received = true; });
    ASSERT_TRUE(peer.publish("/D/S00/1/1"));
    EXPECT_TRUE(pumpUntil([&] { return received.load(); }, 2.0));
    client->disconnectWithCompletionHandler(nullptr);
}

// Every attempt asks for the credentials of that moment: a refusal for stale ones is followed,
// about a second later, by an accepted attempt with the new ones.
TEST_F(MQTTClientTest, RefusedConnectionIsRetriedWithTheCredentialsOfThatMoment) {
    testsupport::TestBroker broker({{kToken, "fresh"}});
    auto client = clientFor(broker.port());
    std::mutex mutex;
    std::string password = "stale";
    std::atomic<int> asked{0};
    client->setCredentialsProvider([&] {
        ++asked;
        std::lock_guard lock(mutex);
        return MQTTClient::Credentials{kToken, password};
    });
    Results results;
    client->connectToHost(broker.host(), results.handler());
    ASSERT_TRUE(pumpUntil([&] { return results.count(5) >= 1; }, 5.0)) << broker.log();
    EXPECT_FALSE(client->connected());
    {
        std::lock_guard lock(mutex);
        password = "fresh";
    }
    auto changed = std::chrono::steady_clock::now();
    ASSERT_TRUE(pumpUntil([&] { return results.count(0) == 1; }, 5.0)) << broker.log();
    EXPECT_LT(std::chrono::steady_clock::now() - changed, std::chrono::milliseconds(2500));
    EXPECT_TRUE(client->connected());
    EXPECT_EQ(size_t(asked.load()), results.snapshot().size()) << "one question per attempt";
    client->disconnectWithCompletionHandler(nullptr);
}

// A broker that goes away and comes back is connected to again within about two seconds, by one
// loop only: the new broker sees exactly one connection and never a duplicate client id.
TEST_F(MQTTClientTest, BrokerRestartIsFollowedByOneReconnect) {
    testsupport::TestBroker broker;
    auto client = clientFor(broker.port());
    Results results;
    std::atomic<int> lost{0};
    client->setDisconnectionHandler([&](int rc) {
        if (rc != 0) ++lost;
    });
    client->connectToHost(broker.host(), results.handler());
    ASSERT_TRUE(pumpUntil([&] { return client->connected(); }, 5.0));

    broker.stop();
    ASSERT_TRUE(pumpUntil([&] { return lost == 1; }, 5.0));
    EXPECT_FALSE(client->connected());
    // Down for a while: several attempts fail, none may leave a second loop behind.
    platform::RunLoop::runFor(2.5);
    broker.start();
    auto restarted = std::chrono::steady_clock::now();
    ASSERT_TRUE(pumpUntil([&] { return results.count(0) == 2; }, 5.0)) << broker.log();
    EXPECT_LT(std::chrono::steady_clock::now() - restarted, std::chrono::milliseconds(2500));
    EXPECT_TRUE(client->connected());
    platform::RunLoop::runFor(2.5);
    EXPECT_EQ(broker.countInLog("New client connected"), 1u) << broker.log();
    EXPECT_EQ(broker.countInLog("already connected"), 0u) << broker.log();
    EXPECT_EQ(results.count(0), 2u);
    client->disconnectWithCompletionHandler(nullptr);
}

// A packet the library cannot read ends its own loop with a protocol error; the client connects
// again all the same.
TEST_F(MQTTClientTest, ProtocolErrorIsFollowedByAReconnect) {
    testsupport::ScriptedMQTTPeer peer;
    auto client = clientFor(peer.port());
    Results results;
    client->connectToHost("127.0.0.1", results.handler());
    ASSERT_TRUE(pumpUntil([&] { return results.count(0) == 1; }, 5.0));
    ASSERT_TRUE(peer.sendRaw({0x00, 0x00}));  // packet type 0 does not exist
    ASSERT_TRUE(peer.waitForConnects(2, 4.0));
    ASSERT_TRUE(pumpUntil([&] { return results.count(0) == 2; }, 5.0));
    client->disconnectWithCompletionHandler(nullptr);
}

TEST_F(MQTTClientTest, FirstConnectionToNothingKeepsTryingUntilTheBrokerIsThere) {
    testsupport::TestBroker broker;
    broker.stop();
    auto client = clientFor(broker.port());
    Results results;
    client->connectToHost(broker.host(), results.handler());
    platform::RunLoop::runFor(1.5);
    EXPECT_TRUE(results.snapshot().empty()) << "a failed socket connect is not reported";
    broker.start();
    auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(pumpUntil([&] { return results.count(0) == 1; }, 5.0)) << broker.log();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2500));
    client->disconnectWithCompletionHandler(nullptr);
}

// A broker that takes the connection but never answers CONNECT holds the client only for the
// connect time-out, not a whole keepalive: the link is dropped and tried again after the delay.
TEST_F(MQTTClientTest, SilentBrokerIsLeftAfterTheConnectTimeoutAndTriedAgain) {
    testsupport::ScriptedMQTTPeer peer;
    peer.setConnackCode(std::nullopt);
    auto client = clientFor(peer.port());
    client->setConnectTimeout(1);
    Results results;
    client->connectToHost("127.0.0.1", results.handler());
    ASSERT_TRUE(peer.waitForConnects(1, 5.0));
    EXPECT_TRUE(peer.waitForConnects(2, 10.0)) << "the second attempt waited for the keepalive";
    EXPECT_FALSE(client->connected());
    EXPECT_TRUE(results.snapshot().empty()) << "no answer came, so no result is reported";

    // Once the broker answers, the next attempt gets in.
    peer.setConnackCode(0);
    EXPECT_TRUE(pumpUntil([&] { return results.count(0) == 1; }, 5.0));
    client->disconnectWithCompletionHandler(nullptr);
}

TEST_F(MQTTClientTest, DisconnectEndsTheLoopForGood) {
    testsupport::ScriptedMQTTPeer peer;
    auto client = clientFor(peer.port());
    Results results;
    std::atomic<int> disconnected{-1};
    client->connectToHost("127.0.0.1", results.handler());
    ASSERT_TRUE(pumpUntil([&] { return client->connected(); }, 5.0));
    client->disconnectWithCompletionHandler([&](int rc) { disconnected = rc; });
    ASSERT_TRUE(pumpUntil([&] { return disconnected == 0; }, 5.0));
    EXPECT_FALSE(client->connected());
    EXPECT_FALSE(peer.waitForConnects(2, 2.0)) << "no reconnection after a requested disconnect";
    client->reconnect();
    EXPECT_FALSE(peer.waitForConnects(2, 1.5)) << "reconnect does nothing once the loop is over";
}

// The goodbye is sent even when the disconnect comes while the loop is busy turning: with messages
// flooding in, a turn can fall between the disconnect's steps, and one that saw the link's end before
// the DISCONNECT was queued would stop with nothing to write, the DISCONNECT never sent and the
// handler never called. Round after round, each with a client of its own: the broker reads the
// DISCONNECT and the handler hears of it.
TEST_F(MQTTClientTest, DisconnectWhileMessagesFloodInIsSentAndHandled) {
    testsupport::ScriptedMQTTPeer peer;
    const size_t rounds = 30;
    for (size_t round = 1; round <= rounds; ++round) {
        auto client = clientFor(peer.port());
        // Shared with the client's queue, which may outlive a failed round's test body.
        auto received = std::make_shared<std::atomic<size_t>>(0);
        auto disconnected = std::make_shared<std::atomic<int>>(-1);
        client->setMessageHandler([received](const std::shared_ptr<MQTTMessage>&) { ++*received; });
        client->connectToHost("127.0.0.1", nullptr);
        ASSERT_TRUE(pumpUntil([&] { return client->connected(); }, 10.0)) << "round " << round;
        ASSERT_TRUE(peer.startFlood("/D/S00/1/1,0")) << "round " << round;
        // The loop is turning for the flood when the disconnect comes.
        ASSERT_TRUE(pumpUntil([&] { return *received >= 100; }, 10.0)) << "round " << round;
        client->disconnectWithCompletionHandler([disconnected](int rc) { *disconnected = rc; });
        bool sent = peer.waitForDisconnects(round, 10.0);
        bool handled = pumpUntil([&] { return *disconnected != -1; }, sent ? 10.0 : 0.5);
        size_t flooded = peer.stopFlood();
        ASSERT_TRUE(sent) << "round " << round << ": the DISCONNECT never reached the broker (" << *received << " of "
                          << flooded << " messages read; the handler "
                          << (handled ? "heard " + std::to_string(*disconnected) : std::string("was not called"))
                          << ")";
        ASSERT_TRUE(handled) << "round " << round << ": the disconnection handler was never called";
        EXPECT_EQ(*disconnected, 0) << "round " << round;
        EXPECT_FALSE(client->connected()) << "round " << round;
    }
}

// Another connect while the loop runs connects again at once rather than running a second loop.
TEST_F(MQTTClientTest, SecondConnectReplacesTheLinkWithoutASecondLoop) {
    testsupport::ScriptedMQTTPeer peer;
    auto client = clientFor(peer.port());
    Results results;
    client->connectToHost("127.0.0.1", results.handler());
    ASSERT_TRUE(pumpUntil([&] { return results.count(0) == 1; }, 5.0));
    client->connectToHost("127.0.0.1", results.handler());
    client->reconnect();
    ASSERT_TRUE(peer.waitForConnects(2, 3.0));
    ASSERT_TRUE(pumpUntil([&] { return client->connected(); }, 3.0));
    platform::RunLoop::runFor(2.0);
    auto connects = peer.connects().size();
    EXPECT_GE(connects, 2u);
    EXPECT_LE(connects, 3u);
    platform::RunLoop::runFor(1.5);
    EXPECT_EQ(peer.connects().size(), connects) << "the link stays: nothing keeps reconnecting";
    client->disconnectWithCompletionHandler(nullptr);
}

TEST_F(MQTTClientTest, PublishSubscribeAndUnsubscribeCompleteOnce) {
    testsupport::TestBroker broker;
    auto client = clientFor(broker.port(), "velmora-pubsub");
    Results results;
    client->connectToHost(broker.host(), results.handler());
    ASSERT_TRUE(pumpUntil([&] { return client->connected(); }, 5.0));

    std::mutex mutex;
    std::vector<std::shared_ptr<MQTTMessage>> messages;
    client->setMessageHandler([&](const std::shared_ptr<MQTTMessage>& m) {
        std::lock_guard lock(mutex);
        messages.push_back(m);
    });
    std::atomic<int> subscribed{0};
    std::vector<int> granted;
    std::string subscribedOn;
    client->subscribe("/D/#", 1, [&](std::vector<int> qos) {
        granted = std::move(qos);
        subscribedOn = platform::Queue::current()->label();
        ++subscribed;
    });
    ASSERT_TRUE(pumpUntil([&] { return subscribed == 1; }, 5.0));
    EXPECT_EQ(granted, std::vector<int>{1});
    EXPECT_EQ(subscribedOn, "velmora-pubsub");

    // QoS 0: exactly once, before publish returns, with the message id.
    int quick = 0;
    int quickMid = -1;
    client->publishString("a", "/D/S00/1/x", 0, false, [&](int mid) {
        ++quick;
        quickMid = mid;
    });
    EXPECT_EQ(quick, 1);
    EXPECT_GT(quickMid, 0);

    // QoS 1: once, from the loop, and the table is empty afterwards.
    std::atomic<int> acked{0};
    client->publishString("b", "/D/S00/1/y", 1, false, [&](int) { ++acked; });
    ASSERT_TRUE(pumpUntil([&] { return acked == 1 && client->pendingHandlerCount() == 0; }, 5.0));
    ASSERT_TRUE(pumpUntil(
        [&] {
            std::lock_guard lock(mutex);
            return messages.size() == 2;
        },
        5.0));
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(messages[1]->topic, "/D/S00/1/y");
        EXPECT_EQ(messages[1]->payloadString(), "b");
    }

    std::atomic<int> unsubscribed{0};
    client->unsubscribe("/D/#", [&] { ++unsubscribed; });
    ASSERT_TRUE(pumpUntil([&] { return unsubscribed == 1; }, 5.0));
    EXPECT_EQ(client->pendingHandlerCount(), 0u);
    platform::RunLoop::runFor(0.3);
    EXPECT_EQ(acked, 1);
    EXPECT_EQ(unsubscribed, 1);

    // A publish the library refuses (wildcard topic) never runs its handler and keeps nothing.
    bool refused = false;
    client->publishString("c", "/D/#", 1, false, [&](int) { refused = true; });
    EXPECT_FALSE(refused);
    EXPECT_EQ(client->pendingHandlerCount(), 0u);
    client->disconnectWithCompletionHandler(nullptr);
}

// Many threads publishing with QoS 1 while the loop acknowledges: every handler runs exactly once
// and none stays behind, however early the acknowledgement comes.
TEST_F(MQTTClientTest, ConcurrentPublishersLoseNoCompletionHandler) {
    testsupport::TestBroker broker;
    auto client = clientFor(broker.port(), "velmora-race");
    client->connectToHost(broker.host(), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return client->connected(); }, 5.0));
    constexpr int kThreads = 4, kEach = 200;
    std::atomic<int> completed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kEach; ++i) client->publishString("x", "/race", 1, false, [&](int) { ++completed; });
        });
    }
    for (auto& t : threads) t.join();
    ASSERT_TRUE(pumpUntil([&] { return completed == kThreads * kEach; }, 10.0)) << completed.load();
    EXPECT_EQ(client->pendingHandlerCount(), 0u);
    platform::RunLoop::runFor(0.2);
    EXPECT_EQ(completed, kThreads * kEach);
    client->disconnectWithCompletionHandler(nullptr);
}

// A lost link drops what waits for an acknowledgement and clears `connected` before the
// disconnection handler hears of it.
TEST_F(MQTTClientTest, LinkLossEmptiesTheTablesBeforeTheDisconnectionHandler) {
    testsupport::ScriptedMQTTPeer peer;  // never acknowledges anything
    auto client = clientFor(peer.port());
    client->connectToHost("127.0.0.1", nullptr);
    ASSERT_TRUE(pumpUntil([&] { return client->connected(); }, 5.0));
    bool published = false;
    client->publishString("p", "/t", 1, false, [&](int) { published = true; });
    client->subscribe("/t", [](std::vector<int>) {});
    client->unsubscribe("/t", [] {});
    EXPECT_EQ(client->pendingHandlerCount(), 3u);

    std::atomic<bool> seen{false};
    std::atomic<bool> connectedThen{true};
    std::atomic<size_t> pendingThen{99};
    std::atomic<int> code{0};
    client->setDisconnectionHandler([&](int rc) {
        if (seen) return;
        connectedThen = client->connected();
        pendingThen = client->pendingHandlerCount();
        code = rc;
        seen = true;
    });
    peer.dropClient();
    ASSERT_TRUE(pumpUntil([&] { return seen.load(); }, 5.0));
    EXPECT_FALSE(connectedThen);
    EXPECT_EQ(pendingThen, 0u);
    EXPECT_NE(code, 0);
    EXPECT_FALSE(published);
    client->setDisconnectionHandler(nullptr);
    client->disconnectWithCompletionHandler(nullptr);
}

// Messages arrive without any subscription when the broker sends them, on the client's queue, at
// the handler installed last.
TEST_F(MQTTClientTest, UnsolicitedMessagesReachTheLastInstalledHandler) {
    testsupport::ScriptedMQTTPeer peer;
    auto client = clientFor(peer.port());
    client->connectToHost("127.0.0.1", nullptr);
    ASSERT_TRUE(pumpUntil([&] { return client->connected(); }, 5.0));
    std::atomic<int> first{0};
    std::mutex mutex;
    std::vector<std::string> topics;
    std::string queue;
    client->setMessageHandler([&](const std::shared_ptr<MQTTMessage>&) { ++first; });
    std::thread other([&] {
        client->setMessageHandler([&](const std::shared_ptr<MQTTMessage>& m) {
            std::lock_guard lock(mutex);
            topics.push_back(m->topic);
            queue = platform::Queue::current()->label();
        });
    });
    other.join();
    ASSERT_TRUE(peer.publish("/D/S00/1/1,0", "payload"));
    ASSERT_TRUE(pumpUntil(
        [&] {
            std::lock_guard lock(mutex);
            return topics.size() == 1;
        },
        5.0));
    EXPECT_EQ(topics[0], "/D/S00/1/1,0");
    EXPECT_EQ(queue, "105B");
    EXPECT_EQ(first, 0);
    client->disconnectWithCompletionHandler(nullptr);
}

}  // namespace
