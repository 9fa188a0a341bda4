#include "localcloud/mqtt/BrokerLink.h"

#include <mosquitto.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace localcloud {

namespace {
constexpr auto kFirstRetry = std::chrono::seconds(1);
constexpr auto kLastRetry = std::chrono::seconds(5);
// How long a goodbye may take to be written before the thread gives up on the broker.
constexpr auto kGoodbyeTime = std::chrono::seconds(2);
constexpr int kLoopWaitMilliseconds = 1000;
}  // namespace

BrokerLink::BrokerLink(Settings settings, ConnectHandler onConnect, MessageHandler onMessage)
    : settings_(std::move(settings)), onConnect_(std::move(onConnect)), onMessage_(std::move(onMessage)) {
    mosquitto_lib_init();
    client_ = mosquitto_new(settings_.clientId.c_str(), true, this);
    if (client_ == nullptr) {
        mosquitto_lib_cleanup();
        throw std::runtime_error("cannot create the broker client");
    }
    // The loop runs on this link's thread while others publish.
    mosquitto_threaded_set(client_, true);
    mosquitto_username_pw_set(client_, settings_.username.c_str(), settings_.password.c_str());
    if (settings_.will) {
        const auto& [topic, payload] = *settings_.will;
        mosquitto_will_set(client_, topic.c_str(), static_cast<int>(payload.size()), payload.data(), 1, false);
    }
    mosquitto_connect_callback_set(client_, &BrokerLink::onConnectCallback);
    mosquitto_disconnect_callback_set(client_, &BrokerLink::onDisconnectCallback);
    mosquitto_message_callback_set(client_, &BrokerLink::onMessageCallback);
}

BrokerLink::~BrokerLink() {
    stop();
    mosquitto_destroy(client_);
    mosquitto_lib_cleanup();
}

void BrokerLink::start() {
    if (thread_.joinable() || stopping_) return;
    thread_ = std::thread([this] { run(); });
}

void BrokerLink::stop(const std::optional<std::pair<std::string, std::string>>& lastWords) {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        if (stopping_.exchange(true)) return;
    }
    if (lastWords && connected_) publish(lastWords->first, lastWords->second, 0);
    // Queued behind the last words; the thread writes both, and its loop ends once the socket closes.
    mosquitto_disconnect(client_);
    wake_.notify_all();
    thread_.join();
}

bool BrokerLink::publish(const std::string& topic, const std::string& payload, int qos) {
    if (!connected_) return false;
    return mosquitto_publish(client_, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(), qos,
                             false) == MOSQ_ERR_SUCCESS;
}

bool BrokerLink::subscribe(const std::string& pattern, int qos) {
    return mosquitto_subscribe(client_, nullptr, pattern.c_str(), qos) == MOSQ_ERR_SUCCESS;
}

void BrokerLink::run() {
    auto retry = kFirstRetry;
    while (!stopping_) {
        if (serveConnection()) retry = kFirstRetry;
        std::unique_lock lock(mutex_);
        if (wake_.wait_for(lock, retry, [this] { return stopping_.load(); })) break;
        retry = std::min<std::chrono::seconds>(retry + std::chrono::seconds(1), kLastRetry);
    }
}

bool BrokerLink::serveConnection() {
    accepted_ = false;
    // A refused or unreachable broker fails here at once; the caller waits and tries again.
    if (mosquitto_connect(client_, settings_.host.c_str(), settings_.port, settings_.keepAlive) != MOSQ_ERR_SUCCESS) {
        return false;
    }
    // A stop that came while connecting found nothing to disconnect.
    if (stopping_) mosquitto_disconnect(client_);
    std::optional<std::chrono::steady_clock::time_point> goodbyeDeadline;
    while (mosquitto_loop(client_, kLoopWaitMilliseconds, 1) == MOSQ_ERR_SUCCESS) {
        if (!stopping_) continue;
        if (!goodbyeDeadline) goodbyeDeadline = std::chrono::steady_clock::now() + kGoodbyeTime;
        if (std::chrono::steady_clock::now() > *goodbyeDeadline) break;
    }
    connected_ = false;
    return accepted_;
}

void BrokerLink::onConnectCallback(mosquitto*, void* self, int rc) {
    auto* link = static_cast<BrokerLink*>(self);
    if (rc != 0) {
        std::fprintf(stderr, "%s: broker refused the connection (%d)\n", link->settings_.clientId.c_str(), rc);
        return;
    }
    link->accepted_ = true;
    link->connected_ = true;
    if (link->onConnect_) link->onConnect_(*link);
}

void BrokerLink::onDisconnectCallback(mosquitto*, void* self, int) {
    static_cast<BrokerLink*>(self)->connected_ = false;
}

void BrokerLink::onMessageCallback(mosquitto*, void* self, const mosquitto_message* message) {
    auto* link = static_cast<BrokerLink*>(self);
    if (link->onMessage_ && message != nullptr) link->onMessage_(*message);
}

}  // namespace localcloud
