#include "sdk/MQTTKit/MQTTClient.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <future>
#include <stdexcept>

#include <mosquitto.h>
#include <sys/socket.h>

#include "platform/Clock.h"
#include "platform/Shutdown.h"
#include "sdk/MQTTKit/MQTTCompletionTable.h"

namespace {

// The loop sleeps until the link has traffic or a request wakes it, and at least this often per
// keepalive period looks at the keepalive (a ping due, or one unanswered): a quarter keeps the ping
// well inside the broker's allowance of one and a half periods.
constexpr int kKeepaliveLooksPerPeriod = 4;
// How long shutdown waits for the loop to let go of the handle.
constexpr double kShutdownWaitSeconds = 1.0;

const char* orNull(const std::optional<std::string>& text) { return text ? text->c_str() : nullptr; }

}  // namespace

std::string MQTTClient::version() {
    int major = 0, minor = 0, revision = 0;
    mosquitto_lib_version(&major, &minor, &revision);
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(revision);
}

// The descriptor that ends a wait of the loop. Shared with the client's queue, which a caller may
// hold after the client is gone.
struct MQTTClient::WakeSignal {
    int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    ~WakeSignal() {
        if (fd >= 0) ::close(fd);
    }
    void raise() const {
        uint64_t one = 1;
        (void)!::write(fd, &one, sizeof one);
    }
    void clear() const {
        uint64_t count = 0;
        (void)!::read(fd, &count, sizeof count);
    }
};

namespace {

// The client's queue as others see it: the loop's serial queue, where each submission also wakes
// the loop, which holds the queue between its turns; so work handed to the client's queue (its own
// requests, a caller's task) runs at once.
class LoopQueue : public platform::Queue {
public:
    LoopQueue(std::shared_ptr<platform::Queue> loop, std::shared_ptr<const MQTTClient::WakeSignal> wake)
        : Queue(Kind::Serial, loop->label()), loop_(std::move(loop)), wake_(std::move(wake)) {}
    void async(platform::Task task) override {
        loop_->async(std::move(task));
        wake_->raise();
    }
    bool isCurrent() const override { return loop_->isCurrent(); }

private:
    std::shared_ptr<platform::Queue> loop_;
    std::shared_ptr<const MQTTClient::WakeSignal> wake_;
};

}  // namespace

struct MQTTClient::Completions {
    MQTTCompletionTable<int> publish;
    MQTTCompletionTable<std::vector<int>> subscription;
    MQTTCompletionTable<> unsubscription;
};

