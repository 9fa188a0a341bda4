// The transport against the local cloud, side by side with curl: 200 sequential signed requests
// for the device list through the SDK (sign, send, read the envelope, map the records, each reply
// on the main queue before the next request goes), and the same 200 requests, signed beforehand,
// sent by one curl process over the connections it keeps. Reports the median of several rounds of
// each and their ratio.
//   transport_benchmark [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <curl/curl.h>

#include "platform/Paths.h"
#include "platform/ProgramIdentity.h"
#include "platform/Reachability.h"
#include "platform/RunLoop.h"
#include "sdk/API/VLAPI.h"
#include "sdk/API/VLIOTTool.h"
#include "tests/localcloud/support/LocalCloudPeers.h"
#include "tests/localcloud/support/SdkSignIn.h"

namespace {

constexpr int kRequests = 200;
constexpr const char* kMobile = "13800000000";
constexpr const char* kPassword = "bench-pass-1";

using Seconds = std::chrono::duration<double>;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// 200 device-list requests through the SDK, one after the other.
double sdkRound() {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRequests; ++i) {
        bool done = false;
        VLAPI::deviceLiseSuccess([&](const std::vector<std::shared_ptr<VLDevice>>&) { done = true; },
                                 [&](const platform::Error& e) {
                                     std::fprintf(stderr, "request failed: %lld %s\n", e.code, e.domain.c_str());
                                     std::exit(1);
                                 });
        if (!platform::RunLoop::runUntil([&] { return done; }, 30.0)) {
            std::fprintf(stderr, "request %d got no answer\n", i);
            std::exit(1);
        }
    }
    return Seconds(std::chrono::steady_clock::now() - start).count();
}

// The same requests, signed now, for one curl process: each form escaped as the transport does.
std::string curlConfig(const std::string& url, const std::string& caFile) {
    CURL* curl = curl_easy_init();
    std::string config;
    for (int i = 0; i < kRequests; ++i) {
        auto signedSet = VLIOTTool::processParamers(VLParameters{{"token", ""}}, true);
        std::string form;
        for (const auto& [key, value] : *signedSet) {
            char* k = curl_easy_escape(curl, key.data(), int(key.size()));
            char* v = curl_easy_escape(curl, value.data(), int(value.size()));
            form += (form.empty() ? "" : "&") + std::string(k) + "=" + v;
            curl_free(k);
            curl_free(v);
        }
        if (i > 0) config += "next\n";
        config += "url = \"" + url + "\"\ncacert = \"" + caFile + "\"\noutput = \"/dev/null\"\nsilent\nfail\n";
        config += "data = \"" + form + "\"\n";
    }
    curl_easy_cleanup(curl);
    return config;
}

double curlRound(const std::string& configPath) {
    auto start = std::chrono::steady_clock::now();
    int status = std::system(("curl --config " + configPath).c_str());
    if (status != 0) {
        std::fprintf(stderr, "curl failed: %d\n", status);
        std::exit(1);
    }
    return Seconds(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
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

    std::string configPath = data.path() + "/curl.config";
    std::ofstream(configPath) << curlConfig("https://" + host + "/v2.0/device/list", peers.caFile());

    sdkRound();  // warm: the first connection, the trusted authorities, the allocator
    curlRound(configPath);
    std::vector<double> sdk, curl;
    for (int r = 0; r < rounds; ++r) {
        sdk.push_back(sdkRound());
        curl.push_back(curlRound(configPath));
    }
    double s = median(sdk), c = median(curl);
    std::printf("%d sequential signed device-list requests to the local cloud, median of %d rounds\n", kRequests,
                rounds);
    std::printf("  SDK transport: %8.1f ms  (%.2f ms per request)\n", s * 1000, s * 1000 / kRequests);
    std::printf("  curl         : %8.1f ms  (%.2f ms per request)\n", c * 1000, c * 1000 / kRequests);
    std::printf("  ratio SDK/curl: %.2f\n", s / c);
    return 0;
}
