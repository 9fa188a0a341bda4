#pragma once
// A tiny MQTT 3.1 server for tests: accepts one client at a time on a free loopback port, answers
// CONNECT and PINGREQ, records what the client sent, and publishes to the client on request without
// any subscription, as the vendor's push broker does; also as a flood that keeps the client busy.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class ScriptedMQTTPeer {
public:
    struct Connect {
        std::string protocolName;
        int protocolLevel = 0;
        std::string clientId;
        std::optional<std::string> username;
        std::optional<std::string> password;
        bool cleanSession = false;
        int keepAlive = 0;
        std::optional<std::string> willTopic;
        std::optional<std::string> willMessage;
    };

    ScriptedMQTTPeer();
    ~ScriptedMQTTPeer();
    ScriptedMQTTPeer(const ScriptedMQTTPeer&) = delete;
    ScriptedMQTTPeer& operator=(const ScriptedMQTTPeer&) = delete;

    int port() const { return port_; }
    // The CONNACK return code sent to the next CONNECTs (0 accepts); none: CONNECTs are recorded
    // but never answered, as by a broker that hangs.
    void setConnackCode(std::optional<uint8_t> code);

    // Waits until `count` CONNECTs have arrived in all.
    bool waitForConnects(size_t count, double seconds = 5.0);
    std::vector<Connect> connects();
    // Waits until `count` DISCONNECTs have arrived in all.
    bool waitForDisconnects(size_t count, double seconds = 5.0);
    size_t disconnects();

    // Sends a QoS 0 PUBLISH to the connected client. False when no client is connected.
    bool publish(const std::string& topic, const std::vector<uint8_t>& payload = {});
    bool publish(const std::string& topic, const std::string& payload);
    // Sends raw bytes to the connected client.
    bool sendRaw(const std::vector<uint8_t>& bytes);
    // Closes the client's connection as a lost link would.
    void dropClient();

    // Sends QoS 0 PUBLISHes on `topic` to the connected client, one after another as fast as the
    // link takes them, from a thread of its own, until stopFlood() or until that client's link ends
    // (a DISCONNECT, a close). False when no client is connected or a flood runs.
    bool startFlood(const std::string& topic);
    // Ends the flood and waits for its thread; how many messages it sent whole.
    size_t stopFlood();

private:
    void run();
    void handle(uint8_t header, const std::vector<uint8_t>& body);
    bool writeAll(const std::vector<uint8_t>& bytes);
    void closeClient();
    void flood(int fd, std::vector<uint8_t> packet);

    int listenFd_ = -1;
    int stopFd_ = -1;
    int port_ = 0;
    std::thread thread_;

    // The test thread publishes while the peer's thread reads and answers.
    std::mutex mutex_;
    std::condition_variable changed_;
    int clientFd_ = -1;
    std::optional<uint8_t> connackCode_ = 0;
    std::vector<Connect> connects_;
    size_t disconnects_ = 0;

    // The flood's thread and its count; the flag is set by the test thread.
    std::thread floodThread_;
    std::atomic<bool> floodStopping_{false};
    std::atomic<size_t> floodSent_{0};
};

}  // namespace testsupport
