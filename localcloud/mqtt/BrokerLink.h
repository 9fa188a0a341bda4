#pragma once
// A stand-in's own client of the push broker. It connects from a thread of its own and keeps
// trying, 1 s and then up to 5 s apart, until the broker is there, whatever started first, and
// again after every loss. stop() says goodbye: the last words and the DISCONNECT are written
// before the thread ends, never cut off by a cancelled thread.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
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
    // Both run on the link's thread. `onConnect` after each accepted connection (subscribe there).
    using ConnectHandler = std::function<void(BrokerLink&)>;
    using MessageHandler = std::function<void(const mosquitto_message&)>;

    BrokerLink(Settings settings, ConnectHandler onConnect, MessageHandler onMessage);
    ~BrokerLink();  // stop()
    BrokerLink(const BrokerLink&) = delete;
    BrokerLink& operator=(const BrokerLink&) = delete;

    void start();
    // Publishes `lastWords` (topic, payload) when connected, disconnects, and waits for the thread.
    void stop(const std::optional<std::pair<std::string, std::string>>& lastWords = std::nullopt);

    bool connected() const { return connected_; }
    // From any thread. False when the link is down or the library refuses.
    bool publish(const std::string& topic, const std::string& payload, int qos);
    bool subscribe(const std::string& pattern, int qos);

private:
    static void onConnectCallback(mosquitto*, void* self, int rc);
    static void onDisconnectCallback(mosquitto*, void* self, int rc);
    static void onMessageCallback(mosquitto*, void* self, const mosquitto_message* message);
    void run();
    // Serves one connection until it ends; true when the broker accepted it.
    bool serveConnection();

    const Settings settings_;
    ConnectHandler onConnect_;
    MessageHandler onMessage_;
    mosquitto* client_ = nullptr;
    std::thread thread_;
    std::atomic<bool> connected_{false};
    std::atomic<bool> accepted_{false};

    // Wakes the thread from its wait between attempts.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<bool> stopping_{false};
};

}  // namespace localcloud
