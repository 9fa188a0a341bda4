/*
 * Sends SmartLink 600 provisioning as the lengths of broadcast datagrams. setCmdData builds the
 * three packets from the current SSID, password and IPv4 address into packetData. sendCmdData then
 * walks encoder_.cycle over them and sends each pair on a fresh socket, with kPause between
 * datagrams. start() runs a loop of test burst plus cycle on a serial queue, and a one-second
 * timer sends SMNT from tick 7, ends the loop at tick 80 and calls stop() at tick 100. start()
 * replaces the shared stop flags, so a loop from an earlier run still sees its own raised flag.
 */
#include "sdk/Config/VLSmartLink600.h"

#include <ifaddrs.h>
#include <netinet/in.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "platform/Log.h"
#include "platform/Queue.h"
#include "platform/TextEncoding.h"
#include "sdk/API/VLLog+Remote.h"
#include "sdk/Config/VLAPIManager.h"
#include "sdk/Config/VLSendSMNT.h"
#include "sdk/Config/VLServerSettings.h"
#include "sdk/Model/VLTextComponents.h"
#include "sdk/Tool/VLLog.h"
#include "sdk/Tool/VLNetworking.h"
#include "sdk/Tool/VLTool.h"

namespace {

// Holds 62 characters, and randomStringWithLength indexes it with % 62, so it must keep that
// length; only the length of the text carries data, never its characters.
constexpr const char* kAlphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr long kSMNTTag = 10;

// Keeps the /sys/class/net entries that have a "wireless" subentry and sorts them, so the pick is
// stable (wlan0 before wlan1); an unreadable directory yields "".
std::string firstWirelessInterface() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/net", ec)) {
        if (std::filesystem::exists(entry.path() / "wireless", ec)) names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names.empty() ? "" : names.front();
}

}  // namespace

std::shared_ptr<VLSmartLink600> VLSmartLink600::make() { return std::make_shared<VLSmartLink600>(); }

VLSmartLink600::VLSmartLink600() : encoder_(VLServerSettings::smartLinkKey()) {}

// Raising both flags ends any sending loop at its next pause, and the timer is cancelled before
// the sockets are closed.
VLSmartLink600::~VLSmartLink600() {
    stopped_->raise();
    if (threadForConfig6) threadForConfig6->raise();
    if (timer) timer->cancel();
    if (udpSocket) udpSocket->close();
    if (udpSocketForConfig6) udpSocketForConfig6->close();
}

void VLSmartLink600::setPassword(std::optional<std::string> value) {
    std::lock_guard lock(mutex_);
    password = std::move(value);
}

void VLSmartLink600::setDelegate(std::weak_ptr<VLSmartLink600Delegate> value) {
    std::lock_guard lock(mutex_);
    delegate = std::move(value);
}

std::optional<std::array<uint8_t, 4>> VLSmartLink600::getIPAddress() {
    std::string name = VLServerSettings::smartLinkInterface();
    if (name.empty()) name = firstWirelessInterface();
    if (name.empty()) return std::nullopt;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return std::nullopt;
    std::optional<std::array<uint8_t, 4>> found;
    for (auto* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || name != entry->ifa_name) continue;
        const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        const auto* bytes = reinterpret_cast<const uint8_t*>(&in->sin_addr.s_addr);
        found = std::array<uint8_t, 4>{bytes[0], bytes[1], bytes[2], bytes[3]};
    }
    ::freeifaddrs(list);
    return found;
}

std::optional<std::string> VLSmartLink600::getSSID() { return VLTool::SSID(); }

std::string VLSmartLink600::randomStringWithLength(uint32_t length) {
    // Each thread gets one generator, seeded once.
    static thread_local std::mt19937 generator{std::random_device{}()};
    std::string text(length, 'a');
    for (auto& c : text) c = kAlphabet[generator() % 62];
    return text;
}

// The password is copied under the lock and the packets are built outside it. A too-long name or
// password stores nullopt, and then sendCmdData sends nothing.
void VLSmartLink600::setCmdData() {
    auto ssid = getSSID().value_or("");
    std::string secret;
    {
        std::lock_guard lock(mutex_);
        secret = password.value_or("");
    }
    auto built = packets(ssid, secret, getIPAddress());
    if (!built) {
        VLLog::log("SmartLink600: a name over %zu or a password over %zu bytes is not sent", Encoder::kMaxSSID,
                   Encoder::kMaxPassword);
    }
    std::lock_guard lock(mutex_);
    packetData = built;
}

