/*
 * A TCP client socket with delegate callbacks, built on asio over the socket thread's shared
 * io_context. Public calls take Impl's mutex, queue reads and writes, and post work to the network
 * thread; asio's completion handlers run there, take the same mutex, and pass events to deliver(),
 * which runs them on the delegate queue. Each connection gets a new epoch, and every handler,
 * timer and delivered event checks the epoch it captured, so leftovers of an ended connection are
 * dropped. Reads and writes each complete in the order asked, with at most one of each in flight.
 */
#include "sdk/Tool/VLAsyncSocket.h"

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include <asio.hpp>

#include "sdk/Tool/VLSocketThread.h"

namespace {

asio::io_context& ioContext() { return VLSocketThread::context(); }

// The socket's own errors, with their text under the key NSLocalizedDescription.
platform::Error socketError(long long code, const std::string& text) {
    return {VLAsyncSocketError::Domain, code, {{"NSLocalizedDescription", text}}};
}

platform::Error systemError(const std::error_code& ec) {
    // End of stream becomes the socket's Closed error; any other error is reported under
    // NSPOSIXErrorDomain with asio's value and message.
    if (ec == asio::error::eof) return socketError(VLAsyncSocketError::Closed, "Socket closed by remote peer");
    return {"NSPOSIXErrorDomain", ec.value(), {{"NSLocalizedDescription", ec.message()}}};
}

}  // namespace

struct VLAsyncSocket::Impl : std::enable_shared_from_this<VLAsyncSocket::Impl> {
    // Disconnected becomes Connecting in connectToHost and Connected when the connect succeeds;
    // end() returns either one to Disconnected.
    enum class State { Disconnected, Connecting, Connected };
    // A queued read: id comes from nextId so the read's timer can look for this exact entry, and
    // tag goes back to the delegate with the data.
    struct Read {
        unsigned long id;
        double timeout;
        long tag;
    };
    // The bytes are shared so the running asio write keeps its buffer alive even after end()
    // clears the queue.
    struct Write {
        unsigned long id;
        std::shared_ptr<std::vector<uint8_t>> bytes;
        double timeout;
        long tag;
    };

    // A null queue means delegate events run on the main queue.
    Impl(std::weak_ptr<VLAsyncSocketDelegate> d, std::shared_ptr<platform::Queue> q)
        : delegate(std::move(d)),
          delegateQueue(q ? std::move(q) : platform::Queue::main()),
          socket(ioContext()),
          resolver(ioContext()) {}

    // Guards everything below but the asio objects, which only the network thread touches. The
    // epoch counts connections: work and events of an older one are dropped.
    std::mutex mutex;
    std::weak_ptr<VLAsyncSocketDelegate> delegate;
    // Weak, so the socket and its Impl do not own each other; once the socket is gone, events are
    // dropped.
    std::weak_ptr<VLAsyncSocket> owner;
    std::shared_ptr<platform::Queue> delegateQueue;
    State state = State::Disconnected;
    unsigned long epoch = 0;
    // One counter for both reads and writes, so no two pending operations share an id.
    unsigned long nextId = 0;
    std::deque<Read> reads;
    std::deque<Write> writes;
    // True while an asio read or write is in flight; pump() starts no second one.
    bool reading = false, writing = false;
    // Kept only to report in socketDidConnectToHost.
    std::string host;
    uint16_t port = 0;

    asio::ip::tcp::socket socket;
    asio::ip::tcp::resolver resolver;
    // One buffer for the single read in flight, so a read delivers at most 4096 bytes.
    std::array<uint8_t, 4096> buffer{};

    using Event = std::function<void(VLAsyncSocketDelegate&, const std::shared_ptr<VLAsyncSocket>&)>;

    // Called with the mutex held: the event reaches the delegate only if the connection it belongs
    // to is still the socket's when the delegate queue runs it.
    void deliver(unsigned long forEpoch, Event event) {
        // self keeps Impl alive until the queued event runs, even if the socket is destroyed in
        // the meantime.
        auto self = shared_from_this();
        delegateQueue->async([self, forEpoch, event = std::move(event)] {
            std::shared_ptr<VLAsyncSocketDelegate> d;
            std::shared_ptr<VLAsyncSocket> o;
            {
                std::lock_guard lock(self->mutex);
                // The epoch is compared when the event runs, not when it is queued, so a
                // disconnect in between drops the event.
                if (self->epoch != forEpoch) return;
                d = self->delegate.lock();
                o = self->owner.lock();
            }
            // The delegate is called outside the mutex, so it may call back into the socket
            // without deadlocking.
            if (d && o) event(*d, o);
        });
    }