MQTTClient::MQTTClient(Passkey, const std::string& clientId, bool cleanSession)
    : wake_(std::make_shared<WakeSignal>()),
      loopQueue_(platform::Queue::serial(clientId)),
      queue_(std::make_shared<LoopQueue>(loopQueue_, wake_)),
      clientID_(clientId),
      cleanSession_(cleanSession),
      completions_(std::make_unique<Completions>()) {
    static std::once_flag libraryInitialised;
    platform::once(libraryInitialised, [] { mosquitto_lib_init(); });
    // No id lets the library make one up, which it allows for a clean session only.
    mosq_ = mosquitto_new(clientID_.empty() ? nullptr : clientID_.c_str(), cleanSession_, this);
    if (!mosq_) throw std::invalid_argument("MQTT client id refused: \"" + clientID_ + "\"");
    if (wake_->fd < 0) {
        mosquitto_destroy(mosq_);
        throw std::runtime_error("MQTT client cannot make its wake-up descriptor");
    }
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

void MQTTClient::wakeLoop() { wake_->raise(); }

void MQTTClient::onLoopQueue(std::function<void(MQTTClient&)> work) {
    std::weak_ptr<MQTTClient> weak = weak_from_this();
    if (weak.expired()) {
        // Still being made (a subclass's constructor), so no loop runs: the caller's thread is the
        // only one.
        work(*this);
        return;
    }
    queue_->async([weak, work = std::move(work)] {
        if (auto self = weak.lock()) work(*self);
    });
}

void MQTTClient::setMaxInflightMessages(unsigned maxInflightMessages) {
    onLoopQueue([maxInflightMessages](MQTTClient& self) {
        self.maxInflightMessages_ = maxInflightMessages;
        mosquitto_max_inflight_messages_set(self.mosq_, maxInflightMessages);
    });
}

void MQTTClient::setMessageRetry(unsigned seconds) {
    onLoopQueue([seconds](MQTTClient& self) { mosquitto_message_retry_set(self.mosq_, seconds); });
}

// --- connection -------------------------------------------------------------------------------

void MQTTClient::connectWithCompletionHandler(ConnectionHandler handler) {
    {
        std::lock_guard lock(handlerMutex_);
        connectionCompletionHandler_ = std::move(handler);
    }
    bool first;
    {
        std::lock_guard lock(loopMutex_);
        loopActive_ = true;
        first = !stopsAtShutdown_;
        stopsAtShutdown_ = true;
    }
    if (first) {
        // The loop uses the library (and the credentials provider OpenSSL) until it is told to end:
        // it ends before the exit handlers tear those down.
        std::weak_ptr<MQTTClient> weak = weak_from_this();
        platform::Shutdown::add([weak] {
            if (auto self = weak.lock()) self->endLoopForShutdown();
        });
    }
    startAttempt();
}

void MQTTClient::endLoopForShutdown() {
    disconnectWithCompletionHandler(nullptr);
    // The loop lets go of the handle when the task under way ends.
    auto ended = std::make_shared<std::promise<void>>();
    queue_->async([ended] { ended->set_value(); });
    ended->get_future().wait_for(std::chrono::duration<double>(kShutdownWaitSeconds));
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
    // The DISCONNECT is queued and written by a task of the client's queue, between two turns of
    // the loop. Queued from another thread it would race the turn under way: the library counts the
    // link as ended the moment it is queued, so a turn reading then takes the next message for a
    // protocol error and closes the link without it (calling the handler as if it had gone out);
    // and a turn that saw the loop's end before it was queued found nothing to write and stopped.
    // A connection asked for after this queues up behind it.
    onLoopQueue([](MQTTClient& self) {
        mosquitto_disconnect(self.mosq_);
        self.finishDisconnect();
    });
}

void MQTTClient::finishDisconnect() {
    for (int tries = 0; tries < 8 && mosquitto_want_write(mosq_); ++tries) {
        if (mosquitto_loop_write(mosq_, 1) != MOSQ_ERR_SUCCESS) break;
    }
}

void MQTTClient::startAttempt() {
    unsigned long generation;
    {
        std::lock_guard lock(loopMutex_);
        generation = ++generation_;
        retries_ = 0;
    }
    std::weak_ptr<MQTTClient> weak = weak_from_this();
    // Handing it to the queue ends a link's wait in the loop, so that the attempt runs now.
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
        // Disconnected on request: a DISCONNECT that went out in part is finished, then the loop is
        // over.
        finishDisconnect();
        return;
    }
    double waitLimit = -1;
    if (!connected_) {
        double left = connectionStarted_ + connectTimeout - platform::Clock::now();
        if (left <= 0) {
            // A broker that took the connection but does not answer would otherwise hold it for a
            // whole keepalive: end the socket, and the turn below ends this link as a lost one.
            ::shutdown(mosquitto_socket(mosq_), SHUT_RDWR);
            left = 0;
        }
        // The turn's wait ends in time to look at the connect time-out.
        waitLimit = left;
    }
    int rc = waitAndServe(waitLimit);
    if (rc == MOSQ_ERR_SUCCESS) {
        // The next turn queues up behind whatever arrived meanwhile, without waking itself.
        std::weak_ptr<MQTTClient> weak = weak_from_this();
        loopQueue_->async([weak, generation, connectTimeout] {
            if (auto self = weak.lock()) self->step(generation, connectTimeout);
        });
        return;
    }
    // Any error that ends the library's own loop ends this link only: connect again after the
    // delay, unless a disconnect was asked for meanwhile.
    if (connected_) linkLost(rc);
    scheduleRetry(generation);
}

