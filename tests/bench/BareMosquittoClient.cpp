/*
 * Measures push latency with a bare libmosquitto client. The constructor connects, starts the
 * library's network thread and blocks until onSubscribe records the broker's grant; otherwise it
 * tears down and throws. onMessage runs on that network thread, reads the publisher's send time
 * from the payload's first eight bytes and appends the latency under mutex_, while the benchmark's
 * thread reads or drains the results through the locked accessors. One condition variable serves
 * both the subscription wait and waitForReceived.
 */
#include "tests/bench/BareMosquittoClient.h"

#include <mosquitto.h>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace benchsupport {

int64_t steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

BareMosquittoClient::BareMosquittoClient(const std::string& host, int port, const std::string& topicFilter)
    : topicFilter_(topicFilter) {
    mosquitto_lib_init();
    // Passing this as user data is how the static callbacks reach the object, so the object must
    // stay where it is; copying is deleted.
    client_ = mosquitto_new(nullptr, true, this);
    mosquitto_int_option(client_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V31);
    mosquitto_connect_callback_set(client_, &BareMosquittoClient::onConnect);
    mosquitto_message_callback_set(client_, &BareMosquittoClient::onMessage);
    mosquitto_subscribe_callback_set(client_, &BareMosquittoClient::onSubscribe);
    // If connecting fails the loop is never started, subscribed stays false, and the constructor
    // throws below.
    bool started = mosquitto_connect(client_, host.c_str(), port, 60) == MOSQ_ERR_SUCCESS &&
                   mosquitto_loop_start(client_) == MOSQ_ERR_SUCCESS;
    bool subscribed = false;
    if (started) {
        std::unique_lock lock(mutex_);
        // The predicate covers a grant that lands before the wait begins, and spurious wakeups.
        subscribed = changed_.wait_for(lock, std::chrono::seconds(10), [this] { return subscribed_; });
    }
    if (!subscribed) {
        // A constructor that throws gets no destructor call, so the teardown is done here.
        close();
        throw std::runtime_error("the bare mosquitto client was not subscribed on the broker");
    }
}

BareMosquittoClient::~BareMosquittoClient() { close(); }

void BareMosquittoClient::close() {
    // The network thread ends by itself once the goodbye is written; cancelling it could leave
    // the library's locks held.
    mosquitto_disconnect(client_);
    mosquitto_loop_stop(client_, false);
    mosquitto_destroy(client_);
    mosquitto_lib_cleanup();
}

void BareMosquittoClient::onConnect(mosquitto* handle, void* self, int rc) {
    // Subscribing in the connect callback means a reconnect made by the network thread subscribes
    // again.
    if (rc == 0) mosquitto_subscribe(handle, nullptr, static_cast<BareMosquittoClient*>(self)->topicFilter_.c_str(), 0);
}

void BareMosquittoClient::onMessage(mosquitto*, void* self, const mosquitto_message* message) {
    int64_t now = steadyNanoseconds();
    auto* client = static_cast<BareMosquittoClient*>(self);
    int64_t sent = 0;
    // A payload shorter than eight bytes leaves sent at 0, so its latency is the whole
    // steady-clock reading.
    if (message->payloadlen >= int(sizeof sent)) std::memcpy(&sent, message->payload, sizeof sent);
    std::lock_guard lock(client->mutex_);
    // Nanoseconds to microseconds: a message sent 2,500,000 ns earlier records 2500.0.
    client->latencies_.push_back(double(now - sent) / 1000.0);
    client->lastArrival_ = now;
    // Wakes only when the count reaches awaited_ exactly, not on every message; with awaited_ at 0
    // it never wakes, since the count is at least 1 here.
    if (++client->received_ == client->awaited_) client->changed_.notify_all();
}

void BareMosquittoClient::onSubscribe(mosquitto*, void* self, int, int, const int*) {
    auto* client = static_cast<BareMosquittoClient*>(self);
    std::lock_guard lock(client->mutex_);
    client->subscribed_ = true;
    client->changed_.notify_all();
}

bool BareMosquittoClient::waitForReceived(size_t count, double seconds) {
    std::unique_lock lock(mutex_);
    awaited_ = count;
    // awaited_ is set under the lock before waiting, so a callback that reaches the count
    // afterwards notifies; if the count is already reached, this returns true without waiting.
    return changed_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return received_ >= count; });
}

size_t BareMosquittoClient::received() {
    std::lock_guard lock(mutex_);
    return received_;
}

std::vector<double> BareMosquittoClient::takeLatencies() {
    std::lock_guard lock(mutex_);
    // The vector is swapped for an empty one, so each call returns only the latencies since the
    // previous call.
    return std::exchange(latencies_, {});
}

int64_t BareMosquittoClient::lastArrival() {
    std::lock_guard lock(mutex_);
    return lastArrival_;
}

}  // namespace benchsupport
