#include "sdk/MQTTKit/MQTTClient.h"

#include <algorithm>
#include <stdexcept>

#include <mosquitto.h>
#include <sys/socket.h>

#include "platform/Clock.h"
#include "sdk/MQTTKit/MQTTCompletionTable.h"

namespace {

// How long one step of the loop waits for traffic. Packets queued by other threads wake it at
// once; only a connection request from another thread waits for the step to end.
constexpr int kLoopStepMilliseconds = 250;

const char* orNull(const std::optional<std::string>& text) { return text ? text->c_str() : nullptr; }

}  // namespace

std::string MQTTClient::version() {
    int major = 0, minor = 0, revision = 0;
    mosquitto_lib_version(&major, &minor, &revision);
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(revision);
}

struct MQTTClient::Completions {
    MQTTCompletionTable<int> publish;
    MQTTCompletionTable<std::vector<int>> subscription;
    MQTTCompletionTable<> unsubscription;
};

MQTTClient::MQTTClient(const std::string& clientId, bool cleanSession)
    : queue_(platform::Queue::serial(clientId)),
      clientID_(clientId),
      cleanSession_(cleanSession),
      completions_(std::make_unique<Completions>()) {
    static std::once_flag libraryInitialised;
    platform::once(libraryInitialised, [] { mosquitto_lib_init(); });
    // No id lets the library make one up, which it allows for a clean session only.
    mosq_ = mosquitto_new(clientID_.empty() ? nullptr : clientID_.c_str(), cleanSession_, this);
    if (!mosq_) throw std::invalid_argument("MQTT client id refused: \"" + clientID_ + "\"");
    configureHandle();
}

void MQTTClient::configureHandle() {
    // The link speaks MQTT 3.1 ("MQIsdp"); the library would default to 3.1.1.
    mosquitto_int_option(mosq_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V31);
    // Other threads only queue packets; all socket work stays on the loop's queue.
    mosquitto_threaded_set(mosq_, true);
    mosquitto_connect_callback_set(mosq_, &MQTTClient::onConnect);
    mosquitto_disconnect_callback_set(mosq_, &MQTTClient::onDisconnect);
    mosquitto_publish_callback_set(mosq_, &MQTTClient::onPublish);
    mosquitto_message_callback_set(mosq_, &MQTTClient::onMessage);
    mosquitto_subscribe_callback_set(mosq_, &MQTTClient::onSubscribe);
    mosquitto_unsubscribe_callback_set(mosq_, &MQTTClient::onUnsubscribe);
    if (maxInflightMessages_) mosquitto_max_inflight_messages_set(mosq_, *maxInflightMessages_);
}

MQTTClient::~MQTTClient() {
    // Every task of the loop holds the client while it runs, so none uses the handle any more.
    mosquitto_destroy(mosq_);
}

void MQTTClient::setMaxInflightMessages(unsigned maxInflightMessages) {
    maxInflightMessages_ = maxInflightMessages;
    mosquitto_max_inflight_messages_set(mosq_, maxInflightMessages);
}

void MQTTClient::setMessageRetry(unsigned seconds) { mosquitto_message_retry_set(mosq_, seconds); }

// --- connection -------------------------------------------------------------------------------

void MQTTClient::connectWithCompletionHandler(ConnectionHandler handler) {
    {
        std::lock_guard lock(handlerMutex_);
        connectionCompletionHandler_ = std::move(handler);
    }
    {
        std::lock_guard lock(loopMutex_);
        loopActive_ = true;
    }
    startAttempt();
}

void MQTTClient::connectToHost(const std::string& host, ConnectionHandler handler) {
    setHost(host);
    connectWithCompletionHandler(std::move(handler));
}

void MQTTClient::reconnect() {
    {
        std::lock_guard lock(loopMutex_);
        if (!loopActive_) return;
    }
    startAttempt();
}

void MQTTClient::disconnectWithCompletionHandler(DisconnectionHandler handler) {
    if (handler) setDisconnectionHandler(std::move(handler));
    {
        std::lock_guard lock(loopMutex_);
        loopActive_ = false;
        // A retry waiting for its delay must not connect again.
        ++generation_;
    }
    // Queues DISCONNECT and wakes the loop, which sends it, closes the link and then stops.
    mosquitto_disconnect(mosq_);
}

