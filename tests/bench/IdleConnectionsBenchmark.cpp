// A signed request's time while many idle connections are held open against the local cloud,
// beside the same request with none. The idle connections are TCP connections that say nothing,
// and, with --trickle, TLS connections that send a request's head a byte at a time; each is
// reopened as soon as the cloud closes it (as a client that wants to hold the server would). The
// request is a signed device list with a token, sent one at a time, each on a new TLS connection (a
// client that just arrived: accept, handshake, request) and on a connection kept open.
//
//   idle_connections_benchmark [--idle 1000] [--trickle 0] [--trickle-interval 3] [--workers 0]
//                              [--requests 200] [--rounds 3] [--cloud <binary>]
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "localcloud/common/Options.h"
#include "tests/bench/BenchCloud.h"
#include "tests/support/LocalCloudPeers.h"
#include "tests/support/SocketProbe.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TricklingClients.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// Holds `count` silent connections open, opening a new one for each the server closes.
class IdleConnections {
public:
    IdleConnections(int port, int count) : fds_(std::size_t(count), -1) {
        for (auto& fd : fds_) fd = testsupport::connectToLoopback(port);
        thread_ = std::thread([this, port] {
            std::vector<pollfd> polled(fds_.size());
            while (!stop_) {
                for (std::size_t i = 0; i < fds_.size(); ++i) polled[i] = {fds_[i], POLLIN | POLLRDHUP, 0};
                if (::poll(polled.data(), polled.size(), 50) <= 0) continue;
                for (std::size_t i = 0; i < fds_.size(); ++i) {
                    if (polled[i].revents == 0) continue;
                    ::close(fds_[i]);
                    fds_[i] = testsupport::connectToLoopback(port);
                    ++reopened_;
                }
            }
        });
    }
    ~IdleConnections() {
        stop_ = true;
        thread_.join();
        for (int fd : fds_) {
            if (fd >= 0) ::close(fd);
        }
    }
    std::size_t open() const {
        return std::size_t(std::count_if(fds_.begin(), fds_.end(), [](int fd) { return fd >= 0; }));
    }
    int reopened() const { return reopened_; }

private:
    std::vector<int> fds_;
    std::atomic<bool> stop_{false};
    std::atomic<int> reopened_{0};
    std::thread thread_;
};

// One TLS connection of the client, verified against the cloud's CA.
class TlsClient {
public:
    TlsClient(SSL_CTX* context, int port) {
        fd_ = testsupport::connectToLoopback(port);
        if (fd_ < 0) return;
        int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        timeval limit{30, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ssl_ = SSL_new(context);
        SSL_set_fd(ssl_, fd_);
        SSL_set1_host(ssl_, "127.0.0.1");
        if (SSL_connect(ssl_) != 1) {
            SSL_free(ssl_);
            ssl_ = nullptr;
        }
    }
    ~TlsClient() {
        if (ssl_ != nullptr) SSL_free(ssl_);
        if (fd_ >= 0) ::close(fd_);
    }
    TlsClient(const TlsClient&) = delete;
    TlsClient& operator=(const TlsClient&) = delete;

    // Sends the request and reads the whole answer; true when the cloud accepted the request.
    bool exchange(const std::string& request) {
        if (ssl_ == nullptr || SSL_write(ssl_, request.data(), int(request.size())) != int(request.size()))
            return false;
        std::string answer;
        char buffer[16384];
        for (;;) {
            auto head = answer.find("\r\n\r\n");
            if (head != std::string::npos) {
                auto field = answer.find("Content-Length: ");
                if (field != std::string::npos && field < head &&
                    answer.size() >= head + 4 + std::stoul(answer.substr(field + 16))) {
                    return answer.find("\"result_code\":\"0\"") != std::string::npos;
                }
            }
            int n = SSL_read(ssl_, buffer, sizeof buffer);
            if (n <= 0) return false;
            answer.append(buffer, std::size_t(n));
        }
    }

private:
    int fd_ = -1;
    SSL* ssl_ = nullptr;
};

struct Times {
    std::vector<double> milliseconds;
    std::size_t failures = 0;
    double percentile(double p) {
        if (milliseconds.empty()) return 0;
        std::sort(milliseconds.begin(), milliseconds.end());
        return milliseconds[std::min(milliseconds.size() - 1, std::size_t(p * double(milliseconds.size() - 1) + 0.5))];
    }
};

void measure(SSL_CTX* context, int port, const std::string& request, int count, Times& fresh, Times& kept) {
    std::unique_ptr<TlsClient> keptClient;
    for (int i = 0; i < count; ++i) {
        // Well within the cloud's requests per connection, made outside the clock.
        if (i % 50 == 0) keptClient = std::make_unique<TlsClient>(context, port);
        auto began = SteadyClock::now();
        bool ok;
        {
            TlsClient client(context, port);
            ok = client.exchange(request);
        }
        fresh.milliseconds.push_back(std::chrono::duration<double, std::milli>(SteadyClock::now() - began).count());
        if (!ok) ++fresh.failures;
        began = SteadyClock::now();
        ok = keptClient->exchange(request);
        kept.milliseconds.push_back(std::chrono::duration<double, std::milli>(SteadyClock::now() - began).count());
        if (!ok) ++kept.failures;
    }
}

}  // namespace

