#pragma once
// Sends AirKiss lengths (JMAirKissEncoder) as zero-filled datagrams to the broadcast address's
// length channel (VLServerSettings: 255.255.255.255 port 8300 unless set) and listens on the
// phone's echo port (10000) for the device's one-byte echo of the random character.
//
// A send operation is a run: it starts with "not done", sends the list in order with a 30 ms pause
// after every tenth datagram and ends early once done. Done is an echo, connectFailure() or
// closeConnection(). connectAirKissWithSSID repeats the list every 3 s on its own queue until
// done; an echo that arrives between two passes ends it too. A closed connection stays closed: it
// never sends again (a partial send after closeConnection sends nothing).
//
// Threads: the send operations block their caller (the partial ones) or run on a serial queue
// "AirKiss"; the echo and the success block arrive on the main queue; the rest from any thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/StopFlag.h"
#include "sdk/Tool/VLAsyncUdpSocket.h"

class JMAirKissEncoder;

class JMAirKissConnection : public VLAsyncUdpSocketDelegate, public std::enable_shared_from_this<JMAirKissConnection> {
public:
    static constexpr double kPassInterval = 3.0;
    static constexpr double kPause = 0.03;
    static constexpr long kPauseEvery = 10;

    using SuccessBlock = std::function<void(const std::vector<uint8_t>& address)>;

    static std::shared_ptr<JMAirKissConnection> make();
    JMAirKissConnection();
    ~JMAirKissConnection() override;

    // Called with the echo's sender address, once per run.
    void setConnectionSuccess(SuccessBlock block);
    // Kept for its callers; the connection never fails by itself.
    void setConnectionFailure(std::function<void()> block);

    // The repeating sender (none counts as empty).
    void connectAirKissWithSSID(const std::optional<std::string>& ssid, const std::optional<std::string>& password);
    // The partial lists, sent once on the caller's thread.
    void sendMagicCodeWithSSID(const std::string& ssid, const std::string& password);
    void sendAirKissLeadingPart();
    void closeConnection();
    void connectFailure();

    uint8_t randomChar() const { return randomChar_; }
    bool connectionDone() const;
    long tag() const { return tag_; }
    uint32_t returnRandomNum() const { return returnRandomNum_; }

    void udpSocketDidReceiveData(const std::shared_ptr<VLAsyncUdpSocket>& socket, const std::vector<uint8_t>& data,
                                 const std::vector<uint8_t>& address) override;

private:
    // A new run ("not done"); none when the connection is closed.
    std::shared_ptr<platform::StopFlag> beginRun();
    void sendList(const std::vector<uint16_t>& lengths, const std::shared_ptr<platform::StopFlag>& run);
    void endRun();

    std::unique_ptr<JMAirKissEncoder> airKissEncoder;  // used by the sending thread only
    std::atomic<uint8_t> randomChar_{0};
    std::atomic<long> tag_{0};
    std::atomic<uint32_t> returnRandomNum_{0};
    platform::StopFlag closed_;

    // Guards the run, the sockets and the blocks: the sender, the main queue and stop() meet here.
    mutable std::mutex mutex_;
    std::shared_ptr<platform::StopFlag> run_;
    std::shared_ptr<VLAsyncUdpSocket> clientUdpSocket, serverUdpSocket;
    SuccessBlock connectionSuccess;
    std::function<void()> connectionFailure;
};