void MQTTClient::startAttempt() {
    unsigned long generation;
    {
        std::lock_guard lock(loopMutex_);
        generation = ++generation_;
        retries_ = 0;
    }
    std::weak_ptr<MQTTClient> weak = weak_from_this();
    queue_->async([weak, generation] {
        if (auto self = weak.lock()) self->attempt(generation);
    });
}

bool MQTTClient::isCurrent(unsigned long generation) const {
    std::lock_guard lock(loopMutex_);
    return loopActive_ && generation == generation_;
}

void MQTTClient::attempt(unsigned long generation) {
    if (!isCurrent(generation)) return;
    // A link replaced by a new attempt is lost like any other: its acknowledgements never come.
    if (connected_) linkLost(MOSQ_ERR_CONN_LOST);

    CredentialsProvider provider;
    {
        std::lock_guard lock(settingsMutex_);
        provider = credentialsProvider_;
    }
    if (provider) {
        Credentials credentials = provider();
        std::lock_guard lock(settingsMutex_);
        username_ = std::move(credentials.username);
        password_ = std::move(credentials.password);
    }
    std::string host;
    uint16_t port;
    uint16_t keepAlive;
    double connectTimeout;
    {
        std::lock_guard lock(settingsMutex_);
        mosquitto_username_pw_set(mosq_, orNull(username_), orNull(password_));
        mosquitto_reconnect_delay_set(mosq_, reconnectDelay_, reconnectDelayMax_, reconnectExponentialBackoff_);
        host = host_;
        port = port_;
        keepAlive = keepAlive_;
        connectTimeout = connectTimeout_;
    }
    // Blocks this queue only, while the name is resolved and the socket connects.
    int rc = mosquitto_connect(mosq_, host.c_str(), port, keepAlive);
    if (rc != MOSQ_ERR_SUCCESS) {
        scheduleRetry(generation);
        return;
    }
    connectionStarted_ = platform::Clock::now();
    step(generation, connectTimeout);
}

void MQTTClient::step(unsigned long generation, double connectTimeout) {
    if (!isCurrent(generation)) {
        // Disconnected on request: let the library finish its DISCONNECT, then the loop is over.
        if (mosquitto_want_write(mosq_)) mosquitto_loop(mosq_, 0, 1);
        return;
    }
    if (!connected_ && platform::Clock::now() - connectionStarted_ >= connectTimeout) {
        // A broker that took the connection but does not answer would otherwise hold it for a
        // whole keepalive: end the socket, and the loop below ends this link as a lost one.
        ::shutdown(mosquitto_socket(mosq_), SHUT_RDWR);
    }
    int rc = mosquitto_loop(mosq_, kLoopStepMilliseconds, 1);
    if (rc == MOSQ_ERR_SUCCESS) {
        std::weak_ptr<MQTTClient> weak = weak_from_this();
        queue_->async([weak, generation, connectTimeout] {
            if (auto self = weak.lock()) self->step(generation, connectTimeout);
        });
        return;
    }
    // Any error that ends the library's own loop ends this link only: connect again after the
    // delay, unless a disconnect was asked for meanwhile.
    if (connected_) linkLost(rc);
    scheduleRetry(generation);
}

void MQTTClient::scheduleRetry(unsigned long generation) {
    double delay;
    {
        std::lock_guard lock(loopMutex_);
        if (!loopActive_ || generation != generation_) return;
        std::lock_guard settings(settingsMutex_);
        double base = reconnectDelay_;
        double next = base;
        if (reconnectDelayMax_ > reconnectDelay_) {
            double factor =
                reconnectExponentialBackoff_ ? double(retries_ + 1) * double(retries_ + 1) : double(retries_ + 1);
            next = std::min(base * factor, double(reconnectDelayMax_));
        }
        ++retries_;
        delay = next;
    }
    std::weak_ptr<MQTTClient> weak = weak_from_this();
    queue_->after(delay, [weak, generation] {
        if (auto self = weak.lock()) self->attempt(generation);
    });
}

