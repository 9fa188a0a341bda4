// Load on the local cloud beside a trivial server of the same HTTPS library, in the same run on
// the same machine: signed requests (the device list, with a token) from 8, 32 and 128
// concurrent clients, each on a kept-alive connection, while 64 silent connections are held
// open against the server under load. Reports requests per second, the median and 99th
// percentile latency, failures, and each server's memory.
//
//   localcloud_load_benchmark [--duration 5] [--clients 8,32,128] [--idle 64] [--cloud <binary>]
//                             [--cpus 0-3]
// --cpus puts the clients and both servers on the same processors (a list as taskset takes it).
#include <httplib.h>
#include <poll.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "localcloud/common/Options.h"
#include "tests/bench/BenchCloud.h"
#include "tests/support/LocalCloudPeers.h"
#include "tests/support/SocketProbe.h"
#include "tests/support/TestSupport.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// One table row per server and client count; the rates, latencies and CPU cover only the measured
// window after warm-up, while memory is read once after the load has ended.
struct Result {
    double requestsPerSecond = 0;
    double p50Milliseconds = 0;
    double p99Milliseconds = 0;
    std::size_t failures = 0;
    double cpuMicrosecondsPerRequest = 0;  // the server's own CPU time, user and system
    // Resident and peak resident set in kilobytes as /proc reports them (VmRSS and VmHWM); main
    // divides by 1024 to print MiB.
    long rssKilobytes = 0;
    long peakKilobytes = 0;
};

// Returns the number after the first line that begins with `field` (rfind at 0 is a prefix test);
// stol skips the padding, so "VmRSS:   12345 kB" gives 12345. A missing file or field gives 0.
long statusField(int pid, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
    }
    return 0;
}

// User and system CPU time of a process so far, in microseconds.
double cpuMicroseconds(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name in parentheses may hold spaces or ')', so parsing starts two characters
    // past the last ')'; the first token read is then field 3, which is why the counter starts at
    // 3.
    std::stringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14 || i == 15) ticks += std::stod(field);  // utime, stime
    }
    // Fields 14 and 15 are in clock ticks; for example, 250 ticks at 100 ticks per second give
    // 2.5e6 microseconds.
    return ticks * 1e6 / double(::sysconf(_SC_CLK_TCK));
}

// Nearest rank on a vector the caller has sorted: index round(p·(n−1)), clamped to the last
// element. For n = 1000 and p = 0.99, 989.01 + 0.5 truncates to 990. Empty input gives 0.
double percentile(std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    return sorted[std::min(sorted.size() - 1, std::size_t(p * double(sorted.size() - 1) + 0.5))];
}