    // Mutex held. The connection ends: queues dropped, the network side closed, the delegate told.
    void end(std::optional<platform::Error> error) {
        // Does nothing the second time, so a timer and a failed handler may both call it for the
        // same connection.
        if (state == State::Disconnected) return;
        state = State::Disconnected;
        // The new epoch makes the old connection's handlers, which come back aborted or failed,
        // return at their epoch check instead of ending the connection again.
        ++epoch;
        reads.clear();
        writes.clear();
        reading = writing = false;
        // The asio objects are closed on the network thread, the only thread that touches them.
        asio::post(ioContext(), [self = shared_from_this()] { self->closeNow(); });
        // Queued with the new epoch, so this event reaches the delegate unless another connect or
        // the destructor moves the epoch on first.
        deliver(epoch, [error](VLAsyncSocketDelegate& d, const std::shared_ptr<VLAsyncSocket>& s) {
            d.socketDidDisconnect(s, error);
        });
    }

    // Network thread.
    void closeNow() {
        std::error_code ignored;
        // Stops a lookup still running; its handler then sees a newer epoch and returns.
        resolver.cancel();
        // Errors are ignored because the socket may never have connected.
        socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        socket.close(ignored);
    }

    // Network thread.
    void startConnect(unsigned long forEpoch, std::string toHost, uint16_t toPort) {
        auto self = shared_from_this();
        // asio::async_connect tries the resolved endpoints one after another until one connects.
        resolver.async_resolve(
            toHost, std::to_string(toPort),
            [self, forEpoch](const std::error_code& ec, asio::ip::tcp::resolver::results_type results) {
                {
                    std::lock_guard lock(self->mutex);
                    if (self->epoch != forEpoch) return;
                    if (ec) {
                        // A cancelled lookup ends with no error; any other lookup failure becomes
                        // BadHost.
                        self->end(ec == asio::error::operation_aborted
                                      ? std::nullopt
                                      : std::optional(socketError(VLAsyncSocketError::BadHost, ec.message())));
                        return;
                    }
                }
                // The lock is released before connecting; connected() takes it again and checks
                // the epoch once more.
                asio::async_connect(self->socket, results,
                                    [self, forEpoch](const std::error_code& error, const asio::ip::tcp::endpoint&) {
                                        self->connected(forEpoch, error);
                                    });
            });
    }

    // Network thread.
    void connected(unsigned long forEpoch, const std::error_code& ec) {
        std::lock_guard lock(mutex);
        // A connect timeout or a disconnect in the meantime has moved the epoch, so a late result
        // is ignored.
        if (epoch != forEpoch || state != State::Connecting) return;
        if (ec) {
            end(systemError(ec));
            return;
        }
        state = State::Connected;
        deliver(epoch, [h = host, p = port](VLAsyncSocketDelegate& d, const std::shared_ptr<VLAsyncSocket>& s) {
            d.socketDidConnectToHost(s, h, p);
        });
        // Reads and writes queued while connecting start now.
        pump();
    }

    // Mutex held; network thread. Starts the next read and the next write when none runs.
    void pump() {
        // Queued work waits here until connected() calls pump() again.
        if (state != State::Connected) return;
        auto self = shared_from_this();
        unsigned long forEpoch = epoch;
        if (!reading && !reads.empty()) {
            reading = true;
            // A read takes whatever arrives, 1 to 4096 bytes, so one queued read is answered by
            // one chunk, not by a fixed length.
            socket.async_read_some(asio::buffer(buffer), [self, forEpoch](const std::error_code& ec, size_t n) {
                std::lock_guard lock(self->mutex);
                if (self->epoch != forEpoch) return;
                self->reading = false;
                // An error or end of stream ends the connection, and end() drops the reads still
                // queued.
                if (ec) return self->end(systemError(ec));
                Read read = self->reads.front();
                self->reads.pop_front();
                // Copied out before the next read reuses the shared buffer.
                std::vector<uint8_t> data(self->buffer.begin(), self->buffer.begin() + static_cast<long>(n));
                self->deliver(forEpoch, [data, tag = read.tag](VLAsyncSocketDelegate& d,
                                                               const std::shared_ptr<VLAsyncSocket>& s) {
                    d.socketDidReadData(s, data, tag);
                });
                self->pump();
            });
        }
        if (!writing && !writes.empty()) {
            writing = true;
            auto bytes = writes.front().bytes;
            // async_write sends the whole buffer or fails.
            asio::async_write(socket, asio::buffer(*bytes), [self, forEpoch, bytes](const std::error_code& ec, size_t) {
                std::lock_guard lock(self->mutex);
                if (self->epoch != forEpoch) return;
                self->writing = false;
                if (ec) return self->end(systemError(ec));
                // The front entry is the one just written, because writes start only from the
                // front and one at a time.
                Write write = self->writes.front();
                self->writes.pop_front();
                self->deliver(forEpoch,
                              [tag = write.tag](VLAsyncSocketDelegate& d, const std::shared_ptr<VLAsyncSocket>& s) {
                                  d.socketDidWriteDataWithTag(s, tag);
                              });
                self->pump();
            });
        }
    }

