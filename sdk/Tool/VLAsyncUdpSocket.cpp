/*
 * Implements the system-backed UDP socket behind VLAsyncUdpSocket, plus the factory hook and the
 * helpers that convert socket-address bytes. Every asio operation runs on the SDK's network
 * thread: bind, broadcast and receive setup go through VLSocketThread::run, while sends, receive
 * handlers and closes are posted there as handlers. The public side shares only the atomic closed_
 * flag and Net's atomic port with that thread. Results travel back through report(), which queues
 * each event on the delegate queue and drops it if the socket was closed or released by then.
 */
#include "sdk/Tool/VLAsyncUdpSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

#include "sdk/Tool/VLSocketThread.h"

namespace {

using asio::ip::udp;

// Builds an error in this socket's own domain, with the text as its localized description.
platform::Error udpError(long long code, const std::string& text) {
    return {VLAsyncUdpSocketError::Domain, code, {{"NSLocalizedDescription", text}}};
}

// Wraps a system error number, such as a refused send, in the POSIX domain so callers see the same
// domain the TCP socket uses.
platform::Error systemError(const std::error_code& ec) {
    return {"NSPOSIXErrorDomain", ec.value(), {{"NSLocalizedDescription", ec.message()}}};
}

// Copies the endpoint's raw socket address, so the bytes come out as a sockaddr_in for IPv4 peers.
std::vector<uint8_t> addressBytes(const udp::endpoint& endpoint) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(endpoint.data());
    return {bytes, bytes + endpoint.size()};
}

// The system's socket. Everything under `mutex` is shared with the network thread; the asio
// objects are touched there only.
class SystemUdpSocket : public VLAsyncUdpSocket {
public:
    // A null queue falls back to the main queue; Net is held by shared_ptr so queued handlers can
    // outlive this object.
    SystemUdpSocket(std::weak_ptr<VLAsyncUdpSocketDelegate> delegate, std::shared_ptr<platform::Queue> queue)
        : net_(std::make_shared<Net>()),
          delegate_(std::move(delegate)),
          queue_(queue ? std::move(queue) : platform::Queue::main()) {}

    // Setting closed_ first silences any event already queued; the posted handler owns Net, so the
    // system socket closes on the network thread after this object is gone.
    ~SystemUdpSocket() override {
        closed_->store(true);
        asio::post(VLSocketThread::context(), [net = net_] { net->closeNow(); });
    }

    bool bindToPort(uint16_t port, platform::Error* error) override {
        std::error_code ec;
        bool done = false;
        VLSocketThread::run([&] {
            // A second bind, or one after close(), fails with BadParam; ec stays clear, so the
            // check below leaves that error as it is.
            if (closed_->load() || net_->bound) {
                done = false;
                if (error) *error = udpError(VLAsyncUdpSocketError::BadParam, "Cannot bind a socket more than once");
                return;
            }
            // open() skips a socket that is already open, for example one opened by
            // enableBroadcast, so binding still works afterwards.
            net_->open(ec);
            if (!ec) net_->bind(port, ec);
            done = !ec;
        });
        if (ec && error) *error = systemError(ec);
        return done;
    }

    bool enableBroadcast(bool enable, platform::Error* error) override {
        std::error_code ec;
        VLSocketThread::run([&] {
            if (closed_->load()) {
                ec = asio::error::bad_descriptor;
                return;
            }
            net_->open(ec);
            // The option is set on an open socket that need not be bound yet.
            if (!ec) net_->socket.set_option(asio::socket_base::broadcast(enable), ec);
        });
        if (ec && error) *error = systemError(ec);
        return !ec;
    }

    bool beginReceiving(platform::Error* error) override {
        std::error_code ec;
        auto self = std::static_pointer_cast<SystemUdpSocket>(shared_from_this());
        VLSocketThread::run([&] {
            if (closed_->load()) {
                ec = asio::error::bad_descriptor;
                return;
            }
            // Receiving on an unbound socket binds it to port 0 first, letting the system pick the
            // port.
            if (!net_->bound) {
                net_->open(ec);
                if (!ec) net_->bind(0, ec);
            }
            // The receiving flag means a second call starts no second receive, so only one
            // async_receive_from ever uses the shared buffer and sender.
            if (!ec && !net_->receiving) {
                net_->receiving = true;
                receiveNext(self);
            }
        });
        if (ec && error) *error = systemError(ec);
        return !ec;
    }

