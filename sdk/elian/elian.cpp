/*
 * Sends Wi-Fi credentials to a device by multicast. The data is encrypted and split into byte
 * pairs, each pair carried in the destination address of a small UDP datagram with random content.
 * elianNew() picks the key, target and port, and elianPut() stores the fields. elianStart() builds
 * the v1 and v2 frames and their address lists once, then starts a thread that cycles through them
 * every 10 ms until elianStop(). A sink set before the start receives the datagrams instead of a
 * socket. The sender thread reads the context, which elianDestroy() frees only after stopping it.
 */
#include "sdk/elian/elian.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <random>
#include <thread>

#include "platform/StopFlag.h"
#include "sdk/Config/VLServerSettings.h"
#include "sdk/elian/RTCrypto.h"

namespace {

constexpr int kProtocolVersion = 4;
constexpr int kLibraryVersion = 14;
constexpr uint8_t kGroup = 234;
constexpr uint8_t kFirstData = 21;
constexpr size_t kV1Payload = 18;
constexpr size_t kV2Payload = 19;
constexpr double kCycle = 0.01;
constexpr uint8_t kPmkLength = 32;

// Builds the host-order address 234.b.c.d; for example, address(21, 1, 2) is 234.21.1.2. The
// sender converts it to network order.
uint32_t address(uint8_t b, uint8_t c, uint8_t d) { return uint32_t(kGroup) << 24 | uint32_t(b) << 16 | c << 8 | d; }

// AES-128 ECB with zero padding to whole blocks.
std::vector<uint8_t> encrypt(const std::string& key, std::vector<uint8_t> plain) {
    // Rounds the length up to whole 16-byte blocks, so 37 bytes become 48; an empty input stays
    // empty and gives an empty cipher.
    plain.resize((plain.size() + RT_AES_BLOCK_SIZE - 1) / RT_AES_BLOCK_SIZE * RT_AES_BLOCK_SIZE, 0);
    RT_AES_CTX aes;
    // Uses the first ELIAN_KEY_BYTES of the key; elianNew() only creates contexts whose key has
    // that many bytes.
    RT_AES_KeyExpansion(reinterpret_cast<const uint8_t*>(key.data()), ELIAN_KEY_BYTES, &aes);
    std::vector<uint8_t> cipher(plain.size());
    for (size_t at = 0; at < plain.size(); at += RT_AES_BLOCK_SIZE) RT_AES_Encrypt(&plain[at], &cipher[at], &aes);
    return cipher;
}

void append(std::vector<uint8_t>& out, const std::string& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

void appendTlv(std::vector<uint8_t>& out, uint8_t type, const std::vector<uint8_t>& value) {
    out.push_back(type);
    // The value's length takes a single byte.
    out.push_back(static_cast<uint8_t>(value.size()));
    out.insert(out.end(), value.begin(), value.end());
}

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

// State of one sending session. elianNew(), elianPut() and elianSetSink() fill the settings;
// elianStart() fills the lists, the stop flag and the thread.
struct elianContext {
    std::thread thread;
    std::shared_ptr<platform::StopFlag> stop;
    std::string key;
    elianFrames::Target target{};
    unsigned flags = 0;
    uint8_t authMode = 0;
    // Tells an auth mode the caller set, possibly 0, apart from none at all; v2 leaves the entry
    // out when it is unset.
    bool authSet = false;
    std::string ssid, password, custom;
    std::vector<uint32_t> v1Control, v1Data, v2Control, v2Data;
    bool started = false;
    elianDatagramSink sink;
    uint16_t port = 0;
    // Random source for the datagram payloads, used only by the sender thread.
    std::mt19937 random{std::random_device{}()};
};

namespace elianFrames {

// The frame is the six target bytes, the unpadded plaintext length, the auth mode, the SSID
// length, the password length, then the cipher text. The plaintext is the SSID, then the password,
// then, only when a password exists, byte 0x01, the PMK length and the 32-byte PMK.
std::vector<uint8_t> v1(const std::string& key, const Target& target, uint8_t authMode, const std::string& ssid,
                        const std::string& password) {
    std::vector<uint8_t> plain = bytesOf(ssid);
    append(plain, password);
    if (!password.empty()) {
        plain.push_back(0x01);
        plain.push_back(kPmkLength);
        auto pmk = RT_WifiPmk(password, ssid);
        plain.insert(plain.end(), pmk.begin(), pmk.end());
    }
    std::vector<uint8_t> frame(target.begin(), target.end());
    // This is the length before padding, so the cipher text that follows may be longer.
    frame.push_back(static_cast<uint8_t>(plain.size()));
    frame.push_back(authMode);
    frame.push_back(static_cast<uint8_t>(ssid.size()));
    frame.push_back(static_cast<uint8_t>(password.size()));
    auto cipher = encrypt(key, plain);
    frame.insert(frame.end(), cipher.begin(), cipher.end());
    return frame;
}

std::vector<uint8_t> v2(const std::string& key, const Target& target, std::optional<uint8_t> authMode,
                        const std::string& ssid, const std::string& password, const std::string& custom) {
    std::vector<uint8_t> plain;
    // Only the fields that are set go in as type-length-value entries; an empty password also
    // leaves out the PMK entry.
    if (authMode) appendTlv(plain, 0x01, {*authMode});
    if (!ssid.empty()) appendTlv(plain, 0x02, bytesOf(ssid));
    if (!password.empty()) {
        appendTlv(plain, 0x03, bytesOf(password));
        auto pmk = RT_WifiPmk(password, ssid);
        appendTlv(plain, 0x05, {pmk.begin(), pmk.end()});
    }
    // Custom data that would not fit the one-byte cipher length is left out whole.
    if (!custom.empty() && custom.size() <= 255 && plain.size() + 2 + custom.size() <= ELIAN_MAX_V2_PLAINTEXT) {
        appendTlv(plain, 0x7F, bytesOf(custom));
    }
    auto cipher = encrypt(key, plain);
    std::vector<uint8_t> frame(target.begin(), target.end());
    // Six header bytes follow the target, so 12 bytes precede the cipher. The fourth header byte
    // holds the cipher length, and the fifth, at index 10, is a zero placeholder for the checksum.
    for (uint8_t byte : {uint8_t(0x04), uint8_t(0x00), uint8_t(0x0C), static_cast<uint8_t>(cipher.size()), uint8_t(0),
                         uint8_t(0x00)}) {
        frame.push_back(byte);
    }
    uint8_t sum = 0;
    for (uint8_t byte : frame) sum = static_cast<uint8_t>(sum + byte);
    for (uint8_t byte : cipher) sum = static_cast<uint8_t>(sum + byte);
    // Sets the checksum so that all frame and cipher bytes sum to 0 modulo 256; a sum of 0 gives
    // 0x100, which wraps to 0.
    frame[10] = static_cast<uint8_t>(0x100 - sum);
    frame.insert(frame.end(), cipher.begin(), cipher.end());
    return frame;
}

std::vector<uint32_t> controlList(const Target& target) {
    // Three fixed addresses, then three carrying the target in pairs at 234.21 to 234.23; target
    // bytes 01 02 give 234.21.1.2.
    std::vector<uint32_t> list{address(18, 18, 18), address(19, 19, 19), address(20, 20, 20)};
    for (uint8_t k = 0; k < 3; ++k) list.push_back(address(kFirstData + k, target[2 * k], target[2 * k + 1]));
    return list;
}

std::vector<uint32_t> dataList(const std::vector<uint8_t>& frame) {
    std::vector<uint32_t> list;
    // One address per byte pair, numbered upward from 234.21; an odd final byte is paired with 0,
    // so a 5-byte frame gives 3 addresses.
    for (size_t k = 0; 2 * k < frame.size(); ++k) {
        uint8_t low = 2 * k + 1 < frame.size() ? frame[2 * k + 1] : 0;
        list.push_back(address(static_cast<uint8_t>(kFirstData + k), frame[2 * k], low));
    }
    return list;
}

}  // namespace elianFrames

void elianGetVersion(int* protocolVersion, int* libraryVersion) {
    if (protocolVersion) *protocolVersion = kProtocolVersion;
    if (libraryVersion) *libraryVersion = kLibraryVersion;
}

elianContext* elianNew(const char* key, int keyLength, const unsigned char* target, unsigned int flags) {
    std::string chosen;
    // An explicit key takes precedence; otherwise the configured multicast key is used, if there
    // is one.
    if (key && keyLength > 0) {
        chosen.assign(key, static_cast<size_t>(keyLength));
    } else if (auto configured = VLServerSettings::multicastKey()) {
        chosen = *configured;
    }
    // No built-in key: a frame the device cannot read is worse than none.
    if (chosen.size() < ELIAN_KEY_BYTES) return nullptr;
    auto* context = new elianContext();
    // A longer key is cut to ELIAN_KEY_BYTES.
    context->key = chosen.substr(0, ELIAN_KEY_BYTES);
    // Without a target, all six bytes are 0xFF; a target that is given must point to at least six
    // bytes.
    context->target.fill(0xFF);
    if (target) std::copy(target, target + 6, context->target.begin());
    context->flags = flags;
    // The configured port, which elianSetSink() may replace before the start.
    context->port = VLServerSettings::multicastPort();
    return context;
}

int elianPut(elianContext* context, int type, const char* data, int length) {
    // Returns -1 for a null context, a negative length, or missing data with a positive length; a
    // zero length with null data stores an empty value.
    if (!context || length < 0 || (length > 0 && !data)) return -1;
    std::string value(data ? data : "", static_cast<size_t>(length));
    switch (type) {
    case TYPE_ID_AM:
        // The auth mode must be exactly one byte.
        if (length != 1) return -1;
        context->authMode = static_cast<uint8_t>(value[0]);
        context->authSet = true;
        return 0;
    case TYPE_ID_SSID:
        // An oversized value returns -1 and keeps the earlier one. Custom data has no limit here,
        // but v2 leaves it out when it does not fit.
        if (value.size() > ELIAN_MAX_SSID) return -1;
        context->ssid = value;
        return 0;
    case TYPE_ID_PWD:
        if (value.size() > ELIAN_MAX_PASSWORD) return -1;
        context->password = value;
        return 0;
    case TYPE_ID_CUST: context->custom = value; return 0;
    default: return -1;
    }
}

void elianSetSink(elianContext* context, elianDatagramSink sink, uint16_t port) {
    // Ignored once elianStart() has run.
    if (!context || context->started) return;
    context->sink = std::move(sink);
    context->port = port;
}

namespace {

// The sender thread: one datagram to each enabled list's current address, then 10 ms.
void sendFrames(elianContext* context) {
    // Keeps its own reference to the stop flag.
    auto stop = context->stop;
    int fd = -1;
    if (!context->sink) {
        fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        // If the socket cannot be made, the thread ends at once without sending.
        if (fd < 0) return;
        int on = 1, off = 0;
        ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_LOOP, &off, sizeof off);
        // The outgoing interface is the route's to 234.0.0.0/8 (the default route of the phone).
    }
    struct Cursor {
        const std::vector<uint32_t>* list;
        size_t at = 0;
        bool v2Control = false;
    };
    Cursor v1Control{&context->v1Control}, v1Data{&context->v1Data}, v2Control{&context->v2Control, 0, true},
        v2Data{&context->v2Data};
    auto send = [&](Cursor& cursor, size_t length) {
        if (cursor.list->empty()) return;
        // In the v2 control list, only the first address gets the 18-byte payload; the others get
        // 19.
        if (cursor.v2Control && cursor.at != 0) length = kV2Payload;
        uint32_t destination = (*cursor.list)[cursor.at];
        // Advances this list's cursor and wraps to the start, so each list repeats for as long as
        // the thread runs.
        cursor.at = (cursor.at + 1) % cursor.list->size();
        std::vector<uint8_t> payload(length);
        // Payload bytes are random values below 128; the frame itself travels in the destination
        // addresses.
        for (auto& byte : payload) byte = static_cast<uint8_t>(context->random() % 128);
        if (context->sink) {
            context->sink(destination, context->port, payload);
            return;
        }
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(context->port);
        to.sin_addr.s_addr = htonl(destination);
        // Errors are ignored: the next cycle sends again.
        (void)::sendto(fd, payload.data(), payload.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    };
    // With both flags set, each cycle sends four datagrams, one per list.
    while (!stop->isRaised()) {
        if (context->flags & ELIAN_SEND_V1) {
            send(v1Control, kV1Payload);
            send(v1Data, kV1Payload);
        }
        if (context->flags & ELIAN_SEND_V2) {
            send(v2Control, kV1Payload);
            send(v2Data, kV2Payload);
        }
        // Waits up to 10 ms; a false return from pause() ends the loop at once.
        if (!stop->pause(kCycle)) break;
    }
    // The thread that sent on the socket closes it.
    if (fd >= 0) ::close(fd);
}

}  // namespace

int elianStart(elianContext* context) {
    // A context starts only once: started stays set after elianStop(), so a second call returns
    // -1.
    if (!context || context->started) return -1;
    context->started = true;
    std::optional<uint8_t> auth;
    // v1 always carries an auth byte, which is 0 when unset, while v2 gets the entry only when it
    // was set.
    if (context->authSet) auth = context->authMode;
    // The frames are built once here; elianPut() calls after the start do not change what is sent.
    auto v1 = elianFrames::v1(context->key, context->target, context->authMode, context->ssid, context->password);
    auto v2 = elianFrames::v2(context->key, context->target, auth, context->ssid, context->password, context->custom);
    context->v1Control = elianFrames::controlList(context->target);
    context->v1Data = elianFrames::dataList(v1);
    context->v2Control = elianFrames::controlList(context->target);
    context->v2Data = elianFrames::dataList(v2);
    context->stop = std::make_shared<platform::StopFlag>();
    // The thread gets the raw context pointer, so the context must outlive it until elianStop() or
    // elianDestroy().
    context->thread = std::thread(sendFrames, context);
    return 0;
}

void elianStop(elianContext* context) {
    // Does nothing before a start or on a second call, since the joined thread is no longer
    // joinable.
    if (!context || !context->thread.joinable()) return;
    context->stop->raise();
    context->thread.join();
}

void elianDestroy(elianContext* context) {
    if (!context) return;
    // Joins the sender thread before freeing the context it reads.
    elianStop(context);
    delete context;
}
