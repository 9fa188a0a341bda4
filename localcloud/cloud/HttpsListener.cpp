#include "localcloud/cloud/HttpsListener.h"

#include <openssl/ssl.h>
#include <poll.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "localcloud/cloud/HttpsConnection.h"
#include "localcloud/cloud/RequestProcessor.h"
#include "localcloud/cloud/WorkerPool.h"

namespace localcloud {

namespace {
// The loops only watch descriptors and time-outs: a few are plenty.
std::size_t loopCount() { return std::clamp<std::size_t>(std::thread::hardware_concurrency() / 2, 1, 4); }
}  // namespace

std::size_t connectionCeiling(std::size_t maxConnections) {
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY) return maxConnections;
    auto allowed = static_cast<std::size_t>(files.rlim_cur);
    return std::min(maxConnections, allowed > 2 * kReservedDescriptors ? allowed - kReservedDescriptors : allowed / 2);
}

class HttpsListener::Impl {
public:
    Impl(const std::string& certificateFile, const std::string& keyFile, const HttpsTransport& settings)
        : transport(settings),
          workers(settings.maxWorkers),
          connections({connectionCeiling(settings.maxConnections), settings.maxConnectionsPerAddress}) {
        tls.set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                        asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 | asio::ssl::context::no_tlsv1_1 |
                        asio::ssl::context::no_compression);
        std::error_code certificate, key;
        tls.use_certificate_chain_file(certificateFile, certificate);
        tls.use_private_key_file(keyFile, asio::ssl::context::pem, key);
        usable = !certificate && !key;
        // An idle connection keeps no read or write buffers of OpenSSL's; a write that would block
        // reports what it wrote and is taken up again later.
        SSL_CTX_set_mode(tls.native_handle(), SSL_MODE_RELEASE_BUFFERS | SSL_MODE_ENABLE_PARTIAL_WRITE |
                                                  SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);

        processor.set_payload_max_length(transport.maxBody);
        // The library writes the keep-alive promise into each answer; the connection keeps it.
        processor.set_keep_alive_timeout(transport.keepAliveTimeout);
        processor.set_keep_alive_max_count(transport.keepAliveRequests);
        // A client that asks before sending a body above the limit is refused before it sends it
        // (one of acceptable length is answered "100 Continue" by its connection).
        processor.set_expect_100_continue_handler(
            [maxBody = transport.maxBody](const httplib::Request& req, httplib::Response& res) {
                if (req.get_header_value<std::uint64_t>("Content-Length") <= maxBody) return 100;
                // The library sends the response as it stands, status included, so it is set here.
                res.status = 413;
                return 413;
            });

        for (std::size_t i = 0; i < loopCount(); ++i) {
            loops.push_back(std::make_unique<asio::io_context>());
            guards.push_back(asio::make_work_guard(*loops.back()));
        }
        acceptor = std::make_unique<asio::ip::tcp::acceptor>(*loops.front());
        acceptPause = std::make_unique<asio::steady_timer>(*loops.front());
    }

    ~Impl() {
        stop();
        // Queued requests still get their answers computed; the loops, stopped, send none.
        workers.shutdown();
        acceptPause.reset();
        acceptor.reset();
        guards.clear();
        loops.clear();
    }

    void stop() {
        for (auto& loop : loops) loop->stop();
    }

    void accept() {
        // Connections are spread over the loops as they come.
        auto& loop = *loops[nextLoop++ % loops.size()];
        acceptor->async_accept(loop, [this](std::error_code error, asio::ip::tcp::socket socket) {
            if (error == asio::error::operation_aborted) return;
            if (error) return pauseAccepting(error);
            // The connection runs on the loop its socket was accepted onto; without room it is
            // closed at once.
            auto executor = socket.get_executor();
            auto connection = std::make_shared<HttpsConnection>(std::move(socket), shared);
            if (connection->admit()) asio::post(executor, [connection] { connection->start(); });
            accept();
        });
    }

    void pauseAccepting(std::error_code error) {
        bool outOfDescriptors = error == asio::error::no_descriptors || error.value() == ENFILE;
        if (outOfDescriptors && !clientWaiting()) {
            // An accept asks for a descriptor before it looks for a client: with none waiting, it
            // waits for one.
            acceptor->async_wait(asio::socket_base::wait_read, [this](std::error_code e) {
                if (!e) accept();
            });
            return;
        }
        // A client waits and there is no descriptor for it, though the ceiling should leave some:
        // the connection that has kept the server waiting longest makes room, and the accept is
        // tried again until it has gone. Anything else, or nothing to close: a moment's pause
        // instead of spinning.
        bool made = outOfDescriptors && connections.freeDescriptor();
        acceptPause->expires_after(std::chrono::milliseconds(made ? 1 : 50));
        acceptPause->async_wait([this](std::error_code e) {
            if (!e) accept();
        });
    }

    bool clientWaiting() {
        pollfd ready{acceptor->native_handle(), POLLIN, 0};
        return ::poll(&ready, 1, 0) > 0;
    }

    const HttpsTransport transport;
    asio::ssl::context tls{asio::ssl::context::tls_server};
    bool usable = false;
    RequestProcessor processor;
    WorkerPool workers;
    ConnectionTable connections;
    std::vector<std::unique_ptr<asio::io_context>> loops;
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
    std::unique_ptr<asio::ip::tcp::acceptor> acceptor;
    std::unique_ptr<asio::steady_timer> acceptPause;
    std::size_t nextLoop = 0;
    HttpsShared shared{transport, tls, processor, workers, connections};
};

HttpsListener::HttpsListener(const std::string& certificateFile, const std::string& keyFile,
                             const HttpsTransport& transport)
    : impl_(std::make_unique<Impl>(certificateFile, keyFile, transport)) {}

HttpsListener::~HttpsListener() = default;

bool HttpsListener::valid() const { return impl_->usable; }

httplib::Server& HttpsListener::routes() { return impl_->processor; }

const HttpsTransport& HttpsListener::transport() const { return impl_->transport; }

bool HttpsListener::bind(const std::string& host, int port) {
    std::error_code error;
    asio::ip::tcp::resolver resolver(*impl_->loops.front());
    auto found = resolver.resolve(host, std::to_string(port), asio::ip::tcp::resolver::passive, error);
    if (error || found.empty()) return false;
    auto endpoint = found.begin()->endpoint();
    auto& acceptor = *impl_->acceptor;
    acceptor.open(endpoint.protocol(), error);
    if (!error) acceptor.set_option(asio::socket_base::reuse_address(true), error);
    if (!error) acceptor.bind(endpoint, error);
    if (!error) acceptor.listen(impl_->transport.backlog, error);
    if (error) acceptor.close(error);
    return acceptor.is_open();
}

bool HttpsListener::serve() {
    if (!impl_->acceptor->is_open()) return false;
    impl_->accept();
    std::vector<std::thread> others;
    for (std::size_t i = 1; i < impl_->loops.size(); ++i) {
        others.emplace_back([loop = impl_->loops[i].get()] { loop->run(); });
    }
    impl_->loops.front()->run();
    // Only stop() ends a loop; the others end with it.
    impl_->stop();
    for (auto& thread : others) thread.join();
    return true;
}

void HttpsListener::stop() { impl_->stop(); }

}  // namespace localcloud