    void sendData(std::vector<uint8_t> data, const std::string& host, uint16_t port, double, long tag) override {
        auto self = std::static_pointer_cast<SystemUdpSocket>(shared_from_this());
        // One handler per datagram, run in order on the one network thread: the order of the calls.
        // A datagram handed over before close() still goes: the close runs after it on the same
        // thread. One handed over after it goes nowhere.
        if (closed_->load()) return;
        asio::post(VLSocketThread::context(), [self, data = std::move(data), host, port, tag] {
            std::error_code ec;
            auto& net = *self->net_;
            // close() may have run after this send was posted; the socket must not be reopened
            // then.
            if (net.closedNow) return;
            net.open(ec);
            if (!ec && !net.bound) net.bind(0, ec);
            udp::endpoint to;
            if (!ec) {
                auto address = asio::ip::make_address(host, ec);
                if (ec) {
                    // A name: resolved here, on the network thread, as the system does for a send.
                    udp::resolver resolver(VLSocketThread::context());
                    // Resolution is IPv4 only, matching the v4 socket; the first result is the one
                    // used.
                    auto found = resolver.resolve(udp::v4(), host, std::to_string(port), ec);
                    if (!ec && !found.empty()) to = *found.begin();
                    if (ec || found.empty()) {
                        self->report([tag, host](VLAsyncUdpSocketDelegate& d,
                                                 const std::shared_ptr<VLAsyncUdpSocket>& s) {
                            d.udpSocketDidNotSendDataWithTag(s, tag, udpError(VLAsyncUdpSocketError::BadHost, host));
                        });
                        return;
                    }
                } else {
                    to = udp::endpoint(address, port);
                }
            }
            // The send is synchronous on the network thread, so datagrams leave in the order their
            // handlers were posted.
            if (!ec) net.socket.send_to(asio::buffer(data), to, 0, ec);
            if (ec) {
                self->report([tag, error = systemError(ec)](VLAsyncUdpSocketDelegate& d,
                                                            const std::shared_ptr<VLAsyncUdpSocket>& s) {
                    d.udpSocketDidNotSendDataWithTag(s, tag, error);
                });
                return;
            }
            self->report([tag](VLAsyncUdpSocketDelegate& d, const std::shared_ptr<VLAsyncUdpSocket>& s) {
                d.udpSocketDidSendDataWithTag(s, tag);
            });
        });
    }

    // Same steps as the destructor; sends posted earlier still run first, because handlers on the
    // network thread run in order.
    void close() override {
        closed_->store(true);
        asio::post(VLSocketThread::context(), [net = net_] { net->closeNow(); });
    }

    bool isClosed() const override { return closed_->load(); }

    // Atomic because bind() stores it on the network thread while callers read it from any thread.
    uint16_t localPort() const override { return net_->port.load(); }

private:
    struct Net {
        udp::socket socket{VLSocketThread::context()};
        // closedNow: the system socket was closed for good (a send must not open it again).
        bool bound = false, receiving = false, closedNow = false;
        // Holds the port the system actually chose: binding to 0 stores the assigned port, e.g.
        // 54321.
        std::atomic<uint16_t> port{0};
        // Large enough for the biggest UDP payload, so a datagram is never truncated.
        std::array<uint8_t, 65536> buffer{};
        udp::endpoint sender;

        void open(std::error_code& ec) {
            if (!socket.is_open()) socket.open(udp::v4(), ec);
        }
        void bind(uint16_t wanted, std::error_code& ec) {
            socket.bind(udp::endpoint(udp::v4(), wanted), ec);
            bound = !ec;
            if (bound) port = socket.local_endpoint(ec).port();
        }
        // Errors are ignored: the socket is finished either way, and closedNow keeps later sends
        // from opening it again.
        void closeNow() {
            std::error_code ignored;
            socket.close(ignored);
            closedNow = true;
        }
    };

    using Event = std::function<void(VLAsyncUdpSocketDelegate&, const std::shared_ptr<VLAsyncUdpSocket>&)>;

    // The event reaches the delegate on its queue unless the socket was closed or released by then.
    void report(Event event) {
        // The queued event holds only weak references, so a pending event neither keeps the socket
        // nor the delegate alive.
        std::weak_ptr<VLAsyncUdpSocket> weak = shared_from_this();
        queue_->async([weak, closed = closed_, delegate = delegate_, event = std::move(event)] {
            auto owner = weak.lock();
            auto d = delegate.lock();
            // closed_ is checked when the event runs on the queue, not when it was queued, so a
            // close() in between still drops it.
            if (owner && d && !closed->load()) event(*d, owner);
        });
    }

