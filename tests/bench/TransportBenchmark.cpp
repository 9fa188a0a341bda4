// A signed request beside a kept libcurl handle, in one process against the same local cloud: 200
// sequential device-list requests through the SDK (sign, hand the transfer to the network thread,
// read the envelope and the records on the main queue, each reply before the next request goes),
// the same 200 requests, signed beforehand, posted by one libcurl easy handle kept for the run on
// the calling thread, and the same handle driven as the SDK drives its transfers (handed to a
// network thread and back to the main queue, nothing else). Rounds of the three alternate; each
// run reports the median round of each, with the client's CPU time per request; the runs' median
// ratio is the figure.
//   transport_benchmark [--runs 3] [--rounds 5] [--requests 200]
// With --calls N it only makes one request, writes "calls begin" to stderr, makes N more, writes
// "calls end" (for counting system calls between the two, tests/bench/transport-syscalls) and prints
// the CPU time each thread spent per request.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "localcloud/common/Options.h"
#include "platform/Paths.h"
#include "platform/ProgramIdentity.h"
#include "platform/Reachability.h"
#include "platform/RunLoop.h"
#include "sdk/API/VLAPI.h"
#include "sdk/API/VLIOTTool.h"
#include "tests/bench/KeptCurlHandle.h"
#include "tests/support/LocalCloudPeers.h"
#include "tests/support/SdkSignIn.h"

namespace {

constexpr const char* kMobile = "13800000000";
constexpr const char* kPassword = "bench-pass-1";

struct Round {
    double seconds = 0;
    double cpuSeconds = 0;  // this process's, all threads
};

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

template <class Body>
Round timed(Body&& body) {
    auto start = std::chrono::steady_clock::now();
    double cpu = processCpuSeconds();
    body();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), processCpuSeconds() - cpu};
}