// One turn of the loop: sleeps until the link has traffic (or packets wait to go out), a request
// wakes it, the keepalive wants a look or `limitSeconds` pass (below 0: no limit of its own); then
// reads, writes and keeps alive.
int MQTTClient::waitAndServe(double limitSeconds) {
    int sock = mosquitto_socket(mosq_);
    if (sock < 0) return MOSQ_ERR_NO_CONN;
    uint16_t keepAlive;
    {
        std::lock_guard lock(settingsMutex_);
        keepAlive = keepAlive_;
    }
    int timeout = keepAlive ? std::max(1, keepAlive * 1000 / kKeepaliveLooksPerPeriod) : -1;
    if (limitSeconds >= 0) {
        int limit = static_cast<int>(std::ceil(limitSeconds * 1000));
        timeout = timeout < 0 ? limit : std::min(timeout, limit);
    }
    short events = POLLIN;
    if (mosquitto_want_write(mosq_)) events |= POLLOUT;
    pollfd fds[2] = {{sock, events, 0}, {wake_->fd, POLLIN, 0}};
    if (::poll(fds, 2, timeout) < 0 && errno != EINTR) return MOSQ_ERR_ERRNO;
    if (fds[1].revents & POLLIN) wake_->clear();
    int rc = MOSQ_ERR_SUCCESS;
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) rc = mosquitto_loop_read(mosq_, 1);
    // Packets queued by other threads woke the loop through the descriptor, not the socket.
    if (rc == MOSQ_ERR_SUCCESS && mosquitto_want_write(mosq_)) rc = mosquitto_loop_write(mosq_, 1);
    if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_loop_misc(mosq_);
    return rc;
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
    onLoopQueue([payload, topic, qos, retain](MQTTClient& self) {
        mosquitto_will_set(self.mosq_, topic.c_str(), static_cast<int>(payload.size()), payload.data(),
                           static_cast<int>(qos), retain);
    });
}

void MQTTClient::setWill(const std::string& payload, const std::string& topic, unsigned qos, bool retain) {
    setWillData(std::vector<uint8_t>(payload.begin(), payload.end()), topic, qos, retain);
}

void MQTTClient::clearWill() {
    onLoopQueue([](MQTTClient& self) { mosquitto_will_clear(self.mosq_); });
}

void MQTTClient::publishData(const std::vector<uint8_t>& payload, const std::string& topic, unsigned qos, bool retain,
                             PublishHandler handler) {
    int mid = 0;
    const bool waits = handler && qos > 0;
    if (waits) completions_->publish.willRegister();
    int rc = mosquitto_publish(mosq_, &mid, topic.c_str(), static_cast<int>(payload.size()), payload.data(),
                               static_cast<int>(qos), retain);
    wakeLoop();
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
    wakeLoop();
    if (handler) runOnQueue(completions_->subscription.didRegister(rc == MOSQ_ERR_SUCCESS, mid, std::move(handler)));
}

void MQTTClient::subscribe(const std::string& topic, SubscriptionHandler handler) {
    subscribe(topic, 0, std::move(handler));
}

void MQTTClient::unsubscribe(const std::string& topic, UnsubscriptionHandler handler) {
    int mid = 0;
    if (handler) completions_->unsubscription.willRegister();
    int rc = mosquitto_unsubscribe(mosq_, &mid, topic.c_str());
    wakeLoop();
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
    {
        std::lock_guard lock(settingsMutex_);
        if (cleanSession == cleanSession_) return;
        cleanSession_ = cleanSession;
    }
    // A new handle with the flag; made on the loop's queue, which owns the handle.
    onLoopQueue([](MQTTClient& self) {
        bool clean = self.cleanSession();
        mosquitto_reinitialise(self.mosq_, self.clientID_.empty() ? nullptr : self.clientID_.c_str(), clean, &self);
        self.configureHandle();
    });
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
