#pragma once
// A stand-in's own client of the push broker. It connects from a thread of its own and keeps
// trying, 1 s and then up to 5 s apart, until the broker is there, whatever started first, and
// again after every loss. stop() says goodbye: it unsubscribes and reads what came before the
// broker's acknowledgement, then the last words and the DISCONNECT are written before the thread
// ends, never cut off by a cancelled thread or a reset connection.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

struct mosquitto;
struct mosquitto_message;

namespace localcloud {

class BrokerLink {
public:
    struct Settings {
        std::string clientId;
        std::string username;
        std::string password;
        std::string host;
        int port = 1886;
        int keepAlive = 30;
        // The broker publishes this for the client when the link breaks without a goodbye.
        std::optional<std::pair<std::string, std::string>> will;  // topic, payload
    };
    // All run on the link's thread. `onConnect` after each accepted connection (subscribe there),
    // `onLoss` once such a connection has ended other than by stop().
    using ConnectHandler = std::function<void(BrokerLink&)>;
    using MessageHandler = std::function<void(const mosquitto_message&)>;
    using LossHandler = std::function<void()>;

    BrokerLink(Settings settings, ConnectHandler onConnect, MessageHandler onMessage, LossHandler onLoss = {});
    ~BrokerLink();  // stop()
    BrokerLink(const BrokerLink&) = delete;
    BrokerLink& operator=(const BrokerLink&) = delete;

    void start();
    // Publishes `lastWords` (topic, payload) when connected, disconnects, and waits for the thread.
    void stop(const std::optional<std::pair<std::string, std::string>>& lastWords = std::nullopt);

    bool connected() const { return connected_; }
    // The link's socket while connected (-1 otherwise).
    int socket() const;
    // From any thread. False when the link is down or the library refuses.
    bool publish(const std::string& topic, const std::string& payload, int qos);
    bool subscribe(const std::string& pattern, int qos);

private:
    static void onConnectCallback(mosquitto*, void* self, int rc);
    static void onDisconnectCallback(mosquitto*, void* self, int rc);
    static void onMessageCallback(mosquitto*, void* self, const mosquitto_message* message);
    static void onUnsubscribeCallback(mosquitto*, void* self, int mid);
    void run();
    // Serves one connection until it ends or the link stops; true when the broker accepted it.
    bool serveConnection();
    // On the link's thread: the DISCONNECT, written out with whatever was queued before it.
    void sayGoodbye();

    const Settings settings_;
    ConnectHandler onConnect_;
    MessageHandler onMessage_;
    LossHandler onLoss_;
    mosquitto* client_ = nullptr;
    std::thread thread_;
    std::atomic<bool> connected_{false};
    std::atomic<bool> accepted_{false};

    // Wakes the thread from its wait between attempts.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<bool> stopping_{false};
    bool stopAsked_ = false;               // guarded by mutex_: one stop, its last words queued before stopping_
    std::set<std::string> subscriptions_;  // guarded by mutex_: what a goodbye unsubscribes from
    std::atomic<int> unsubscribed_{-1};    // the message id of the last unsubscription acknowledged
};

}  // namespace localcloud
