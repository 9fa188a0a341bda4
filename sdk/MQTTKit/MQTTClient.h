#pragma once
// An MQTT 3.1 client over libmosquitto. The network loop runs on a serial queue of the client's
// own, labelled with the client id; the library starts no threads. The loop sleeps until the link
// has traffic or a request wakes it (it looks at the keepalive four times a period). A lost link is
// connected again after the reconnect delay, for ever, until a disconnect is asked for; so is a
// connection the broker has not accepted within the connect time-out. At shutdown
// (platform::Shutdown) the loop ends before the process does.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Queue.h"
#include "sdk/MQTTKit/MQTTMessage.h"

struct mosquitto;
struct mosquitto_message;

class MQTTClient : public std::enable_shared_from_this<MQTTClient> {
public:
    using ConnectionHandler = std::function<void(int rc)>;
    using DisconnectionHandler = std::function<void(int rc)>;
    using PublishHandler = std::function<void(int mid)>;
    using SubscriptionHandler = std::function<void(std::vector<int> grantedQos)>;
    using UnsubscriptionHandler = std::function<void()>;
    using MessageHandler = std::function<void(const std::shared_ptr<MQTTMessage>& message)>;

    struct Credentials {
        std::optional<std::string> username;
        std::optional<std::string> password;
    };
    // Asked on the client's queue before every connection attempt, the first and each reconnect.
    using CredentialsProvider = std::function<Credentials()>;

    // "major.minor.revision" of the library.
    static std::string version();

    // A client lives in a shared_ptr, which the tasks of its loop hold on to; one owned any other
    // way could never connect. make() is the one way to a client of this class or of a subclass:
    // their constructors take a Passkey, which only make() can give.
    class Passkey {
        Passkey() = default;
        friend class MQTTClient;
    };
    template <class Client = MQTTClient, class... Args>
    static std::shared_ptr<Client> make(Args&&... args) {
        static_assert(std::is_base_of_v<MQTTClient, Client>, "make() makes MQTT clients");
        return std::make_shared<Client>(Passkey(), std::forward<Args>(args)...);
    }

    MQTTClient(Passkey, const std::string& clientId, bool cleanSession = true);
    virtual ~MQTTClient();
    MQTTClient(const MQTTClient&) = delete;
    MQTTClient& operator=(const MQTTClient&) = delete;

    // The settings that live in the library handle (these two, the will and the clean-session flag)
    // are handed to the client's queue, which owns the handle, and take effect in call order before
    // the next connection attempt.
    void setMaxInflightMessages(unsigned maxInflightMessages);
    void setMessageRetry(unsigned seconds);

    // Starts the network loop, which connects and stays connected. The handler stays installed and
    // runs with each connection result, also those of automatic reconnections. Called while the
    // loop already runs, it connects again at once with the current settings instead of starting
    // a second loop.
    void connectWithCompletionHandler(ConnectionHandler handler);
    void connectToHost(const std::string& host, ConnectionHandler handler);
    // Drops the current link, if any, and connects again; nothing when the loop is not running.
    void reconnect();
    // Ends the loop after the broker has been told; a given handler becomes the disconnection
    // handler.
    void disconnectWithCompletionHandler(DisconnectionHandler handler);

    void setWillData(const std::vector<uint8_t>& payload, const std::string& topic, unsigned qos, bool retain);
    void setWill(const std::string& payload, const std::string& topic, unsigned qos, bool retain);
    void clearWill();

    // QoS 0: the handler runs at once with the message id. QoS 1 and 2: on the client's queue when
    // the broker acknowledges. A publish the library refuses (no message id) never runs it.
    void publishData(const std::vector<uint8_t>& payload, const std::string& topic, unsigned qos, bool retain,
                     PublishHandler handler);
    void publishString(const std::string& payload, const std::string& topic, unsigned qos, bool retain,
                       PublishHandler handler);
    void subscribe(const std::string& topic, unsigned qos, SubscriptionHandler handler);
    void subscribe(const std::string& topic, SubscriptionHandler handler);
    void unsubscribe(const std::string& topic, UnsubscriptionHandler handler);