void MQTTClient::linkLost(int rc) {
    completions_->publish.clear();
    completions_->subscription.clear();
    completions_->unsubscription.clear();
    connected_ = false;
    if (auto handler = disconnectionHandler()) handler(rc);
}

void MQTTClient::runOnQueue(std::function<void()> ready) {
    if (!ready) return;
    if (queue_->isCurrent()) {
        ready();
    } else {
        queue_->async(std::move(ready));
    }
}

// --- library callbacks (on the client's queue, inside the loop) -------------------------------

void MQTTClient::onConnect(mosquitto*, void* self, int rc) {
    auto* client = static_cast<MQTTClient*>(self);
    client->connected_ = (rc == 0);
    if (rc == 0) {
        std::lock_guard lock(client->loopMutex_);
        client->retries_ = 0;
    }
    if (auto handler = client->connectionCompletionHandler()) handler(rc);
}

void MQTTClient::onDisconnect(mosquitto*, void* self, int rc) { static_cast<MQTTClient*>(self)->linkLost(rc); }

void MQTTClient::onPublish(mosquitto*, void* self, int mid) {
    auto* client = static_cast<MQTTClient*>(self);
    if (auto ready = client->completions_->publish.complete(mid, mid)) ready();
}

void MQTTClient::onMessage(mosquitto*, void* self, const mosquitto_message* message) {
    auto* client = static_cast<MQTTClient*>(self);
    MessageHandler handler = client->messageHandler();
    if (!handler || !message) return;
    const auto* bytes = static_cast<const uint8_t*>(message->payload);
    std::vector<uint8_t> payload;
    if (bytes && message->payloadlen > 0) payload.assign(bytes, bytes + message->payloadlen);
    auto received = std::make_shared<MQTTMessage>(message->topic ? message->topic : "", std::move(payload),
                                                  static_cast<unsigned>(message->qos), message->retain,
                                                  static_cast<uint16_t>(message->mid));
    handler(received);
}

void MQTTClient::onSubscribe(mosquitto*, void* self, int mid, int count, const int* granted) {
    auto* client = static_cast<MQTTClient*>(self);
    std::vector<int> qos;
    if (granted && count > 0) qos.assign(granted, granted + count);
    if (auto ready = client->completions_->subscription.complete(mid, std::move(qos))) ready();
}

void MQTTClient::onUnsubscribe(mosquitto*, void* self, int mid) {
    auto* client = static_cast<MQTTClient*>(self);
    if (auto ready = client->completions_->unsubscription.complete(mid)) ready();
}

// --- will, publish, subscribe -----------------------------------------------------------------

void MQTTClient::setWillData(const std::vector<uint8_t>& payload, const std::string& topic, unsigned qos, bool retain) {
    mosquitto_will_set(mosq_, topic.c_str(), static_cast<int>(payload.size()), payload.data(), static_cast<int>(qos),
                       retain);
}

void MQTTClient::setWill(const std::string& payload, const std::string& topic, unsigned qos, bool retain) {
    setWillData(std::vector<uint8_t>(payload.begin(), payload.end()), topic, qos, retain);
}

void MQTTClient::clearWill() { mosquitto_will_clear(mosq_); }

void MQTTClient::publishData(const std::vector<uint8_t>& payload, const std::string& topic, unsigned qos, bool retain,
                             PublishHandler handler) {
    int mid = 0;
    const bool waits = handler && qos > 0;
    if (waits) completions_->publish.willRegister();
    int rc = mosquitto_publish(mosq_, &mid, topic.c_str(), static_cast<int>(payload.size()), payload.data(),
                               static_cast<int>(qos), retain);
    if (waits) {
        runOnQueue(completions_->publish.didRegister(rc == MOSQ_ERR_SUCCESS, mid, std::move(handler)));
    } else if (handler && rc == MOSQ_ERR_SUCCESS) {
        handler(mid);
    }
}

void MQTTClient::publishString(const std::string& payload, const std::string& topic, unsigned qos, bool retain,
                               PublishHandler handler) {
    publishData(std::vector<uint8_t>(payload.begin(), payload.end()), topic, qos, retain, std::move(handler));
}

