/*
 * Replaces the SDK's UDP socket factory with one that hands out recording sockets, all tied to one
 * Shared block. A send appends a SentDatagram to a common log and goes no further. The test side
 * pushes datagrams into whichever socket is bound to a port and receiving. The factory holds
 * Shared weakly and the destructor clears it, so sockets are only made while the network lives.
 * Sockets are listed by weak pointer, so ones the SDK drops are skipped. Every query and every
 * socket state change runs under the one shared mutex, and a delivery is re-checked on the
 * socket's queue before the delegate sees it.
 */
#include "tests/sdk_provisioning/RecordingUdp.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/Clock.h"

namespace provisioningtest {

// State owned jointly by the network and every socket it made: made numbers sockets from 0 in
// creation order, and nextPort hands out local ports upward from 50000 to sockets that send or
// receive without binding first. No automatic port is handed out twice.
struct RecordingNetwork::Shared {
    mutable std::mutex mutex;  // the SDK's sending threads record while the test reads
    std::vector<SentDatagram> sent;
    // Held weakly so the list does not keep the SDK's sockets alive; entries of destroyed sockets
    // stay in the list and are skipped wherever it is walked.
    std::vector<std::weak_ptr<Socket>> sockets;
    int made = 0;
    uint16_t nextPort = 50000;
};

// port_, receiving_ and closed_ are read and written under the shared mutex; the only way in for
// incoming data is deliver().
class RecordingNetwork::Socket : public VLAsyncUdpSocket {
public:
    // With no queue given, delivery callbacks run on the main queue.
    Socket(std::shared_ptr<Shared> shared, int number, std::weak_ptr<VLAsyncUdpSocketDelegate> delegate,
           std::shared_ptr<platform::Queue> queue)
        : shared_(std::move(shared)),
          number_(number),
          delegate_(std::move(delegate)),
          queue_(queue ? std::move(queue) : platform::Queue::main()) {}

    // Fails with the same error in three cases: the socket is closed, it already has a port, or
    // another open socket holds the requested port. Port 0 takes the next automatic port, e.g.
    // 50000 for the first such bind and 50001 for the next. A closed socket does not hold its
    // port, so that port can be bound again.
    bool bindToPort(uint16_t port, platform::Error* error) override {
        std::lock_guard lock(shared_->mutex);
        bool taken = port != 0 && std::any_of(shared_->sockets.begin(), shared_->sockets.end(), [&](const auto& weak) {
                         auto other = weak.lock();
                         return other && other.get() != this && !other->closed_ && other->port_ == port;
                     });
        if (closed_ || port_ != 0 || taken) {
            if (error) *error = {"NSPOSIXErrorDomain", 98, nullptr};
            return false;
        }
        port_ = port ? port : shared_->nextPort++;
        return true;
    }
    // Succeeds on any open socket; a send to a broadcast address is then recorded like any other.
    bool enableBroadcast(bool, platform::Error*) override { return !closed_; }
    // Only sockets that passed through here can be chosen by deliverToPort. An unbound socket gets
    // an automatic port here.
    bool beginReceiving(platform::Error*) override {
        std::lock_guard lock(shared_->mutex);
        if (closed_) return false;
        if (port_ == 0) port_ = shared_->nextPort++;
        receiving_ = true;
        return true;
    }
    // Records instead of sending, with the socket's own local port as fromPort so answerLastSender
    // can reply to it. Timeout and tag are ignored, and a send on a closed socket leaves no
    // record.
    void sendData(std::vector<uint8_t> data, const std::string& host, uint16_t port, double, long) override {
        std::lock_guard lock(shared_->mutex);
        if (closed_) return;
        if (port_ == 0) port_ = shared_->nextPort++;
        shared_->sent.push_back({number_, host, port, std::move(data), platform::Clock::now(), port_});
    }
    void close() override {
        std::lock_guard lock(shared_->mutex);
        closed_ = true;
    }
    bool isClosed() const override {
        std::lock_guard lock(shared_->mutex);
        return closed_;
    }
    uint16_t localPort() const override {
        std::lock_guard lock(shared_->mutex);
        return port_;
    }

    // Shared mutex held.
    bool canReceive() const { return receiving_ && !closed_; }
    // Reads closed_ without locking, for socketsOpen, which already holds the mutex; isClosed
    // would lock the non-recursive mutex a second time there.
    bool closedLocked() const { return closed_; }
    uint16_t port() const { return port_; }
    int number() const { return number_; }