// The socket is stored in udpSocket so that stop() or tick 80 can close it in the middle of a
// pair. If the first pause is interrupted, the data datagram is skipped. The reset at the end only
// clears udpSocket if it still holds this socket, so a newer one is kept.
void VLSmartLink600::sendPair(const Encoder::Pair& pair, platform::StopFlag& flag) {
    if (flag.isRaised()) return;
    auto socket = VLAsyncUdpSocket::make(weak_from_this());
    {
        std::lock_guard lock(mutex_);
        udpSocket = socket;
    }
    socket->enableBroadcast(true);
    std::string host = VLServerSettings::broadcastHost();
    uint16_t port = VLServerSettings::lengthChannelPort();
    auto bytes = [](const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); };
    socket->sendData(bytes(randomStringWithLength(pair.sequenceLength)), host, port, -1, 0);
    if (flag.pause(kPause)) {
        socket->sendData(bytes(randomStringWithLength(pair.dataLength)), host, port, -1, 0);
        flag.pause(kPause);
    }
    socket->close();
    std::lock_guard lock(mutex_);
    if (udpSocket == socket) udpSocket.reset();
}

// Copies the packets and the flag under the lock, then sends without holding it. The cycle stays
// bound to the flag that was current when it began, even if start() swaps stopped_.
void VLSmartLink600::sendCmdData() {
    std::optional<Encoder::Packets> set;
    std::shared_ptr<platform::StopFlag> flag;
    {
        std::lock_guard lock(mutex_);
        set = packetData;
        flag = stopped_;
    }
    if (!set) return;
    for (const auto& pair : encoder_.cycle(*set)) {
        if (flag->isRaised()) return;
        sendPair(pair, *flag);
    }
}

// Clearing the packets makes each call rebuild them from the SSID and password current at that
// call.
void VLSmartLink600::send601Data() {
    setCmdData();
    sendCmdData();
    std::lock_guard lock(mutex_);
    packetData.reset();
}

// testBurst gives 600 lengths, so about 6 s of pauses alone. These sockets never enter udpSocket,
// so only the flag can cut the burst short.
void VLSmartLink600::sendTestData(platform::StopFlag& flag) {
    std::string host = VLServerSettings::broadcastHost();
    uint16_t port = VLServerSettings::lengthChannelPort();
    for (uint16_t length : Encoder::testBurst()) {
        if (flag.isRaised()) return;
        auto socket = VLAsyncUdpSocket::make(weak_from_this());
        socket->enableBroadcast(true);
        auto text = randomStringWithLength(length);
        socket->sendData(std::vector<uint8_t>(text.begin(), text.end()), host, port, -1, 0);
        socket->close();
        if (!flag.pause(kPause)) return;
    }
}

// With no SSID, start() returns before any flag, timer or fetch is touched. The loop checks two
// flags: `thread`, which tick 80 raises, and `run`, which stop() raises.
void VLSmartLink600::start() {
    auto ssid = getSSID();
    // The password stays out of every log.
    VLLog::saveLog("SmartLink600 start, SSID:" + ssid.value_or("(null)") + ", password:******");
    if (!ssid || ssid->empty()) {
        platform::Log::write("没有WiFi");
        return;
    }
    auto thread = std::make_shared<platform::StopFlag>();
    std::shared_ptr<platform::StopFlag> run;
    {
        std::lock_guard lock(mutex_);
        if (threadForConfig6) threadForConfig6->raise();
        stopped_->raise();
        stopped_ = std::make_shared<platform::StopFlag>();
        run = stopped_;
        threadForConfig6 = thread;
    }
    std::weak_ptr<VLSmartLink600> weak = weak_from_this();
    // The loop holds only a weak reference and locks it once per pass, so it never keeps the
    // object alive between cycles.
    platform::Queue::serial("SmartLink600")->async([weak, thread, run] {
        while (!thread->isRaised() && !run->isRaised()) {
            auto self = weak.lock();
            if (!self) return;
            self->sendTestData(*thread);
            if (thread->isRaised()) return;
            self->setCmdData();
            self->sendCmdData();
            std::lock_guard lock(self->mutex_);
            self->packetData.reset();
        }
    });
    // Reset before the timer exists, so the first tick counts as 1 and count_ follows elapsed
    // seconds.
    count_ = 0;
    auto source = platform::DispatchTimer::make(platform::Queue::serial("SmartLink600 timer"));
    source->setEventHandler([weak] {
        if (auto self = weak.lock()) self->timerTick();
    });
    source->schedule(0, 1.0);
    {
        std::lock_guard lock(mutex_);
        // Cancels the timer of an earlier start, so only one timer ticks.
        if (timer) timer->cancel();
        timer = source;
    }
    source->resume();
    // Fetching the SMNT parameters now gives the request until tick 7 to finish.
    bool fetch;
    {
        std::lock_guard lock(mutex_);
        fetch = !connectpres;
    }
    if (fetch) requestConnectpreForSMNT();
}

