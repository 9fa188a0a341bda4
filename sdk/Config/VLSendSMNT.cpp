/*
 * Broadcasts the SMNT discovery text and turns replies into a device id, company id and type for a
 * caller's block. make starts fetching the two parameters and repeats the fetch each second while
 * the text is shorter than seven characters; parametersArrived stores the new text under mutex_
 * and ends the timer once the text is long enough. sendSMNTReceiveDeviceMessage starts a loop on
 * the SendSMNT queue that resends every kSendInterval until its flag is raised by stop, by a new
 * start or by destruction. Replies arrive through udpSocketDidReceiveData, and readReply parses
 * them.
 */
#include "sdk/Config/VLSendSMNT.h"

#include "platform/Queue.h"
#include "platform/TextEncoding.h"
#include "sdk/API/VLLog+Remote.h"
#include "sdk/Config/VLAPIManager.h"
#include "sdk/Config/VLServerSettings.h"
#include "sdk/Model/VLTextComponents.h"
#include "sdk/Tool/VLLog.h"
#include "sdk/Tool/VLNetworking.h"

namespace {

// The default "SMNT_0" has 6 characters, so until parameters arrive the fetch keeps going.
constexpr size_t kKnownLength = 7;  // "SMNT_" and at least "A,B": the parameters are in
// The default text is long enough to send, so the loop broadcasts "SMNT_0" before the parameters
// are known.
constexpr size_t kSendableLength = 4;
constexpr long kSendTag = 10;

// An item as the text format puts it: a text as it stands, anything else as JSON.
std::string itemText(const nlohmann::json& item) { return item.is_string() ? item.get<std::string>() : item.dump(); }

}  // namespace

std::shared_ptr<VLSendSMNT> VLSendSMNT::make() {
    auto smnt = std::make_shared<VLSendSMNT>();
    smnt->requestIPAddressForSMNT();
    if (VLTextComponents::characterCount(smnt->smntStr()) < kKnownLength) {
        std::weak_ptr<VLSendSMNT> weak = smnt;
        // The timer captures a weak reference, so it does not keep the object alive; stop and the
        // destructor invalidate it.
        smnt->requestTimer = platform::Timer::scheduled(kFetchInterval, true, [weak](const auto&) {
            if (auto self = weak.lock()) self->requestIPAddressForSMNT();
        });
    }
    return smnt;
}

VLSendSMNT::~VLSendSMNT() {
    if (isDoing) isDoing->raise();
    if (requestTimer) requestTimer->invalidate();
}

std::string VLSendSMNT::smntStr() const {
    std::lock_guard lock(mutex_);
    return smntStr_;
}

std::string VLSendSMNT::parametersURL() {
    bool production = VLAPIManager::shareAPIManager()->isConnectFormalServer();
    return "https://" + (production ? VLServerSettings::webHostProduction() : VLServerSettings::webHostTest()) +
           "/connectpre.json";
}

void VLSendSMNT::requestIPAddressForSMNT() {
    // Each timer tick first checks the text, so the timer is ended here as well as in
    // parametersArrived.
    if (VLTextComponents::characterCount(smntStr()) >= kKnownLength) {
        if (requestTimer) requestTimer->invalidate();
        requestTimer.reset();
        return;
    }
    std::weak_ptr<VLSendSMNT> weak = weak_from_this();
    std::string url = parametersURL();
    // The post runs on the global queue. Its success handler reaches the object only through a
    // weak reference, and a failure is only logged, which leaves the timer to try again.
    platform::Queue::global()->async([weak, url] {
        VLNetworking::postURL(
            url, {},
            [weak](const std::string& body) {
                if (auto self = weak.lock()) self->parametersArrived(body);
            },
            [](const platform::Error& error) {
                VLLog::log("SMNT获取错误：%s (%lld)", error.domain.c_str(), error.code);
            });
    });
}

std::optional<std::string> VLSendSMNT::textForParameters(const nlohmann::json& reply) {
    // Anything but an array says nothing of the parameters.
    if (!reply.is_array() || reply.empty()) return std::nullopt;
    const auto& first = reply[0];
    // A single-item array repeats its item: [3] gives "SMNT_3,3", and ["a", 7] gives "SMNT_a,7".
    const auto& second = reply.size() >= 2 ? reply[1] : reply[0];
    return "SMNT_" + itemText(first) + "," + itemText(second);
}

