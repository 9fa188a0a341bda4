#include "localcloud/mqtt/BrokerLink.h"

#include <mosquitto.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace localcloud {

namespace {
constexpr auto kFirstRetry = std::chrono::seconds(1);
constexpr auto kLastRetry = std::chrono::seconds(5);
// How long a goodbye may take to be written before the thread gives up on the broker.
constexpr auto kGoodbyeTime = std::chrono::seconds(2);
// The longest a stop without last words waits for the loop to notice it.
constexpr int kLoopWaitMilliseconds = 200;
}  // namespace

BrokerLink::BrokerLink(Settings settings, ConnectHandler onConnect, MessageHandler onMessage, LossHandler onLoss)
    : settings_(std::move(settings)),
      onConnect_(std::move(onConnect)),
      onMessage_(std::move(onMessage)),
      onLoss_(std::move(onLoss)) {
    mosquitto_lib_init();
    client_ = mosquitto_new(settings_.clientId.c_str(), true, this);
    if (client_ == nullptr) {
        mosquitto_lib_cleanup();
        throw std::runtime_error("cannot create the broker client");
    }
    // The loop runs on this link's thread while others publish.
    mosquitto_threaded_set(client_, true);
    // Small packets go out at once: a status published right after a PUBACK would otherwise wait
    // for the broker's delayed acknowledgement (about 40 ms on Linux) before it leaves.
    mosquitto_int_option(client_, MOSQ_OPT_TCP_NODELAY, 1);
    mosquitto_username_pw_set(client_, settings_.username.c_str(), settings_.password.c_str());
    if (settings_.will) {
        const auto& [topic, payload] = *settings_.will;
        mosquitto_will_set(client_, topic.c_str(), static_cast<int>(payload.size()), payload.data(), 1, false);
    }
    mosquitto_connect_callback_set(client_, &BrokerLink::onConnectCallback);
    mosquitto_disconnect_callback_set(client_, &BrokerLink::onDisconnectCallback);
    mosquitto_message_callback_set(client_, &BrokerLink::onMessageCallback);
    mosquitto_unsubscribe_callback_set(client_, &BrokerLink::onUnsubscribeCallback);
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
        if (stopAsked_) return;
        stopAsked_ = true;
    }
    // Queued before the loop is told, which also wakes it; the link's own thread then disconnects
    // and writes both (sayGoodbye). Without last words the loop notices within its wait.
    if (lastWords && connected_) publish(lastWords->first, lastWords->second, 0);
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

int BrokerLink::socket() const { return mosquitto_socket(client_); }

bool BrokerLink::publish(const std::string& topic, const std::string& payload, int qos) {
    if (!connected_) return false;
    return mosquitto_publish(client_, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(), qos,
                             false) == MOSQ_ERR_SUCCESS;
}

bool BrokerLink::subscribe(const std::string& pattern, int qos) {
    if (mosquitto_subscribe(client_, nullptr, pattern.c_str(), qos) != MOSQ_ERR_SUCCESS) return false;
    std::lock_guard lock(mutex_);
    subscriptions_.insert(pattern);
    return true;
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
    while (!stopping_ && mosquitto_loop(client_, kLoopWaitMilliseconds, 1) == MOSQ_ERR_SUCCESS) {
    }
    if (stopping_) sayGoodbye();
    connected_ = false;
    if (accepted_ && !stopping_ && onLoss_) onLoss_();
    return accepted_;
}

void BrokerLink::sayGoodbye() {
    auto deadline = std::chrono::steady_clock::now() + kGoodbyeTime;
    // First nothing more is asked for, and what the broker sent before its acknowledgement is read
    // (and ignored): a socket closed with unread data resets the connection, and the broker may
    // then lose the goodbye written just before.
    std::vector<std::string> patterns;
    {
        std::lock_guard lock(mutex_);
        patterns.assign(subscriptions_.begin(), subscriptions_.end());
        subscriptions_.clear();
    }
    if (connected_ && !patterns.empty()) {
        std::vector<char*> list;
        for (auto& pattern : patterns) list.push_back(pattern.data());
        int mid = 0;
        unsubscribed_ = -1;
        if (mosquitto_unsubscribe_multiple(client_, &mid, static_cast<int>(list.size()), list.data(), nullptr) ==
            MOSQ_ERR_SUCCESS) {
            while (unsubscribed_ != mid && std::chrono::steady_clock::now() < deadline &&
                   mosquitto_loop(client_, 100, 1) == MOSQ_ERR_SUCCESS) {
            }
        }
    }
    mosquitto_disconnect(client_);
    // Written before anything more is read: once disconnecting, the library takes a message that
    // arrives as a protocol error and closes the socket with the goodbye still queued (the broker
    // would then send the will as for a broken link).
    while (mosquitto_want_write(client_) && std::chrono::steady_clock::now() < deadline) {
        int fd = mosquitto_socket(client_);
        if (fd < 0) break;
        pollfd writable{fd, POLLOUT, 0};
        ::poll(&writable, 1, 100);
        if (mosquitto_loop_write(client_, 1) != MOSQ_ERR_SUCCESS) break;
    }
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
    // A link saying goodbye takes nothing more in.
    if (link->stopping_) return;
    if (link->onMessage_ && message != nullptr) link->onMessage_(*message);
}

void BrokerLink::onUnsubscribeCallback(mosquitto*, void* self, int mid) {
    static_cast<BrokerLink*>(self)->unsubscribed_ = mid;
}

}  // namespace localcloud