    // Network thread.
    static void receiveNext(const std::shared_ptr<SystemUdpSocket>& self) {
        auto& net = *self->net_;
        // The pending receive holds the socket weakly and Net strongly: releasing the socket ends
        // receiving, while the buffer and sender stay valid until the handler runs.
        std::weak_ptr<SystemUdpSocket> weak = self;
        auto keep = self->net_;
        net.socket.async_receive_from(
            asio::buffer(net.buffer), net.sender, [weak, keep](const std::error_code& ec, size_t size) {
                auto self = weak.lock();
                // operation_aborted is what closeNow() produces for the pending receive, so
                // receiving stops there.
                if (!self || self->closed_->load() || ec == asio::error::operation_aborted) return;
                if (!ec) {
                    std::vector<uint8_t> data(keep->buffer.begin(), keep->buffer.begin() + static_cast<long>(size));
                    self->report([data, from = addressBytes(keep->sender)](VLAsyncUdpSocketDelegate& d,
                                                                           const std::shared_ptr<VLAsyncUdpSocket>& s) {
                        d.udpSocketDidReceiveData(s, data, from);
                    });
                }
                // An error of one datagram (an ICMP report of an earlier send) does not end receiving.
                receiveNext(self);
            });
    }

    std::shared_ptr<Net> net_;
    // Shared so that events already queued on the delegate queue can still see a close after this
    // object is destroyed.
    std::shared_ptr<std::atomic<bool>> closed_ = std::make_shared<std::atomic<bool>>(false);
    std::weak_ptr<VLAsyncUdpSocketDelegate> delegate_;
    std::shared_ptr<platform::Queue> queue_;
};

// Guards the factory: tests install it while sockets may be made on other threads.
std::mutex& factoryMutex() {
    // Created on the heap and never destroyed, so a call made during exit still finds it.
    static auto* m = new std::mutex();
    return *m;
}

VLAsyncUdpSocket::Factory& factory() {
    static auto* f = new VLAsyncUdpSocket::Factory();
    return *f;
}

}  // namespace

std::shared_ptr<VLAsyncUdpSocket> VLAsyncUdpSocket::make(std::weak_ptr<VLAsyncUdpSocketDelegate> delegate,
                                                         std::shared_ptr<platform::Queue> delegateQueue) {
    // The factory is copied under the lock and called after it is released, so a factory that
    // makes sockets or calls setFactory does not deadlock.
    Factory installed;
    {
        std::lock_guard lock(factoryMutex());
        installed = factory();
    }
    if (installed) return installed(std::move(delegate), std::move(delegateQueue));
    return std::make_shared<SystemUdpSocket>(std::move(delegate), std::move(delegateQueue));
}

void VLAsyncUdpSocket::setFactory(Factory f) {
    std::lock_guard lock(factoryMutex());
    factory() = std::move(f);
}

std::string VLAsyncUdpSocket::hostFromAddress(const std::vector<uint8_t>& address) {
    char text[INET6_ADDRSTRLEN] = {};
    // IPv6 is tried first because its struct is the longer one: a 16-byte IPv4 address fails this
    // size test and falls through to the IPv4 branch.
    if (address.size() >= sizeof(sockaddr_in6) && address.size() >= sizeof(sa_family_t)) {
        sockaddr_in6 a6;
        std::memcpy(&a6, address.data(), sizeof a6);
        if (a6.sin6_family == AF_INET6 && inet_ntop(AF_INET6, &a6.sin6_addr, text, sizeof text)) return text;
    }
    if (address.size() >= sizeof(sockaddr_in)) {
        sockaddr_in a4;
        std::memcpy(&a4, address.data(), sizeof a4);
        if (a4.sin_family == AF_INET && inet_ntop(AF_INET, &a4.sin_addr, text, sizeof text)) return text;
    }
    return "";
}

uint16_t VLAsyncUdpSocket::portFromAddress(const std::vector<uint8_t>& address) {
    // IPv4 comes first here, since a 28-byte IPv6 address also passes this size test; its family
    // then sends it on to the IPv6 branch.
    if (address.size() >= sizeof(sockaddr_in)) {
        sockaddr_in a4;
        std::memcpy(&a4, address.data(), sizeof a4);
        if (a4.sin_family == AF_INET) return ntohs(a4.sin_port);
    }
    if (address.size() >= sizeof(sockaddr_in6)) {
        sockaddr_in6 a6;
        std::memcpy(&a6, address.data(), sizeof a6);
        if (a6.sin6_family == AF_INET6) return ntohs(a6.sin6_port);
    }
    return 0;
}

std::vector<uint8_t> VLAsyncUdpSocket::addressWithHost(const std::string& host, uint16_t port) {
    std::error_code ec;
    auto address = asio::ip::make_address(host, ec);
    // Host names are not resolved; any text that is not numeric gives empty bytes.
    if (ec) return {};
    return addressBytes(udp::endpoint(address, port));
}