Round median(std::vector<Round> rounds) {
    std::sort(rounds.begin(), rounds.end(), [](const Round& a, const Round& b) { return a.seconds < b.seconds; });
    return rounds[rounds.size() / 2];
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

// One device-list request through the SDK, waited for on the main queue.
void sdkRequest() {
    bool done = false;
    VLAPI::deviceLiseSuccess([&](const std::vector<std::shared_ptr<VLDevice>>&) { done = true; },
                             [&](const platform::Error& e) {
                                 std::fprintf(stderr, "request failed: %lld %s\n", e.code, e.domain.c_str());
                                 std::exit(1);
                             });
    if (!platform::RunLoop::runUntil([&] { return done; }, 30.0)) fail("a request got no answer");
}

void note(const char* text) { [[maybe_unused]] auto n = ::write(2, text, std::char_traits<char>::length(text)); }

// CPU seconds of each of this process's threads so far, by thread id.
std::map<std::string, double> threadCpuSeconds() {
    std::map<std::string, double> seconds;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream in(task.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::stringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        double ticks = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14 || i == 15) ticks += std::stod(field);
        }
        seconds[task.path().filename().string()] = ticks / double(::sysconf(_SC_CLK_TCK));
    }
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    localcloud::Options options("transport_benchmark",
                                {
                                    {"runs", "", "3", "runs; the figure is their median ratio"},
                                    {"rounds", "", "5", "rounds of each kind per run"},
                                    {"requests", "", "200", "sequential requests per round"},
                                    {"calls", "", "", "only: one request, then this many between two notes"},
                                });
    try {
        if (!options.parse(argc, argv)) return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n%s", e.what(), options.usage().c_str());
        return 2;
    }
    platform::ProgramIdentity::set(testsupport::testIdentity());
    testsupport::TempDir data("transport-bench");
    platform::Paths::setDataRoot(data.path());
    platform::Reachability::setProvider(std::make_shared<platform::FakeReachability>());

    localcloudtest::Peers peers;
    peers.startCloud();
    peers.client().makeAccountWithDevice(kMobile, kPassword, "105B0000000000A1", "bench-device-key");
    std::string host = "127.0.0.1:" + std::to_string(peers.cloudPort());
    ::setenv("VELMORA_API_HOST_TEST", host.c_str(), 1);
    ::setenv("VELMORA_CA_FILE", peers.caFile().c_str(), 1);
    if (!localcloudtest::signInSdk(kMobile, kPassword, 30.0)) {
        std::fprintf(stderr, "sign-in failed\n%s", peers.logs().c_str());
        return 1;
    }

    if (!options.get("calls").empty()) {
        sdkRequest();
        const int calls = std::stoi(options.get("calls"));
        auto before = threadCpuSeconds();
        note("transport_benchmark: calls begin\n");
        for (int i = 0; i < calls; ++i) sdkRequest();
        note("transport_benchmark: calls end\n");
        for (const auto& [thread, seconds] : threadCpuSeconds()) {
            double used = seconds - (before.count(thread) ? before[thread] : 0);
            if (used > 0) std::printf("thread %s: %.1f us of CPU per request\n", thread.c_str(), used * 1e6 / calls);
        }
        return 0;
    }

    const int runs = std::max(1, options.getInt("runs"));
    const int rounds = std::max(1, options.getInt("rounds"));
    const int requests = std::max(1, options.getInt("requests"));
    const std::string url = "https://" + host + "/v2.0/device/list";
    // Signed now, each form escaped as the transport does.
    std::vector<std::string> bodies;
    for (int i = 0; i < requests; ++i) {
        bodies.push_back(benchsupport::formBody(*VLIOTTool::processParamers(VLParameters{{"token", ""}}, true)));
    }
    benchsupport::KeptCurlHandle kept(peers.caFile());
    benchsupport::HandedOverCurlHandle handedOver(peers.caFile());
    auto sdkRound = [&] {
        for (int i = 0; i < requests; ++i) sdkRequest();
    };
    auto keptRound = [&] {
        for (const auto& body : bodies) {
            if (!kept.post(url, body)) fail("the kept handle's request failed");
        }
    };
    auto handedOverRound = [&] {
        for (const auto& body : bodies) {
            if (!handedOver.post(url, body)) fail("the handed-over request failed");
        }
    };
    // Warm: the first connections, the trusted authorities, the allocator.
    sdkRound();
    keptRound();
    handedOverRound();

    auto perRequest = [&](double seconds) { return seconds * 1000 / requests; };
    std::printf("%d sequential signed device-list requests to the local cloud; per run the median of %d rounds\n",
                requests, rounds);
    std::printf("%4s  %24s  %24s  %24s  %8s  %8s  %8s\n", "run", "SDK ms/req (CPU ms)", "kept handle ms (CPU)",
                "handed over ms (CPU)", "SDK/kept", "CPU", "SDK/hand");
    std::vector<double> ratios, cpuRatios, designRatios;
    for (int r = 0; r < runs; ++r) {
        std::vector<Round> sdk, keptRounds, handed;
        for (int i = 0; i < rounds; ++i) {
            sdk.push_back(timed(sdkRound));
            keptRounds.push_back(timed(keptRound));
            handed.push_back(timed(handedOverRound));
        }
        Round s = median(sdk), k = median(keptRounds), h = median(handed);
        ratios.push_back(s.seconds / k.seconds);
        cpuRatios.push_back(s.cpuSeconds / k.cpuSeconds);
        designRatios.push_back(s.seconds / h.seconds);
        std::printf("%4d  %12.3f (%9.3f)  %12.3f (%9.3f)  %12.3f (%9.3f)  %8.2f  %8.2f  %8.2f\n", r + 1,
                    perRequest(s.seconds), perRequest(s.cpuSeconds), perRequest(k.seconds), perRequest(k.cpuSeconds),
                    perRequest(h.seconds), perRequest(h.cpuSeconds), ratios.back(), cpuRatios.back(),
                    designRatios.back());
        std::fflush(stdout);
    }
    std::printf("median of %d runs: SDK / kept libcurl handle %.2f (client CPU %.2f); SDK / handed-over handle %.2f\n",
                runs, median(ratios), median(cpuRatios), median(designRatios));
    return 0;
}
