#pragma once
// SmartLink 600: the network's name and password carried by the lengths of broadcast datagrams of
// random printable text, in three packets, each ending with a CRC-8 (polynomial 0x1D) and masked
// with a 256-byte RC4 keystream (key VLServerSettings::smartLinkKey(), "Qvj"):
//
//   packet 0  "iot"                                          sequence byte of position i: i
//   packet 1  SSID length, password length, the phone's IPv4 (when it has one)              2i + 1
//   packet 2  SSID then password                                                            4i + 2
//
// Position i travels as a pair of datagrams, each pair on a new socket: Q + 257 characters, where
// Q = sequence byte XOR keystream[0], then D + 1 characters, where D = packet byte XOR
// keystream[i], each followed by a 10 ms pause. A cycle sends packet 0 ten times, packet 1 ten
// times and packet 2 five times. Lengths count UTF-8 bytes. A name over 32 bytes or a password
// over 64 bytes is not sent this way (logged): the other methods still carry them.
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
    static constexpr size_t kMaxSSID = 32;
    static constexpr size_t kMaxPassword = 64;
    static constexpr double kPause = 0.01;
    static constexpr size_t kSequenceOffset = 257;
    static constexpr int kRepeats[3] = {10, 10, 5};
    static constexpr int kTestBurstRepeats = 150;
    static constexpr long kThreadTicks = 80;
    static constexpr long kLastTick = 100;
    static constexpr long kFirstSMNTTick = 7;

    using Packet = std::vector<uint8_t>;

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

    // The rules on their own.
    static std::array<uint8_t, 256> keystream(const std::string& key);
    static uint8_t crc_msb(const std::vector<uint8_t>& data);
    static uint8_t sequenceByte(int packet, size_t position);
    // The three packets with their CRCs; none when the name or the password is too long.
    static std::optional<std::array<Packet, 3>> packets(const std::string& ssid, const std::string& password,
                                                        const std::optional<std::array<uint8_t, 4>>& address);
    // The last IPv4 address of VLServerSettings::smartLinkInterface(), else of the first wireless
    // interface; none without one.
    static std::optional<std::array<uint8_t, 4>> getIPAddress();
    static std::optional<std::string> getSSID();
    static std::string randomStringWithLength(uint32_t length);

    void udpSocketDidReceiveData(const std::shared_ptr<VLAsyncUdpSocket>& socket, const std::vector<uint8_t>& data,
                                 const std::vector<uint8_t>& address) override;

private:
    void sendPair(uint8_t maskedSequence, uint8_t maskedData, platform::StopFlag& flag);
    void sendTestData(platform::StopFlag& flag);
    void timerTick();
    void sendSMNTForConfig6();
    void requestConnectpreForSMNT();
    std::optional<std::array<std::string, 2>> getConnectpreForSMNT();

    std::array<uint8_t, 256> sonkey{};
    // Guards everything below: the sender, the timer's queue and the main queue meet here.
    mutable std::mutex mutex_;
    std::optional<std::string> password;
    std::weak_ptr<VLSmartLink600Delegate> delegate;
    std::optional<std::array<Packet, 3>> packetData;
    std::shared_ptr<VLAsyncUdpSocket> udpSocket, udpSocketForConfig6;
    std::shared_ptr<platform::StopFlag> stopped_ = std::make_shared<platform::StopFlag>();
    std::shared_ptr<platform::StopFlag> threadForConfig6;
    std::shared_ptr<platform::DispatchTimer> timer;
    std::optional<std::array<std::string, 2>> connectpres;
    std::atomic<long> count_{0};
};
