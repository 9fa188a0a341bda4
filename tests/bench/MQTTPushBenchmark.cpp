// Push delivery through a real mosquitto broker on loopback: from a publish to the handler on the
// main queue, the way device messages reach the program. Reports the median and the 99th
// percentile of that latency, and the messages per second one client carries.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/Queue.h"
#include "platform/RunLoop.h"
#include "sdk/MQTTKit/MQTTClient.h"
#include "tests/support/TestBroker.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

int64_t nowNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now().time_since_epoch()).count();
}

// A broker, a receiving client whose handler hops to the main queue as the push channel does, and
// a publishing client.
struct Road {
    testsupport::TestBroker broker{{}, false};
    std::shared_ptr<MQTTClient> receiver = MQTTClient::make("bench-receiver");
    std::shared_ptr<MQTTClient> sender = MQTTClient::make("bench-sender");
    std::vector<double> latencies;  // microseconds; written on the main queue only
    size_t received = 0;            // main queue only

    Road() {
        for (auto& c : {receiver, sender}) {
            c->setPort(uint16_t(broker.port()));
            c->connectToHost(broker.host(), nullptr);
        }
        receiver->setMessageHandler([this](const std::shared_ptr<MQTTMessage>& message) {
            int64_t sent = 0;
            if (message->payload.size() >= sizeof sent) std::memcpy(&sent, message->payload.data(), sizeof sent);
            platform::Queue::main()->async([this, sent] {
                latencies.push_back(double(nowNanoseconds() - sent) / 1000.0);
                ++received;
            });
        });
        platform::RunLoop::runUntil([&] { return receiver->connected() && sender->connected(); }, 10.0);
        std::atomic<bool> subscribed{false};
        receiver->subscribe("#", 0, [&](std::vector<int>) { subscribed = true; });
        platform::RunLoop::runUntil([&] { return subscribed.load(); }, 10.0);
    }
    ~Road() {
        receiver->disconnectWithCompletionHandler(nullptr);
        sender->disconnectWithCompletionHandler(nullptr);
        platform::RunLoop::runFor(0.1);
    }
    void publishStamped() {
        std::vector<uint8_t> payload(sizeof(int64_t));
        int64_t now = nowNanoseconds();
        std::memcpy(payload.data(), &now, sizeof now);
        sender->publishData(payload, "/0123456789ABCDEF/S00/1/1,3,0,0000,0,1,0,1,0,23,0,1A,37", 0, false, nullptr);
    }
};

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t at = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[at];
}

// One message at a time: publish, then run the main queue until its handler has run.
void BM_PublishToMainQueueHandler(benchmark::State& state) {
    Road road;
    for (auto _ : state) {
        size_t before = road.received;
        road.publishStamped();
        if (!platform::RunLoop::runUntil([&] { return road.received > before; }, 5.0)) {
            state.SkipWithError("a message did not arrive");
            break;
        }
    }
    state.counters["median_us"] = percentile(road.latencies, 0.5);
    state.counters["p99_us"] = percentile(road.latencies, 0.99);
    state.counters["messages"] = double(road.latencies.size());
}
BENCHMARK(BM_PublishToMainQueueHandler)->Iterations(5000)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A burst of messages through one client, until the last has reached the main queue.
void BM_MessagesPerSecondThroughOneClient(benchmark::State& state) {
    Road road;
    const size_t burst = size_t(state.range(0));
    for (auto _ : state) {
        size_t target = road.received + burst;
        for (size_t i = 0; i < burst; ++i) road.publishStamped();
        if (!platform::RunLoop::runUntil([&] { return road.received >= target; }, 30.0)) {
            state.SkipWithError("messages did not arrive");
            break;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(burst));
}
BENCHMARK(BM_MessagesPerSecondThroughOneClient)->Arg(5000)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