    // Posts the delegate call to the socket's queue instead of calling it on the test's thread.
    // Socket and delegate are held weakly in the task, and closed state is checked when it runs,
    // so a socket closed or destroyed after queuing receives nothing.
    void deliver(const std::vector<uint8_t>& data, const std::vector<uint8_t>& from) {
        std::weak_ptr<VLAsyncUdpSocket> weak = shared_from_this();
        queue_->async([weak, delegate = delegate_, data, from] {
            auto self = std::static_pointer_cast<Socket>(weak.lock());
            auto d = delegate.lock();
            if (self && d && !self->isClosed()) d->udpSocketDidReceiveData(self, data, from);
        });
    }

private:
    std::shared_ptr<Shared> shared_;
    int number_;
    std::weak_ptr<VLAsyncUdpSocketDelegate> delegate_;
    std::shared_ptr<platform::Queue> queue_;
    // 0 means unbound; the first bind, receive or send assigns one.
    uint16_t port_ = 0;
    bool receiving_ = false, closed_ = false;
};

// The factory lambda holds Shared weakly, so a call after the network is gone returns null instead
// of a socket tied to freed state.
RecordingNetwork::RecordingNetwork() : shared_(std::make_shared<Shared>()) {
    std::weak_ptr<Shared> weak = shared_;
    VLAsyncUdpSocket::setFactory([weak](std::weak_ptr<VLAsyncUdpSocketDelegate> delegate,
                                        std::shared_ptr<platform::Queue> queue) -> std::shared_ptr<VLAsyncUdpSocket> {
        auto shared = weak.lock();
        if (!shared) return nullptr;
        std::lock_guard lock(shared->mutex);
        // Numbering and registration happen under the lock, so sockets made on different threads
        // still get distinct numbers.
        auto socket = std::make_shared<Socket>(shared, shared->made++, std::move(delegate), std::move(queue));
        shared->sockets.push_back(socket);
        return socket;
    });
}

// Sockets already made keep Shared alive through their own shared_ and go on recording into it.
RecordingNetwork::~RecordingNetwork() { VLAsyncUdpSocket::setFactory(nullptr); }

// Returns a copy taken under the lock, so the caller can iterate while SDK threads keep sending.
std::vector<SentDatagram> RecordingNetwork::sent() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->sent;
}

// Filters by destination port only; the host is not compared. Moving out of the copy returned by
// sent() leaves the log untouched.
std::vector<SentDatagram> RecordingNetwork::sentTo(uint16_t port) const {
    std::vector<SentDatagram> out;
    for (auto& datagram : sent()) {
        if (datagram.port == port) out.push_back(std::move(datagram));
    }
    return out;
}

size_t RecordingNetwork::countTo(uint16_t port) const { return sentTo(port).size(); }

std::vector<size_t> RecordingNetwork::lengthsTo(uint16_t port) const {
    std::vector<size_t> out;
    for (const auto& datagram : sentTo(port)) out.push_back(datagram.data.size());
    return out;
}

int RecordingNetwork::socketsMade() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->made;
}

// Counts sockets that still exist and are not closed; a socket destroyed without close() is not
// counted.
int RecordingNetwork::socketsOpen() const {
    std::lock_guard lock(shared_->mutex);
    int open = 0;
    for (const auto& weak : shared_->sockets) {
        auto socket = weak.lock();
        if (socket && !socket->closedLocked()) ++open;
    }
    return open;
}

// The lock is held only to choose the target; deliver runs after it is released. If more than one
// receiving socket matches, the one made last wins. A socket that never called beginReceiving is
// never chosen.
bool RecordingNetwork::deliverToPort(uint16_t port, const std::vector<uint8_t>& data, const std::string& fromHost,
                                     uint16_t fromPort) {
    std::shared_ptr<Socket> target;
    {
        std::lock_guard lock(shared_->mutex);
        for (const auto& weak : shared_->sockets) {
            auto socket = weak.lock();
            if (socket && socket->canReceive() && socket->port() == port) target = socket;
        }
    }
    if (!target) return false;
    target->deliver(data, VLAsyncUdpSocket::addressWithHost(fromHost, fromPort));
    return true;
}

// Walks the log from newest to oldest for the last datagram sent to sentToPort and delivers to
// that datagram's sender port, with sentToPort as the source port. For example, a broadcast from
// local port 50002 to port 7000 is answered at 50002 as if it came from port 7000. Returns false
// if nothing went to that port or the sender is no longer receiving.
bool RecordingNetwork::answerLastSender(uint16_t sentToPort, const std::vector<uint8_t>& data,
                                        const std::string& fromHost) {
    std::optional<uint16_t> senderPort;
    {
        std::lock_guard lock(shared_->mutex);
        for (auto it = shared_->sent.rbegin(); it != shared_->sent.rend(); ++it) {
            if (it->port == sentToPort) {
                senderPort = it->fromPort;
                break;
            }
        }
    }
    return senderPort && deliverToPort(*senderPort, data, fromHost, sentToPort);
}

// Polls every 2 ms against the steady clock, not platform::Clock, so a virtual clock does not
// shorten the wait. A condition that already holds returns true at once, even with seconds 0.
bool RecordingNetwork::waitFor(const std::function<bool()>& condition, double seconds) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace provisioningtest
