/*
 * Runs a loopback MQTT server on a thread of its own. That thread polls a stop eventfd, the
 * listening socket and the one current client, rebuilds whole packets from what the client sends,
 * and hands each packet to handle, which records CONNECTs and DISCONNECTs and answers CONNECT and
 * PINGREQ. The test thread reads those records, waits on changed_ for them, and writes PUBLISHes
 * or raw bytes to the client. Every write to the client socket and every change of clientFd_
 * happens under mutex_, so packets never interleave. A flood runs on a second thread with a
 * duplicated descriptor and stops through floodStopping_.
 */
#include "tests/support/ScriptedMQTTPeer.h"

#include "tests/support/TestSupport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace testsupport {

namespace {

// Reads a big-endian length-prefixed field; none when the body is too short.
std::optional<std::string> readField(const std::vector<uint8_t>& body, size_t& at) {
    // Two length bytes must be present first; on that failure `at` is left unchanged, while after
    // a short body it has already moved past the length.
    if (at + 2 > body.size()) return std::nullopt;
    // For body bytes 00 04 'M' 'Q' 'T' 'T' with at 0, length is 4, the text is "MQTT" and at ends
    // at 6.
    size_t length = (size_t(body[at]) << 8) | body[at + 1];
    at += 2;
    if (at + length > body.size()) return std::nullopt;
    std::string text(body.begin() + long(at), body.begin() + long(at + length));
    at += length;
    return text;
}

// Encodes MQTT's remaining length seven bits per byte, low bits first, with the top bit set on
// every byte but the last: 321 gives 321 % 128 = 65 with 0x80 set (0xC1), then 2, so C1 02; zero
// still writes one byte, 00.
void appendLength(std::vector<uint8_t>& out, size_t length) {
    do {
        uint8_t byte = length % 128;
        length /= 128;
        if (length > 0) byte |= 0x80;
        out.push_back(byte);
    } while (length > 0);
}

std::vector<uint8_t> publishPacket(const std::string& topic, const std::vector<uint8_t>& payload) {
    // 0x30 is PUBLISH with QoS 0 and no retain or duplicate flag, so the body has no packet
    // identifier and the remaining length is the two length bytes, the topic and the payload: 2 +
    // 3 + 5 = 10 for topic "a/b" and a five-byte payload.
    std::vector<uint8_t> packet{0x30};
    appendLength(packet, 2 + topic.size() + payload.size());
    packet.push_back(uint8_t(topic.size() >> 8));
    packet.push_back(uint8_t(topic.size() & 0xFF));
    packet.insert(packet.end(), topic.begin(), topic.end());
    packet.insert(packet.end(), payload.begin(), payload.end());
    return packet;
}

}  // namespace

ScriptedMQTTPeer::ScriptedMQTTPeer() {
    listenFd_ = listenOnLoopback(port_, 4);
    stopFd_ = ::eventfd(0, EFD_CLOEXEC);
    // The thread starts last, once the listening socket and the stop eventfd it polls exist.
    thread_ = std::thread([this] { run(); });
}

// The flood stops first, because it writes to a copy of the client's socket under mutex_; the
// eventfd write then wakes the peer's poll at once, and closeClient runs only after the join, when
// no other thread touches clientFd_.
ScriptedMQTTPeer::~ScriptedMQTTPeer() {
    stopFlood();
    uint64_t one = 1;
    (void)!::write(stopFd_, &one, sizeof one);
    thread_.join();
    closeClient();
    ::close(listenFd_);
    ::close(stopFd_);
}

void ScriptedMQTTPeer::setConnackCode(std::optional<uint8_t> code) {
    std::lock_guard lock(mutex_);
    connackCode_ = code;
}

bool ScriptedMQTTPeer::waitForConnects(size_t count, double seconds) {
    std::unique_lock lock(mutex_);
    // The predicate is checked under mutex_ before any wait, so CONNECTs that arrived earlier
    // count; the result is false when the count is not reached within `seconds`.
    return changed_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return connects_.size() >= count; });
}

std::vector<ScriptedMQTTPeer::Connect> ScriptedMQTTPeer::connects() {
    std::lock_guard lock(mutex_);
    return connects_;
}

bool ScriptedMQTTPeer::waitForDisconnects(size_t count, double seconds) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return disconnects_ >= count; });
}

size_t ScriptedMQTTPeer::disconnects() {
    std::lock_guard lock(mutex_);
    return disconnects_;
}

bool ScriptedMQTTPeer::publish(const std::string& topic, const std::vector<uint8_t>& payload) {
    return sendRaw(publishPacket(topic, payload));
}

bool ScriptedMQTTPeer::publish(const std::string& topic, const std::string& payload) {
    return publish(topic, std::vector<uint8_t>(payload.begin(), payload.end()));
}