    // Mutex held. Ends the connection with `error` after `timeout` seconds of the process clock if
    // `pending` still holds then.
    void expireAfter(double timeout, std::function<bool(Impl&)> pending, platform::Error error) {
        // A timeout of zero or less sets no timer.
        if (timeout <= 0) return;
        // Weak, so a pending timer does not keep Impl alive.
        std::weak_ptr<Impl> weak = shared_from_this();
        unsigned long forEpoch = epoch;
        platform::Queue::global()->after(timeout, [weak, forEpoch, pending = std::move(pending), error] {
            auto self = weak.lock();
            if (!self) return;
            std::lock_guard lock(self->mutex);
            // Fires only when the same connection is still current and the operation still
            // pending: a read with a 5 s timeout that got data after 2 s has left reads, so its
            // timer does nothing.
            if (self->epoch == forEpoch && pending(*self)) self->end(error);
        });
    }

    // Lets public calls start operations by moving pump() to the network thread, the only one that
    // may start asio work.
    void post() {
        asio::post(ioContext(), [self = shared_from_this()] {
            std::lock_guard lock(self->mutex);
            self->pump();
        });
    }
};

// Impl needs a weak pointer back to the socket for its events, and that pointer exists only after
// make_shared, so sockets are built here.
std::shared_ptr<VLAsyncSocket> VLAsyncSocket::make(std::weak_ptr<VLAsyncSocketDelegate> delegate,
                                                   std::shared_ptr<platform::Queue> delegateQueue) {
    auto socket =
        std::make_shared<VLAsyncSocket>(std::make_shared<Impl>(std::move(delegate), std::move(delegateQueue)));
    socket->impl_->owner = socket;
    return socket;
}

VLAsyncSocket::VLAsyncSocket(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

VLAsyncSocket::~VLAsyncSocket() {
    // The delegate is cleared first and the epoch moved on after end(), so no event,
    // socketDidDisconnect included, reaches the delegate from a destroyed socket.
    std::lock_guard lock(impl_->mutex);
    impl_->delegate.reset();
    impl_->end(std::nullopt);
    ++impl_->epoch;
}

void VLAsyncSocket::setDelegate(std::weak_ptr<VLAsyncSocketDelegate> delegate) {
    std::lock_guard lock(impl_->mutex);
    impl_->delegate = std::move(delegate);
}

bool VLAsyncSocket::connectToHost(const std::string& host, uint16_t port, double timeout, platform::Error* error) {
    std::lock_guard lock(impl_->mutex);
    // A socket that is still connecting counts as busy too.
    if (impl_->state != Impl::State::Disconnected) {
        if (error)
            *error =
                socketError(VLAsyncSocketError::BadParam, "Attempting to connect while connected. Disconnect first.");
        return false;
    }
    impl_->state = Impl::State::Connecting;
    // The new epoch makes anything left from an earlier connection drop itself.
    unsigned long forEpoch = ++impl_->epoch;
    impl_->host = host;
    impl_->port = port;
    // Host and port travel in the task because the network thread reads Impl's fields only under
    // the lock.
    asio::post(ioContext(), [self = impl_, forEpoch, host, port] { self->startConnect(forEpoch, host, port); });
    // With a timeout of 10, a connection still Connecting after 10 s ends, and the delegate gets
    // ConnectTimeout.
    impl_->expireAfter(
        timeout, [](Impl& i) { return i.state == Impl::State::Connecting; },
        socketError(VLAsyncSocketError::ConnectTimeout, "Attempt to connect to host timed out"));
    // true only means the attempt has started; failures arrive later through socketDidDisconnect.
    return true;
}

bool VLAsyncSocket::isConnected() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->state == Impl::State::Connected;
}

bool VLAsyncSocket::isDisconnected() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->state == Impl::State::Disconnected;
}

void VLAsyncSocket::writeData(std::vector<uint8_t> data, double timeout, long tag) {
    std::lock_guard lock(impl_->mutex);
    // Writes while disconnected and empty writes are dropped with no callback; writes made while
    // connecting wait until connected.
    if (impl_->state == Impl::State::Disconnected || data.empty()) return;
    unsigned long id = ++impl_->nextId;
    impl_->writes.push_back({id, std::make_shared<std::vector<uint8_t>>(std::move(data)), timeout, tag});
    impl_->expireAfter(
        timeout,
        [id](Impl& i) {
            return std::any_of(i.writes.begin(), i.writes.end(), [id](const Impl::Write& w) { return w.id == id; });
        },
        socketError(VLAsyncSocketError::WriteTimeout, "Write operation timed out"));
    impl_->post();
}

void VLAsyncSocket::readDataWithTimeout(double timeout, long tag) {
    std::lock_guard lock(impl_->mutex);
    // A read asked while disconnected is dropped; one asked while connecting waits.
    if (impl_->state == Impl::State::Disconnected) return;
    unsigned long id = ++impl_->nextId;
    impl_->reads.push_back({id, timeout, tag});
    impl_->expireAfter(
        timeout,
        [id](Impl& i) {
            return std::any_of(i.reads.begin(), i.reads.end(), [id](const Impl::Read& r) { return r.id == id; });
        },
        socketError(VLAsyncSocketError::ReadTimeout, "Read operation timed out"));
    impl_->post();
}

void VLAsyncSocket::disconnect() {
    std::lock_guard lock(impl_->mutex);
    // Does nothing when already disconnected; otherwise the delegate hears socketDidDisconnect
    // with no error.
    impl_->end(std::nullopt);
}
