#pragma once
// The yardstick of push delivery: a bare libmosquitto client, subscribed on a broker, that takes
// each message's latency in its message callback on the library's own network thread
// (mosquitto_loop_start), the least a libmosquitto program can do to receive a message. It speaks
// MQTT 3.1 as the SDK's link does.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct mosquitto;
struct mosquitto_message;

namespace benchsupport {

// The send time a publisher puts at the start of each payload, and the clock a receiver reads it
// against: the steady clock, in nanoseconds.
int64_t steadyNanoseconds();

class BareMosquittoClient {
public:
    // Connects to the broker, starts the library's network thread and subscribes to `topicFilter`
    // at QoS 0; throws when the broker has not granted the subscription within 10 s.
    BareMosquittoClient(const std::string& host, int port, const std::string& topicFilter);
    ~BareMosquittoClient();
    BareMosquittoClient(const BareMosquittoClient&) = delete;
    BareMosquittoClient& operator=(const BareMosquittoClient&) = delete;

    // Any thread: waits until `count` messages have arrived since the start, at most `seconds`.
    bool waitForReceived(size_t count, double seconds);
    size_t received();
    // Microseconds from each message's send time to its callback, for the messages since the
    // last call.
    std::vector<double> takeLatencies();
    // When the latest message reached the callback (steadyNanoseconds()).
    int64_t lastArrival();

private:
    void close();
    static void onConnect(mosquitto* handle, void* self, int rc);
    static void onMessage(mosquitto*, void* self, const mosquitto_message* message);
    static void onSubscribe(mosquitto*, void* self, int, int, const int*);

    std::string topicFilter_;
    mosquitto* client_ = nullptr;

    // Guards the fields below: the network thread writes them, the benchmark's thread reads them.
    std::mutex mutex_;
    std::condition_variable changed_;
    bool subscribed_ = false;
    size_t received_ = 0;
    size_t awaited_ = 0;  // the count a waiter wants; the callback wakes it only then
    int64_t lastArrival_ = 0;
    std::vector<double> latencies_;
};

}  // namespace benchsupport