bool ScriptedMQTTPeer::sendRaw(const std::vector<uint8_t>& bytes) {
    // Holding mutex_ keeps these bytes from landing in the middle of the peer's own CONNACK or
    // PINGRESP or a flood packet.
    std::lock_guard lock(mutex_);
    return writeAll(bytes);
}

void ScriptedMQTTPeer::dropClient() {
    std::lock_guard lock(mutex_);
    // Only shut down here: the peer's thread may be waiting on this socket, and a closed number
    // could be handed to the next socket anyone opens. The thread closes it once it sees the end.
    if (clientFd_ >= 0) ::shutdown(clientFd_, SHUT_RDWR);
}

bool ScriptedMQTTPeer::startFlood(const std::string& topic) {
    // A flood whose thread ended on its own stays joinable until stopFlood joins it, so stopFlood
    // must come between two floods.
    if (floodThread_.joinable()) return false;
    int fd;
    {
        std::lock_guard lock(mutex_);
        if (clientFd_ < 0) return false;
        // A descriptor of the flood's own: it waits for room without the lock, and the number stays
        // this socket's even once the peer's thread has closed its own.
        fd = ::fcntl(clientFd_, F_DUPFD_CLOEXEC, 0);
    }
    if (fd < 0) return false;
    // Reset before the thread starts, so a flag left set by an earlier stopFlood does not end this
    // flood at once.
    floodStopping_ = false;
    floodSent_ = 0;
    // The packet is built once and captured by value, so every message carries the same five-byte
    // payload on `topic`.
    floodThread_ = std::thread([this, fd, packet = publishPacket(topic, {'f', 'l', 'o', 'o', 'd'})] {
        flood(fd, packet);
        ::close(fd);
    });
    return true;
}

size_t ScriptedMQTTPeer::stopFlood() {
    // With no flood thread this only sets the flag and returns the count left by the last flood.
    floodStopping_ = true;
    if (floodThread_.joinable()) floodThread_.join();
    return floodSent_;
}

void ScriptedMQTTPeer::flood(int fd, std::vector<uint8_t> packet) {
    while (!floodStopping_) {
        // Waits for room outside the lock, so that the peer's thread reads and answers meanwhile; a
        // client that stopped reading holds the flood here until it is stopped.
        pollfd out{fd, POLLOUT, 0};
        // The 20 ms timeout makes the loop check floodStopping_ about fifty times a second; a
        // timeout or a failed poll just loops.
        if (::poll(&out, 1, 20) <= 0) continue;
        // An error or hang-up on the duplicate means the link is gone, and that ends the flood
        // without any stop.
        if (out.revents & (POLLERR | POLLHUP | POLLNVAL)) return;
        // The packet goes whole under the lock, never in between the peer's own answers.
        std::lock_guard lock(mutex_);
        size_t sent = 0;
        while (sent < packet.size()) {
            // MSG_DONTWAIT keeps a full socket buffer from blocking the send while mutex_ is held;
            // MSG_NOSIGNAL turns a closed link into an error return instead of SIGPIPE.
            ssize_t n = ::send(fd, packet.data() + sent, packet.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                sent += size_t(n);
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
                if (floodStopping_) return;
                pollfd room{fd, POLLOUT, 0};
                ::poll(&room, 1, 20);
            } else {
                return;  // the link has ended
            }
        }
        // Counted only after every byte of the packet went out, so a packet cut off by a stop is
        // not counted.
        ++floodSent_;
    }
}

// Called with mutex_ held.
bool ScriptedMQTTPeer::writeAll(const std::vector<uint8_t>& bytes) {
    // With no client there is nothing to write; a send that fails or returns zero ends with false,
    // though some of the bytes may already have gone.
    if (clientFd_ < 0) return false;
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = ::send(clientFd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += size_t(n);
    }
    return true;
}

// Called on the peer's thread with mutex_ held, or after that thread ended.
void ScriptedMQTTPeer::closeClient() {
    if (clientFd_ >= 0) {
        ::shutdown(clientFd_, SHUT_RDWR);
        ::close(clientFd_);
        clientFd_ = -1;
    }
}