int main(int argc, char** argv) {
    localcloud::Options options(
        "idle_connections_benchmark",
        {
            {"idle", "", "1000", "silent connections held open"},
            {"trickle", "", "0", "TLS connections held open, each sending a head a byte at a time"},
            {"trickle-interval", "", "3", "milliseconds between a trickling connection's bytes"},
            {"workers", "", "0", "the cloud's --workers (0: its default)"},
            {"requests", "", "200", "requests of each kind per round and condition"},
            {"rounds", "", "3", "rounds of: none idle, then the idle ones open"},
            {"cloud", "", LOCALCLOUD_BINARY, "the cloud binary"},
        });
    try {
        if (!options.parse(argc, argv)) return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n%s", e.what(), options.usage().c_str());
        return 2;
    }
    // A server that closes a connection under a write must not end the benchmark.
    std::signal(SIGPIPE, SIG_IGN);
    const int idle = options.getInt("idle");
    const int trickle = options.getInt("trickle");
    const std::chrono::milliseconds trickleInterval(options.getInt("trickle-interval"));
    std::vector<std::string> cloudArgs;
    if (options.getInt("workers") > 0) cloudArgs = {"--workers", options.get("workers")};
    const int requests = options.getInt("requests");
    const int rounds = options.getInt("rounds");
    // The idle connections and the cloud's ends of them are descriptors of this machine's.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }

    auto cloud = benchsupport::BenchCloud::start(options.get("cloud"), "localcloud-idle", "13800000060", cloudArgs);
    if (!cloud) return 1;
    const int port = cloud->port();
    const std::string& caFile = cloud->caFile();
    const localcloudtest::Params& params = cloud->signedListParams();
    const std::string body = benchsupport::formEncoded(params);
    const std::string request =
        "POST /v2.0/device/list HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
        "Content-Length: " +
        std::to_string(body.size()) + "\r\n\r\n" + body;

    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    SSL_CTX_load_verify_locations(context, caFile.c_str(), nullptr);
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    {
        Times warmFresh, warmKept;
        measure(context, port, request, 20, warmFresh, warmKept);
        if (warmFresh.failures + warmKept.failures > 0) {
            std::fprintf(stderr, "the cloud refused the benchmark's request; see %s/cloud.log\n",
                         cloud->folder().c_str());
            return 1;
        }
    }

    Times fresh[2], kept[2];  // [0]: no idle connections, [1]: `idle` and `trickle` of them
    int reopened = 0;
    std::size_t heldOpen = 0, trickleReopened = 0;
    const std::string endlessHead =
        "POST /v2.0/device/list HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + std::string(1 << 20, 'a');
    for (int round = 0; round < rounds; ++round) {
        measure(context, port, request, requests, fresh[0], kept[0]);
        IdleConnections holding(port, idle);
        // Each one trickles from its handshake on, so that none idles while the others connect.
        localcloudtest::TricklingClients trickling(port, caFile);
        trickling.reopenClosed();
        trickling.start();
        for (int i = 0; i < trickle; ++i) trickling.add(endlessHead, trickleInterval);
        // Let the cloud accept them all before the clock starts.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        measure(context, port, request, requests, fresh[1], kept[1]);
        heldOpen = std::min(heldOpen == 0 ? holding.open() : heldOpen, holding.open());
        reopened += holding.reopened();
        trickling.stop();
        trickleReopened += trickling.reopened();
    }
    SSL_CTX_free(context);

    std::printf(
        "%d rounds of %d requests of each kind; %zu idle connections held open (%d reopened after the "
        "cloud closed them), %d trickling a byte every %d ms (%zu reopened); %u cores\n",
        rounds, requests, heldOpen, reopened, trickle, int(trickleInterval.count()), trickleReopened,
        std::thread::hardware_concurrency());
    std::printf("%-16s  %6s  %9s  %9s  %9s  %6s\n", "request", "held", "p50 ms", "p99 ms", "max ms", "failed");
    for (auto [name, times] : {std::pair{"new connection", fresh}, std::pair{"kept connection", kept}}) {
        for (int i = 0; i < 2; ++i) {
            std::printf("%-16s  %6d  %9.3f  %9.3f  %9.3f  %6zu\n", name, i == 0 ? 0 : idle + trickle,
                        times[i].percentile(0.5), times[i].percentile(0.99), times[i].percentile(1.0),
                        times[i].failures);
        }
        std::printf("%-16s  ratio p50 %.2f, p99 %.2f (with / without)\n", name,
                    times[1].percentile(0.5) / times[0].percentile(0.5),
                    times[1].percentile(0.99) / times[0].percentile(0.99));
    }
    return 0;
}