void MQTTClient::subscribe(const std::string& topic, unsigned qos, SubscriptionHandler handler) {
    int mid = 0;
    if (handler) completions_->subscription.willRegister();
    int rc = mosquitto_subscribe(mosq_, &mid, topic.c_str(), static_cast<int>(qos));
    if (handler) runOnQueue(completions_->subscription.didRegister(rc == MOSQ_ERR_SUCCESS, mid, std::move(handler)));
}

void MQTTClient::subscribe(const std::string& topic, SubscriptionHandler handler) {
    subscribe(topic, 0, std::move(handler));
}

void MQTTClient::unsubscribe(const std::string& topic, UnsubscriptionHandler handler) {
    int mid = 0;
    if (handler) completions_->unsubscription.willRegister();
    int rc = mosquitto_unsubscribe(mosq_, &mid, topic.c_str());
    if (handler) runOnQueue(completions_->unsubscription.didRegister(rc == MOSQ_ERR_SUCCESS, mid, std::move(handler)));
}

// --- accessors --------------------------------------------------------------------------------

std::string MQTTClient::clientID() const { return clientID_; }

#define MQTT_SETTING(Type, getter, setter, field) \
    Type MQTTClient::getter() const {             \
        std::lock_guard lock(settingsMutex_);     \
        return field;                             \
    }                                             \
    void MQTTClient::setter(Type value) {         \
        std::lock_guard lock(settingsMutex_);     \
        field = std::move(value);                 \
    }

MQTT_SETTING(std::string, host, setHost, host_)
MQTT_SETTING(uint16_t, port, setPort, port_)
MQTT_SETTING(std::optional<std::string>, username, setUsername, username_)
MQTT_SETTING(std::optional<std::string>, password, setPassword, password_)
MQTT_SETTING(uint16_t, keepAlive, setKeepAlive, keepAlive_)
MQTT_SETTING(double, connectTimeout, setConnectTimeout, connectTimeout_)
MQTT_SETTING(uint32_t, reconnectDelay, setReconnectDelay, reconnectDelay_)
MQTT_SETTING(uint32_t, reconnectDelayMax, setReconnectDelayMax, reconnectDelayMax_)
MQTT_SETTING(bool, reconnectExponentialBackoff, setReconnectExponentialBackoff, reconnectExponentialBackoff_)
#undef MQTT_SETTING

bool MQTTClient::cleanSession() const {
    std::lock_guard lock(settingsMutex_);
    return cleanSession_;
}

void MQTTClient::setCleanSession(bool cleanSession) {
    {
        std::lock_guard lock(loopMutex_);
        // The flag belongs to the handle, which cannot change under a running loop.
        if (loopActive_) return;
    }
    std::lock_guard lock(settingsMutex_);
    if (cleanSession == cleanSession_) return;
    cleanSession_ = cleanSession;
    mosquitto_reinitialise(mosq_, clientID_.empty() ? nullptr : clientID_.c_str(), cleanSession_, this);
    configureHandle();
}

void MQTTClient::setCredentialsProvider(CredentialsProvider provider) {
    std::lock_guard lock(settingsMutex_);
    credentialsProvider_ = std::move(provider);
}

MQTTClient::MessageHandler MQTTClient::messageHandler() const {
    std::lock_guard lock(handlerMutex_);
    return messageHandler_;
}

void MQTTClient::setMessageHandler(MessageHandler handler) {
    std::lock_guard lock(handlerMutex_);
    messageHandler_ = std::move(handler);
}

MQTTClient::DisconnectionHandler MQTTClient::disconnectionHandler() const {
    std::lock_guard lock(handlerMutex_);
    return disconnectionHandler_;
}

void MQTTClient::setDisconnectionHandler(DisconnectionHandler handler) {
    std::lock_guard lock(handlerMutex_);
    disconnectionHandler_ = std::move(handler);
}

MQTTClient::ConnectionHandler MQTTClient::connectionCompletionHandler() const {
    std::lock_guard lock(handlerMutex_);
    return connectionCompletionHandler_;
}

size_t MQTTClient::pendingHandlerCount() const {
    return completions_->publish.size() + completions_->subscription.size() + completions_->unsubscription.size();
}