// Ticks 7 to 99 each broadcast SMNT. Tick 80 also closes the pair socket and ends the length loop,
// so ticks 80 to 99 send SMNT alone. Tick 100 calls stop().
void VLSmartLink600::timerTick() {
    long count = ++count_;
    if (count == kThreadTicks) {
        std::lock_guard lock(mutex_);
        if (udpSocket) udpSocket->close();
        if (threadForConfig6) threadForConfig6->raise();
    }
    if (count >= kLastTick) {
        stop();
    } else if (count >= kFirstSMNTTick) {
        sendSMNTForConfig6();
    }
}

// Sockets are moved out under the lock and closed outside it. stopped_ stays raised until the next
// start(), so receives and SMNT sends are ignored until then.
void VLSmartLink600::stop() {
    std::shared_ptr<VLAsyncUdpSocket> pair, smnt;
    {
        std::lock_guard lock(mutex_);
        stopped_->raise();
        if (threadForConfig6) threadForConfig6->raise();
        if (timer) timer->cancel();
        timer.reset();
        pair = std::move(udpSocket);
        smnt = std::move(udpSocketForConfig6);
    }
    if (pair) pair->close();
    if (smnt) smnt->close();
}

// The reply must be a JSON array. Its first element is taken, and its second, or the first again
// when there is only one. Non-string items are dumped, so ["a",5] becomes {"a","5"}. Failures are
// dropped, and the next getConnectpreForSMNT call retries.
void VLSmartLink600::requestConnectpreForSMNT() {
    std::weak_ptr<VLSmartLink600> weak = weak_from_this();
    // Over HTTPS, verified, as every request of the SDK.
    VLNetworking::postURL(
        VLSendSMNT::parametersURL(), {},
        [weak](const std::string& body) {
            auto reply = platform::readJSON(body);
            auto self = weak.lock();
            if (!self || reply.is_discarded() || !reply.is_array()) return;
            if (reply.empty()) {
                VLLog::log("服务器没有正确返回SMNT参数");
                return;
            }
            auto text = [](const nlohmann::json& item) {
                return item.is_string() ? item.get<std::string>() : item.dump();
            };
            std::lock_guard lock(self->mutex_);
            self->connectpres = {text(reply[0]), text(reply.size() >= 2 ? reply[1] : reply[0])};
        },
        [](const platform::Error&) {});
}

// Returns nothing while the request is outstanding; a later tick picks up the stored pair once it
// has arrived.
std::optional<std::array<std::string, 2>> VLSmartLink600::getConnectpreForSMNT() {
    {
        std::lock_guard lock(mutex_);
        if (connectpres) return connectpres;
    }
    requestConnectpreForSMNT();
    return std::nullopt;
}

// One socket is made per run, bound to any free port and receiving, and it is reused every tick.
// Parameters {"x","y"} send "SMNT_x,y".
void VLSmartLink600::sendSMNTForConfig6() {
    auto parameters = getConnectpreForSMNT();
    if (!parameters) {
        VLLog::log("没有初始化SDK或者服务器没有正确返回SMNT参数");
        return;
    }
    std::shared_ptr<VLAsyncUdpSocket> socket;
    {
        std::lock_guard lock(mutex_);
        if (stopped_->isRaised()) return;
        if (!udpSocketForConfig6) {
            udpSocketForConfig6 = VLAsyncUdpSocket::make(weak_from_this());
            udpSocketForConfig6->bindToPort(0);
            udpSocketForConfig6->enableBroadcast(true);
            udpSocketForConfig6->beginReceiving();
        }
        socket = udpSocketForConfig6;
    }
    std::string text = "SMNT_" + (*parameters)[0] + "," + (*parameters)[1];
    socket->sendData(std::vector<uint8_t>(text.begin(), text.end()), VLServerSettings::broadcastHost(),
                     VLServerSettings::smntPort(), 2.0, kSMNTTag);
}

// Only datagrams on the current SMNT socket count, and only before stop(). The delegate is locked
// under the mutex but called outside it. A matching company stops the run first, so later replies
// are dropped; other companies are only logged, and the run goes on.
void VLSmartLink600::udpSocketDidReceiveData(const std::shared_ptr<VLAsyncUdpSocket>& socket,
                                             const std::vector<uint8_t>& data, const std::vector<uint8_t>&) {
    std::shared_ptr<VLSmartLink600Delegate> target;
    {
        std::lock_guard lock(mutex_);
        if (socket != udpSocketForConfig6 || stopped_->isRaised()) return;
        target = delegate.lock();
    }
    auto text = VLTextComponents::decodeUTF8(data);
    if (!text) return;
    auto reply = VLSendSMNT::readReply(*text);
    if (!reply) return;
    if (reply->companyID == VLAPIManager::shareAPIManager()->companyID()) {
        stop();
        if (target) target->smartLink600ReceiceDeviceID(reply->deviceID, reply->companyID, reply->type);
        VLLog::saveLog("SmartLink600 udp receive:" + *text);
    } else {
        VLLog::log("收到别的厂商的设备ID：%s", text->c_str());
    }
}