void ScriptedMQTTPeer::run() {
    std::vector<uint8_t> buffer;
    // The client whose bytes the buffer currently holds.
    int readingFd = -1;
    for (;;) {
        int client;
        {
            std::lock_guard lock(mutex_);
            client = clientFd_;
        }
        // A new client, or none, starts with an empty buffer, so a partial packet from a replaced
        // connection is never joined to the next one's bytes.
        if (client != readingFd) {
            buffer.clear();
            readingFd = client;
        }
        pollfd fds[3] = {{stopFd_, POLLIN, 0}, {listenFd_, POLLIN, 0}, {client, POLLIN, 0}};
        // The client slot is left out of the poll while there is none. The 100 ms timeout makes
        // the loop reread clientFd_ even when nothing arrives, and a failed poll just tries again.
        if (::poll(fds, client >= 0 ? 3 : 2, 100) < 0) continue;
        // Any event on the stop eventfd ends the thread; the destructor then joins it.
        if (fds[0].revents) return;
        if (fds[1].revents & POLLIN) {
            int accepted = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (accepted >= 0) {
                int yes = 1;
                ::setsockopt(accepted, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
                std::lock_guard lock(mutex_);
                closeClient();  // one client at a time: a new connection replaces the old one
                clientFd_ = accepted;
            }
            // The new client is polled from the next round, when clientFd_ is read again.
            continue;
        }
        // POLLHUP and POLLERR are taken on so that recv reports the end and the socket gets
        // closed, including after dropClient's shutdown.
        if (client < 0 || !(fds[2].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        uint8_t chunk[4096];
        ssize_t n = ::recv(client, chunk, sizeof chunk, 0);
        if (n <= 0) {
            std::lock_guard lock(mutex_);
            // Closed only while it is still the current client.
            if (clientFd_ == client) closeClient();
            continue;
        }
        buffer.insert(buffer.end(), chunk, chunk + n);
        // Whole packets only: fixed header, remaining length, body.
        for (;;) {
            // Needs at least the fixed header byte and one length byte.
            if (buffer.size() < 2) break;
            size_t length = 0, multiplier = 1, at = 1;
            bool complete = false;
            // At most four length bytes, at indexes 1 to 4, are read. For C1 02 the loop adds 0x41
            // × 1 = 65, then 2 × 128 = 256, finds no top bit on the second byte, and ends with
            // length 321 and at 3.
            while (at < buffer.size() && at < 5) {
                length += (buffer[at] & 0x7F) * multiplier;
                multiplier *= 128;
                if (!(buffer[at++] & 0x80)) {
                    complete = true;
                    break;
                }
            }
            // An unfinished length or body waits for more bytes from the next recv.
            if (!complete || buffer.size() < at + length) break;
            uint8_t header = buffer[0];
            std::vector<uint8_t> body(buffer.begin() + long(at), buffer.begin() + long(at + length));
            // The packet leaves the buffer before it is handled, so handle may close the client
            // without disturbing the bytes left; the loop then goes on with any further packet
            // already received.
            buffer.erase(buffer.begin(), buffer.begin() + long(at + length));
            handle(header, body);
        }
    }
}

void ScriptedMQTTPeer::handle(uint8_t header, const std::vector<uint8_t>& body) {
    // The packet type is the top four bits of the first byte; every other type, SUBSCRIBE and
    // PUBACK among them, is dropped without an answer.
    switch (header >> 4) {
    case 1: {  // CONNECT
        Connect connect;
        size_t at = 0;
        connect.protocolName = readField(body, at).value_or("");
        // The protocol level, the connect flags and a two-byte keep-alive must follow the name; a
        // body too short for them is dropped, unrecorded and unanswered.
        if (at + 4 > body.size()) return;
        connect.protocolLevel = body[at];
        uint8_t flags = body[at + 1];
        // The keep-alive is big-endian: bytes 00 3C give 60.
        connect.keepAlive = (body[at + 2] << 8) | body[at + 3];
        at += 4;
        connect.cleanSession = flags & 0x02;
        connect.clientId = readField(body, at).value_or("");
        if (flags & 0x04) {  // will topic and message
            connect.willTopic = readField(body, at);
            connect.willMessage = readField(body, at);
        }
        // Fields are read in MQTT's order (will topic and message, then user name, then password),
        // each only when its flag is set; a field cut short stays none.
        if (flags & 0x80) connect.username = readField(body, at);
        if (flags & 0x40) connect.password = readField(body, at);
        std::lock_guard lock(mutex_);
        connects_.push_back(connect);
        // CONNACK is type 2, remaining length 2, no session present, then the return code; with no
        // code set nothing is sent, but the CONNECT is still recorded and waiters are woken.
        if (connackCode_) writeAll({0x20, 0x02, 0x00, *connackCode_});
        changed_.notify_all();
        return;
    }
    case 12: {  // PINGREQ
        std::lock_guard lock(mutex_);
        writeAll({0xD0, 0x00});
        return;
    }
    case 14: {  // DISCONNECT
        std::lock_guard lock(mutex_);
        ++disconnects_;
        // The shutdown in closeClient reaches the socket itself, so a flood's duplicate descriptor
        // also sees the link end.
        closeClient();
        changed_.notify_all();
        return;
    }
    default: return;
    }
}

}  // namespace testsupport