    std::string clientID() const;
    std::string host() const;
    void setHost(std::string host);
    uint16_t port() const;
    void setPort(uint16_t port);
    std::optional<std::string> username() const;
    void setUsername(std::optional<std::string> username);
    std::optional<std::string> password() const;
    void setPassword(std::optional<std::string> password);
    uint16_t keepAlive() const;
    void setKeepAlive(uint16_t seconds);
    // Seconds a connection may wait for the broker's answer to CONNECT (default 5); then it is
    // dropped and tried again as after any loss, instead of waiting out the keepalive.
    double connectTimeout() const;
    void setConnectTimeout(double seconds);
    uint32_t reconnectDelay() const;
    void setReconnectDelay(uint32_t seconds);
    uint32_t reconnectDelayMax() const;
    void setReconnectDelayMax(uint32_t seconds);
    bool reconnectExponentialBackoff() const;
    void setReconnectExponentialBackoff(bool backoff);
    bool cleanSession() const;
    // Nothing while the loop runs: the flag belongs to the handle the loop uses.
    void setCleanSession(bool cleanSession);
    void setCredentialsProvider(CredentialsProvider provider);

    bool connected() const { return connected_; }
    MessageHandler messageHandler() const;
    // Takes effect before it returns: the next message goes to this handler, whatever the threads.
    void setMessageHandler(MessageHandler handler);
    DisconnectionHandler disconnectionHandler() const;
    void setDisconnectionHandler(DisconnectionHandler handler);
    ConnectionHandler connectionCompletionHandler() const;

    // The client's serial queue, labelled with the client id: the loop and every callback run on
    // it. Work handed to it wakes the loop, so it runs at once.
    const std::shared_ptr<platform::Queue>& queue() const { return queue_; }

    // Ends a wait of the loop (an eventfd); shared with the client's queue.
    struct WakeSignal;
    // Completion handlers still waiting for an acknowledgement, all three kinds together.
    size_t pendingHandlerCount() const;

private:
    static void onConnect(mosquitto*, void* self, int rc);
    static void onDisconnect(mosquitto*, void* self, int rc);
    static void onPublish(mosquitto*, void* self, int mid);
    static void onMessage(mosquitto*, void* self, const mosquitto_message* message);
    static void onSubscribe(mosquitto*, void* self, int mid, int count, const int* granted);
    static void onUnsubscribe(mosquitto*, void* self, int mid);

    // The loop: each step is one task on the queue, so that connection requests queue up behind it
    // and at most one chain of steps (one loop) exists, the one of the current generation.
    void configureHandle();
    void startAttempt();
    void attempt(unsigned long generation);
    void step(unsigned long generation, double connectTimeout);
    int waitAndServe(double limitSeconds);
    void scheduleRetry(unsigned long generation);
    bool isCurrent(unsigned long generation) const;
    void linkLost(int rc);
    void runOnQueue(std::function<void()> ready);
    // Runs `work` on the client's queue (at once while no loop can run).
    void onLoopQueue(std::function<void(MQTTClient&)> work);
    // Ends the wait of the loop's current turn; any thread.
    void wakeLoop();
    // On the client's queue: lets the library finish writing what it has queued, the DISCONNECT
    // last, whose writing closes the link and calls the disconnection handler.
    void finishDisconnect();
    void endLoopForShutdown();

    mosquitto* mosq_ = nullptr;
    const std::shared_ptr<WakeSignal> wake_;
    // The loop's own turns go straight to the serial queue; everything else through queue_, which
    // wakes the loop.
    const std::shared_ptr<platform::Queue> loopQueue_;
    const std::shared_ptr<platform::Queue> queue_;
    const std::string clientID_;

    // The settings are read on the client's queue and written from any thread.
    mutable std::mutex settingsMutex_;
    std::string host_;
    uint16_t port_ = 1883;
    std::optional<std::string> username_;
    std::optional<std::string> password_;
    uint16_t keepAlive_ = 60;
    double connectTimeout_ = 5;
    uint32_t reconnectDelay_ = 1;
    uint32_t reconnectDelayMax_ = 1;
    bool reconnectExponentialBackoff_ = false;
    bool cleanSession_;
    CredentialsProvider credentialsProvider_;
    // Written and read on the client's queue only (a new handle gets it again).
    std::optional<unsigned> maxInflightMessages_;

    // The handlers are installed from any thread and called on the client's queue.
    mutable std::mutex handlerMutex_;
    ConnectionHandler connectionCompletionHandler_;
    MessageHandler messageHandler_;
    DisconnectionHandler disconnectionHandler_;

    // Loop control is asked for from any thread and read by the loop's steps on the queue.
    mutable std::mutex loopMutex_;
    bool loopActive_ = false;
    unsigned long generation_ = 0;
    unsigned retries_ = 0;
    bool stopsAtShutdown_ = false;

    // When the current connection was made (platform clock); read and written on the queue only.
    double connectionStarted_ = 0;
    std::atomic<bool> connected_{false};
    // The publish, subscribe and unsubscribe handlers waiting for their acknowledgements.
    struct Completions;
    const std::unique_ptr<Completions> completions_;
};
