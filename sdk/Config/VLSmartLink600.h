#pragma once
// SmartLink 600's sending side: what VLSmartLink600Encoder computes, sent as broadcast datagrams of
// random printable text to the length channel (VLServerSettings: 255.255.255.255 port 8300 unless
// set), each pair of a position on a new socket, each datagram followed by a 10 ms pause. A name
// or password too long for the packets is not sent this way (logged): the other methods still
// carry them.
//
// Mode 2 (VLSmartLink601) sends cycles through send601Data(). start() is the stand-alone run
// (nothing in the SDK starts it): a test burst and a cycle over and over on its own queue for 80
// seconds, its own SMNT broadcast from the 7th second, and a report of the first reply from a
// device of the SDK's company; it ends at the 100th second or with that report.
//
// Threads: the sending operations block their caller; stop() from any thread ends them at the
// next pause and nothing is sent after it. Replies and the delegate call arrive on the main queue.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/DispatchTimer.h"
#include "platform/StopFlag.h"
#include "sdk/Config/VLSmartLink600Encoder.h"
#include "sdk/Tool/VLAsyncUdpSocket.h"

class VLSmartLink600Delegate {
public:
    virtual ~VLSmartLink600Delegate() = default;
    virtual void smartLink600ReceiceDeviceID(const std::optional<std::string>& /*deviceID*/,
                                             const std::optional<std::string>& /*companyID*/,
                                             const std::string& /*type*/) {}
};

class VLSmartLink600 : public VLAsyncUdpSocketDelegate, public std::enable_shared_from_this<VLSmartLink600> {
public:
    using Encoder = VLSmartLink600Encoder;
    static constexpr double kPause = 0.01;
    static constexpr size_t kSequenceOffset = Encoder::kSequenceOffset;
    static constexpr int kTestBurstRepeats = Encoder::kTestBurstRepeats;
    static constexpr long kThreadTicks = 80;
    static constexpr long kLastTick = 100;
    static constexpr long kFirstSMNTTick = 7;

    // init: the keystream.
    static std::shared_ptr<VLSmartLink600> make();
    VLSmartLink600();
    ~VLSmartLink600() override;

    void setPassword(std::optional<std::string> password);
    void setDelegate(std::weak_ptr<VLSmartLink600Delegate> delegate);

    // The packets of the current network and password (none when too long for the tables).
    void setCmdData();
    // One cycle of the packets set.
    void sendCmdData();
    // setCmdData, sendCmdData, then the packets are cleared.
    void send601Data();
    void start();
    void stop();
    long count() const { return count_; }

    // The encoder's rules, under the names this method is known by.
    static std::array<uint8_t, 256> keystream(const std::string& key) { return Encoder::keystream(key); }
    static uint8_t crc_msb(const std::vector<uint8_t>& data) { return Encoder::crc_msb(data); }
    static uint8_t sequenceByte(int packet, size_t position) { return Encoder::sequenceByte(packet, position); }
    static std::optional<Encoder::Packets> packets(const std::string& ssid, const std::string& password,
                                                   const std::optional<std::array<uint8_t, 4>>& address) {
        return Encoder::packets(ssid, password, address);
    }
    // The last IPv4 address of VLServerSettings::smartLinkInterface(), else of the first wireless
    // interface; none without one.
    static std::optional<std::array<uint8_t, 4>> getIPAddress();
    static std::optional<std::string> getSSID();
    static std::string randomStringWithLength(uint32_t length);

    void udpSocketDidReceiveData(const std::shared_ptr<VLAsyncUdpSocket>& socket, const std::vector<uint8_t>& data,
                                 const std::vector<uint8_t>& address) override;

private:
    void sendPair(const Encoder::Pair& pair, platform::StopFlag& flag);
    void sendTestData(platform::StopFlag& flag);
    void timerTick();
    void sendSMNTForConfig6();
    void requestConnectpreForSMNT();
    std::optional<std::array<std::string, 2>> getConnectpreForSMNT();

    const Encoder encoder_;
    // Guards everything below: the sender, the timer's queue and the main queue meet here.
    mutable std::mutex mutex_;
    std::optional<std::string> password;
    std::weak_ptr<VLSmartLink600Delegate> delegate;
    std::optional<Encoder::Packets> packetData;
    std::shared_ptr<VLAsyncUdpSocket> udpSocket, udpSocketForConfig6;
    std::shared_ptr<platform::StopFlag> stopped_ = std::make_shared<platform::StopFlag>();
    std::shared_ptr<platform::StopFlag> threadForConfig6;
    std::shared_ptr<platform::DispatchTimer> timer;
    std::optional<std::array<std::string, 2>> connectpres;
    std::atomic<long> count_{0};
};