// Keeps `count` silent TCP connections open to a port, opening new ones for those the server drops.
class SilentClients {
public:
    // fds_ is sized before the thread starts and only that thread writes it; the destructor reads
    // it only after join.
    SilentClients(int port, int count) : fds_(std::size_t(count), -1) {
        thread_ = std::thread([this, port] {
            while (!stop_) {
                for (auto& fd : fds_) {
                    pollfd p{fd, POLLIN | POLLRDHUP, 0};
                    // With a zero timeout, 0 means nothing pending, so the connection is kept. Any
                    // event (data, peer hang-up, error) replaces it, and a slot at -1 gets another
                    // connect attempt on each sweep.
                    if (fd >= 0 && ::poll(&p, 1, 0) == 0) continue;
                    if (fd >= 0) ::close(fd);
                    fd = testsupport::connectToLoopback(port);
                    if (fd >= 0) ++opened_;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
    }
    ~SilentClients() {
        stop_ = true;
        thread_.join();
        for (int fd : fds_) {
            if (fd >= 0) ::close(fd);
        }
    }
    int opened() const { return opened_; }

private:
    std::vector<int> fds_;
    std::atomic<bool> stop_{false};
    std::atomic<int> opened_{0};
    std::thread thread_;
};

Result load(int port, int pid, const std::string& caFile, const httplib::Params& form, int clients, int idle,
            double seconds) {
    // The silent set lives for this call only, so each row opens its own against the server under
    // load.
    SilentClients silent(port, idle);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // let the silent ones be accepted

    std::mutex mutex;
    std::vector<double> latencies;
    std::atomic<std::size_t> failures{0};
    // Requests begun in the first second are sent but discarded. end is warmUpEnd plus `seconds`,
    // so the window matches the divisor used for requestsPerSecond.
    const auto warmUpEnd = SteadyClock::now() + std::chrono::seconds(1);
    const auto end =
        warmUpEnd + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(seconds));
    std::atomic<double> cpuAtStart{0};
    // Samples the server's CPU at warm-up's end, so cpuUsed counts only the measured window plus
    // whatever finishes after it.
    std::thread cpuMark([&] {
        std::this_thread::sleep_until(warmUpEnd);
        cpuAtStart = cpuMicroseconds(pid);
    });
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        // Each thread has its own client and so one kept-alive TLS connection. It captures the
        // locals by reference; they outlive it because every thread is joined before return.
        threads.emplace_back([&] {
            httplib::SSLClient client("127.0.0.1", port);
            client.set_ca_cert_path(caFile.c_str());
            client.enable_server_certificate_verification(true);
            client.set_keep_alive(true);
            // As curl does for the SDK: a request also leaves as two TLS records.
            client.set_tcp_nodelay(true);
            client.set_read_timeout(30, 0);
            std::vector<double> mine;
            for (;;) {
                auto began = SteadyClock::now();
                // A request that begins before `end` counts even if it completes after, so the
                // window can run slightly long.
                if (began >= end) break;
                auto response = client.Post("/v2.0/device/list", form);
                auto took = std::chrono::duration<double, std::milli>(SteadyClock::now() - began).count();
                // Requests that began during warm-up are dropped even if they complete after
                // warmUpEnd.
                if (began < warmUpEnd) continue;
                // Success needs status 200 and result_code "0" in the body. A failure still adds
                // its latency and counts toward requests per second.
                bool ok = response && response->status == 200 &&
                          response->body.find("\"result_code\":\"0\"") != std::string::npos;
                if (!ok) ++failures;
                mine.push_back(took);
            }
            // Each thread merges its latencies once, at the end, which keeps the mutex out of the
            // timed loop.
            std::lock_guard lock(mutex);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
        });
    }
    for (auto& thread : threads) thread.join();
    cpuMark.join();
    const double cpuUsed = cpuMicroseconds(pid) - cpuAtStart;
    std::sort(latencies.begin(), latencies.end());
    Result result;
    // Divides by the requested seconds, not the measured elapsed time, and includes failed
    // requests.
    result.requestsPerSecond = double(latencies.size()) / seconds;
    result.p50Milliseconds = percentile(latencies, 0.50);
    result.p99Milliseconds = percentile(latencies, 0.99);
    result.failures = failures;
    // For example, 2.0e6 microseconds of server CPU over 40000 requests gives 50.
    result.cpuMicrosecondsPerRequest = latencies.empty() ? 0 : cpuUsed / double(latencies.size());
    result.rssKilobytes = statusField(pid, "VmRSS:");
    result.peakKilobytes = statusField(pid, "VmHWM:");
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    localcloud::Options options(
        "localcloud_load_benchmark",
        {
            {"duration", "", "5", "seconds measured per server and client count (after 1 s of warm-up)"},
            {"clients", "", "8,32,128", "concurrent client counts"},
            {"idle", "", "64", "silent connections held open against the server under load"},
            {"cloud", "", LOCALCLOUD_BINARY, "the cloud binary"},
            {"cpus", "", "", "processors for the clients and the servers alike, as 0-3 or 0,2,4 (default: all)"},
        });
    try {
        // When parse returns false the program exits with 0; an exception prints the message and
        // the usage and exits with 2.
        if (!options.parse(argc, argv)) return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n%s", e.what(), options.usage().c_str());
        return 2;
    }
    std::vector<int> clientCounts;
    std::stringstream list(options.get("clients"));
    // "8,32,128" becomes {8, 32, 128}; stoi throws on an item that is not a number.
    for (std::string item; std::getline(list, item, ',');) clientCounts.push_back(std::stoi(item));
    const int idle = options.getInt("idle");
    const double seconds = std::stod(options.get("duration"));
    if (!options.get("cpus").empty()) {
        // Set before the servers start: they inherit it.
        cpu_set_t cpus;
        CPU_ZERO(&cpus);
        std::stringstream ranges(options.get("cpus"));
        // Each comma item is a single processor or an inclusive range: "0-3,6" sets 0, 1, 2, 3 and
        // 6. A reversed range such as "3-1" sets nothing.
        for (std::string range; std::getline(ranges, range, ',');) {
            auto dash = range.find('-');
            int first = std::stoi(range.substr(0, dash));
            int last = dash == std::string::npos ? first : std::stoi(range.substr(dash + 1));
            for (int cpu = first; cpu <= last; ++cpu) CPU_SET(cpu, &cpus);
        }
        // Pid 0 is the calling thread. The client threads created later also start with this mask.
        if (::sched_setaffinity(0, sizeof cpus, &cpus) != 0) {
            std::perror("--cpus");
            return 2;
        }
    }

    auto cloud = benchsupport::BenchCloud::start(options.get("cloud"), "localcloud-load", "13800000050");
    if (!cloud) return 1;
    const int cloudPort = cloud->port();
    const std::string& state = cloud->state();
    const std::string& caFile = cloud->caFile();
    const localcloudtest::Params& params = cloud->signedListParams();
    // The signed parameters are copied into httplib's form type so that each client posts them as
    // a form body.
    httplib::Params form(params.begin(), params.end());

    // The trivial server answers with the cloud's own reply to this request, on the cloud's certificate.
    {
        // Checks that the cloud accepts the signed request, and saves its reply to reply.json so
        // the trivial server sends back the same bytes.
        httplib::SSLClient client("127.0.0.1", cloudPort);
        client.set_ca_cert_path(caFile.c_str());
        client.enable_server_certificate_verification(true);
        auto reply = client.Post("/v2.0/device/list", form);
        if (!reply || reply->body.find("\"result_code\":\"0\"") == std::string::npos) {
            std::fprintf(stderr, "the cloud refused the benchmark's request\n");
            return 1;
        }
        std::ofstream(cloud->folder() + "/reply.json") << reply->body;
    }
    const int trivialPort = testsupport::freeLoopbackPort();
    // The trivial server runs on the cloud's certificate and key, so the single caFile verifies
    // both servers.
    testsupport::ChildProcess trivial(
        {TRIVIAL_HTTPS_SERVER_BINARY, "--certificate", state + "/server.pem", "--key", state + "/server.key", "--port",
         std::to_string(trivialPort), "--reply", cloud->folder() + "/reply.json"},
        cloud->folder() + "/trivial.log");
    if (!testsupport::waitForPort(trivialPort)) {
        std::fprintf(stderr, "the trivial server did not start\n");
        return 1;
    }

    // The mask is read back after any --cpus setting, so the printed count is the mask in effect.
    cpu_set_t used;
    ::sched_getaffinity(0, sizeof used, &used);
    std::printf(
        "%d silent connections held open; %.0f s per row after 1 s of warm-up; clients and servers on %d of %u cores\n",
        idle, seconds, CPU_COUNT(&used), std::thread::hardware_concurrency());
    std::printf("%7s  %-7s  %9s  %8s  %8s  %7s  %10s  %8s  %8s  %s\n", "clients", "server", "req/s", "p50 ms", "p99 ms",
                "failed", "CPU us/req", "RSS MiB", "peak MiB", "cloud/trivial req/s");
    for (int clients : clientCounts) {
        // Within each row the trivial server is loaded first and then the cloud, each with the
        // same client count, silent connections and duration.
        Result yardstick = load(trivialPort, trivial.pid(), caFile, form, clients, idle, seconds);
        Result measured = load(cloudPort, cloud->pid(), caFile, form, clients, idle, seconds);
        for (const auto& [name, r] : {std::pair{"trivial", yardstick}, std::pair{"cloud", measured}}) {
            std::printf("%7d  %-7s  %9.0f  %8.2f  %8.2f  %7zu  %10.1f  %8.1f  %8.1f", clients, name,
                        r.requestsPerSecond, r.p50Milliseconds, r.p99Milliseconds, r.failures,
                        r.cpuMicrosecondsPerRequest, double(r.rssKilobytes) / 1024.0, double(r.peakKilobytes) / 1024.0);
            // Only the cloud line gets the throughput ratio over the trivial server from the same
            // row.
            if (std::string(name) == "cloud") {
                // For example, 9000 over 12000 requests per second prints 0.75; it prints 0 if the
                // trivial server completed none.
                std::printf("  %.2f", yardstick.requestsPerSecond > 0
                                          ? measured.requestsPerSecond / yardstick.requestsPerSecond
                                          : 0.0);
            }
            std::printf("\n");
        }
        // Flushes so each row appears while the next client count is still running.
        std::fflush(stdout);
    }
    return 0;
}
