// Push delivery through a real mosquitto broker on loopback: from a publish to the handler on the
// main queue, the way device messages reach the program. Its peer, on the same broker and from the
// same publisher, by turns with it: a bare libmosquitto client that takes each message in its own
// network thread's callback. Reports the median and the 99th percentile of each side's latency,
// the messages per second each carries, and the SDK's figures over the bare client's.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/Queue.h"
#include "platform/RunLoop.h"
#include "sdk/MQTTKit/MQTTClient.h"
#include "tests/bench/BareMosquittoClient.h"
#include "tests/support/TestBroker.h"

namespace {

using benchsupport::steadyNanoseconds;

// A device's status topic for each receiver, of the same length, so that the broker does the same
// work for both.
constexpr const char* kSdkTopic = "/0123456789ABCDEF/S00/1/1,3,0,0000,0,1,0,1,0,23,0,1A,37";
constexpr const char* kBareTopic = "/0123456789ABCDEE/S00/1/1,3,0,0000,0,1,0,1,0,23,0,1A,37";

// A broker, a receiving SDK client whose handler hops to the main queue as the push channel does,
// the bare client beside it, and one publishing SDK client for both.
struct Road {
    testsupport::TestBroker broker{{}, false};
    std::shared_ptr<MQTTClient> receiver = MQTTClient::make("bench-receiver");
    std::shared_ptr<MQTTClient> sender = MQTTClient::make("bench-sender");
    benchsupport::BareMosquittoClient bare{broker.host(), broker.port(), "/0123456789ABCDEE/#"};
    std::vector<double> latencies;  // microseconds; written on the main queue only
    size_t received = 0;            // main queue only
    int64_t lastArrival = 0;        // main queue only

    Road() {
        for (auto& c : {receiver, sender}) {
            c->setPort(uint16_t(broker.port()));
            c->connectToHost(broker.host(), nullptr);
        }
        receiver->setMessageHandler([this](const std::shared_ptr<MQTTMessage>& message) {
            int64_t sent = 0;
            if (message->payload.size() >= sizeof sent) std::memcpy(&sent, message->payload.data(), sizeof sent);
            platform::Queue::main()->async([this, sent] {
                lastArrival = steadyNanoseconds();
                latencies.push_back(double(lastArrival - sent) / 1000.0);
                ++received;
            });
        });
        platform::RunLoop::runUntil([&] { return receiver->connected() && sender->connected(); }, 10.0);
        std::atomic<bool> subscribed{false};
        receiver->subscribe("/0123456789ABCDEF/#", 0, [&](std::vector<int>) { subscribed = true; });
        platform::RunLoop::runUntil([&] { return subscribed.load(); }, 10.0);
    }
    ~Road() {
        receiver->disconnectWithCompletionHandler(nullptr);
        sender->disconnectWithCompletionHandler(nullptr);
        platform::RunLoop::runFor(0.1);
    }
    void publishStamped(const char* topic) {
        std::vector<uint8_t> payload(sizeof(int64_t));
        int64_t now = steadyNanoseconds();
        std::memcpy(payload.data(), &now, sizeof now);
        sender->publishData(payload, topic, 0, false, nullptr);
    }
    // Publishes `count` messages to one side and waits until the last has been handled there.
    bool throughSdk(size_t count, double seconds) {
        size_t target = received + count;
        for (size_t i = 0; i < count; ++i) publishStamped(kSdkTopic);
        return platform::RunLoop::runUntil([&] { return received >= target; }, seconds);
    }
    bool throughBare(size_t count, double seconds) {
        size_t target = bare.received() + count;
        for (size_t i = 0; i < count; ++i) publishStamped(kBareTopic);
        return bare.waitForReceived(target, seconds);
    }
    // Runs both sides, the one that goes first changing at each call.
    bool byTurns(const std::function<bool()>& sdk, const std::function<bool()>& bareSide) {
        sdkFirst = !sdkFirst;
        return sdkFirst ? sdk() && bareSide() : bareSide() && sdk();
    }
    bool sdkFirst = false;
};

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t at = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[at];
}

double ratio(double measured, double peer) { return peer > 0 ? measured / peer : 0; }

// One message at a time, to each side by turns: publish, then wait until its handler has run.
void BM_PublishToHandlerBesideBareClient(benchmark::State& state) {
    Road road;
    for (auto _ : state) {
        if (!road.byTurns([&] { return road.throughSdk(1, 5.0); }, [&] { return road.throughBare(1, 5.0); })) {
            state.SkipWithError("a message did not arrive");
            break;
        }
    }
    std::vector<double> bare = road.bare.takeLatencies();
    double sdkMedian = percentile(road.latencies, 0.5), sdkP99 = percentile(road.latencies, 0.99);
    double bareMedian = percentile(bare, 0.5), bareP99 = percentile(bare, 0.99);
    state.counters["sdk_median_us"] = sdkMedian;
    state.counters["sdk_p99_us"] = sdkP99;
    state.counters["bare_median_us"] = bareMedian;
    state.counters["bare_p99_us"] = bareP99;
    state.counters["median_ratio"] = ratio(sdkMedian, bareMedian);
    state.counters["p99_ratio"] = ratio(sdkP99, bareP99);
    state.counters["messages"] = double(road.latencies.size());
}
BENCHMARK(BM_PublishToHandlerBesideBareClient)->Iterations(5000)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A burst of messages through one client, until the last has been handled, to each side by turns.
// Each side's time runs from its first publish to its last message's handler. The ratio is the
// median of the pairs' ratios, so that a burst the machine's load slows does not carry it.
void BM_MessagesPerSecondBesideBareClient(benchmark::State& state) {
    Road road;
    const size_t burst = size_t(state.range(0));
    std::vector<double> sdkRates, bareRates, pairRatios;
    auto timed = [&](const std::function<bool()>& run, const std::function<int64_t()>& lastArrival,
                     std::vector<double>& rates) {
        int64_t start = steadyNanoseconds();
        if (!run()) return false;
        rates.push_back(double(burst) * 1e9 / double(lastArrival() - start));
        return true;
    };
    auto sdk = [&] {
        return timed([&] { return road.throughSdk(burst, 30.0); }, [&] { return road.lastArrival; }, sdkRates);
    };
    auto bare = [&] {
        return timed([&] { return road.throughBare(burst, 30.0); }, [&] { return road.bare.lastArrival(); }, bareRates);
    };
    for (auto _ : state) {
        if (!road.byTurns(sdk, bare)) {
            state.SkipWithError("messages did not arrive");
            break;
        }
        pairRatios.push_back(ratio(sdkRates.back(), bareRates.back()));
    }
    state.counters["sdk_msgs_per_s"] = percentile(sdkRates, 0.5);
    state.counters["bare_msgs_per_s"] = percentile(bareRates, 0.5);
    state.counters["msgs_per_s_ratio"] = percentile(pairRatios, 0.5);
}
BENCHMARK(BM_MessagesPerSecondBesideBareClient)
    ->Arg(5000)
    ->Iterations(20)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