void VLSendSMNT::parametersArrived(const std::string& body) {
    auto reply = platform::readJSON(body);
    // An unreadable or non-array body leaves both the text and the timer as they are.
    if (reply.is_discarded() || !reply.is_array()) return;
    std::string text;
    {
        std::lock_guard lock(mutex_);
        // When textForParameters gives none, the previous text is kept and logged.
        if (auto known = textForParameters(reply)) smntStr_ = *known;
        text = smntStr_;
    }
    VLLog::log("服务器返回SMNT参数:%s", text.c_str());
    if (VLTextComponents::characterCount(text) >= kKnownLength) {
        if (requestTimer) requestTimer->invalidate();
        requestTimer.reset();
    }
}

void VLSendSMNT::sendSMNTReceiveDeviceMessage(VLSMNTMessageBlock block) {
    // Replaces the block of any earlier run; clearing stopped_ lets replies reach the new block
    // again.
    message = std::move(block);
    stopped_ = false;
    // Raising the old flag ends the earlier loop at its next pause, and that loop then closes its
    // own socket.
    if (isDoing) isDoing->raise();
    auto flag = std::make_shared<platform::StopFlag>();
    isDoing = flag;
    // Each run sends on a socket of its own, which its loop closes when it ends: a run that ends
    // while the next one starts never touches the next one's socket.
    auto socket = VLAsyncUdpSocket::make(weak_from_this());
    // Port 0 lets the system choose a free local port; broadcast must be enabled to send to the
    // broadcast host.
    socket->bindToPort(0);
    socket->enableBroadcast(true);
    socket->beginReceiving();
    {
        std::lock_guard lock(mutex_);
        udpSocket = socket;
    }
    std::weak_ptr<VLSendSMNT> weak = weak_from_this();
    platform::Queue::serial("SendSMNT")->async([weak, flag, socket] {
        // Sends once right away, then again after each pause for as long as flag->pause returns
        // true and the object still exists.
        do {
            auto self = weak.lock();
            if (!self) break;
            self->sendOn(*socket);
        } while (flag->pause(kSendInterval));
        socket->close();
        if (auto self = weak.lock()) {
            std::lock_guard lock(self->mutex_);
            // Clears the shared slot only while it still holds this run's socket, so a newer run's
            // socket is left in place.
            if (self->udpSocket == socket) self->udpSocket.reset();
        }
    });
}

void VLSendSMNT::sendSMNTData() {
    std::shared_ptr<VLAsyncUdpSocket> socket;
    {
        std::lock_guard lock(mutex_);
        socket = udpSocket;
    }
    // There is no socket before the first start or after the latest run's loop has ended, and then
    // nothing is sent.
    if (socket) sendOn(*socket);
}

void VLSendSMNT::sendOn(VLAsyncUdpSocket& socket) {
    std::string text = smntStr();
    if (VLTextComponents::characterCount(text) < kSendableLength) return;
    socket.sendData(std::vector<uint8_t>(text.begin(), text.end()), VLServerSettings::broadcastHost(),
                    VLServerSettings::smntPort(), -1, kSendTag);
}

void VLSendSMNT::stop() {
    stopped_ = true;
    if (isDoing) isDoing->raise();
    if (requestTimer) requestTimer->invalidate();
    requestTimer.reset();
}

void VLSendSMNT::udpSocketDidReceiveData(const std::shared_ptr<VLAsyncUdpSocket>&, const std::vector<uint8_t>& data,
                                         const std::vector<uint8_t>& address) {
    // Replies are dropped after stop until the next start clears stopped_.
    if (stopped_) return;
    auto text = VLTextComponents::decodeUTF8(data);
    // Every datagram is logged, including one that is not valid UTF-8.
    VLLog::saveLog("SMNT receive:" + text.value_or("(null)"));
    if (!text) return;
    auto reply = readReply(*text);
    if (!reply || !message) return;
    // The block may stop and release this object: it runs on a copy.
    auto block = message;
    auto keep = shared_from_this();
    block(reply->deviceID, reply->companyID, reply->type, address);
}

std::optional<VLSMNTReply> VLSendSMNT::readReply(const std::string& text) {
    auto parts = VLTextComponents::split(text, '/');
    // Example: "/ABCD1234567890EF/x/y/7\n" yields device id ABCD1234567890EF, company ABCD and
    // type "7"; text with four or six parts is no reply.
    if (parts.size() != 5) return std::nullopt;
    VLSMNTReply reply;
    reply.deviceID = VLTextComponents::firstCharacters(parts[1], 16);
    if (reply.deviceID) reply.companyID = VLTextComponents::firstCharacters(*reply.deviceID, 4);
    reply.type = VLTextComponents::removing(parts[4], '\n');
    return reply;
}

std::string VLSendSMNT::hostText(const std::vector<uint8_t>& address) {
    std::string host = VLAsyncUdpSocket::hostFromAddress(address);
    auto at = host.find("ffff:");
    return at == std::string::npos ? host : host.substr(at + 5);
}
