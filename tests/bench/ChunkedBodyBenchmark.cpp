// The cloud's CPU for a request whose body comes in n chunks of one byte, each chunk in a TLS record
// of its own, beside the same request with a plain body of the same size (Content-Length) sent at
// once, and beside that plain body sent in n records as well. The request is a signed log save
// whose log fills the body to n bytes; its chunked form carries six bytes on the wire per byte of
// body. A framing that walked the whole body again after every read would cost the square of n;
// one that goes on where it stopped costs n, so the ratios stay where they are as n grows.
//
//   chunked_body_benchmark [--chunks 4000,40000] [--requests 5] [--rounds 5] [--cloud <binary>]
#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "localcloud/common/Options.h"
#include "tests/bench/BenchCloud.h"
#include "tests/support/LocalCloudPeers.h"
#include "tests/support/RawConnections.h"

namespace {

// CPU time of every thread of a process so far, in nanoseconds (the scheduler's own count, finer
// than the clock ticks of /proc/<pid>/stat). The cloud's threads live as long as it does.
double cpuNanoseconds(int pid) {
    std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    double total = 0;
    DIR* dir = ::opendir(tasks.c_str());
    if (dir == nullptr) return 0;
    while (dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream in(tasks + "/" + entry->d_name + "/schedstat");
        double onCpu = 0;
        if (in >> onCpu) total += onCpu;
    }
    ::closedir(dir);
    return total;
}

enum Kind { Plain, PlainInRecords, Chunked, kKinds };
const char* kKindNames[kKinds] = {"plain, sent at once", "plain, in n records", "chunked, n records"};

// The pieces the request goes out in, each in one write (one TLS record).
std::vector<std::string> requestPieces(Kind kind, const std::string& body) {
    std::string head =
        "POST /v2.0/appnode/save HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n";
    std::vector<std::string> pieces;
    if (kind == Plain) {
        pieces.push_back(head + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    } else if (kind == PlainInRecords) {
        pieces.push_back(head + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n");
        for (char c : body) pieces.emplace_back(1, c);
    } else {
        pieces.push_back(head + "Transfer-Encoding: chunked\r\n\r\n");
        for (char c : body) pieces.push_back(std::string("1\r\n") + c + "\r\n");
        pieces.back() += "0\r\n\r\n";
    }
    return pieces;
}

// The cloud's CPU per request for `count` requests on one connection; negative when one failed.
double cpuPerRequest(const benchsupport::BenchCloud& cloud, const std::vector<std::string>& pieces, int count) {
    localcloudtest::RawTlsConnection connection(cloud.port(), cloud.caFile());
    if (!connection.established()) return -1;
    double before = cpuNanoseconds(cloud.pid());
    for (int i = 0; i < count; ++i) {
        for (const auto& piece : pieces) {
            if (!connection.send(piece)) return -1;
        }
        std::string answer = connection.receive(120.0);
        if (answer.find("\"result_code\":\"0\"") == std::string::npos) {
            std::fprintf(stderr, "the cloud answered: %s\n", answer.c_str());
            return -1;
        }
    }
    return (cpuNanoseconds(cloud.pid()) - before) / count;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string range(std::vector<double> values, const char* format) {
    if (values.empty()) return "";
    auto [low, high] = std::minmax_element(values.begin(), values.end());
    char text[64];
    std::snprintf(text, sizeof text, format, *low, *high);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    localcloud::Options options("chunked_body_benchmark",
                                {
                                    {"chunks", "", "4000,40000", "body sizes n: n one-byte chunks, n bytes plain"},
                                    {"requests", "", "5", "requests of each kind per round and n"},
                                    {"rounds", "", "5", "rounds of every kind in turn"},
                                    {"cloud", "", LOCALCLOUD_BINARY, "the cloud binary"},
                                });
    std::vector<int> sizes;
    try {
        if (!options.parse(argc, argv)) return 0;
        std::stringstream list(options.get("chunks"));
        for (std::string item; std::getline(list, item, ',');) sizes.push_back(std::stoi(item));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n%s", e.what(), options.usage().c_str());
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    const int requests = options.getInt("requests");
    const int rounds = options.getInt("rounds");
    auto cloud = benchsupport::BenchCloud::start(options.get("cloud"), "localcloud-chunked", "13800000070");
    if (!cloud) return 1;

    std::printf("%d rounds of %d requests of each kind per n; %u cores\n", rounds, requests,
                std::thread::hardware_concurrency());
    std::printf("%8s  %-20s  %-26s  %s\n", "n", "body", "cloud CPU ms per request", "ratio to plain");
    for (int n : sizes) {
        // The signed log save, its log filling the body to n bytes.
        localcloudtest::Params params{{"app_key", localcloudtest::kAppKey}, {"log", ""}};
        params["sign"] = localcloudtest::sign(params, localcloudtest::kAppSecret);
        std::size_t overhead = benchsupport::formEncoded(params).size();
        params.erase("sign");
        params["log"] = std::string(std::size_t(std::max<int>(1, n - int(overhead))), 'x');
        params["sign"] = localcloudtest::sign(params, localcloudtest::kAppSecret);
        const std::string body = benchsupport::formEncoded(params);

        std::vector<double> cpu[kKinds], ratio[kKinds], toRecords;
        for (int round = 0; round < rounds; ++round) {
            double thisRound[kKinds];
            // Which kind goes first turns from round to round.
            for (int k = 0; k < kKinds; ++k) {
                Kind kind = Kind((k + round) % kKinds);
                thisRound[kind] = cpuPerRequest(*cloud, requestPieces(kind, body), requests);
                if (thisRound[kind] < 0) {
                    std::fprintf(stderr, "a request failed (n %d, %s); see %s/cloud.log\n", n, kKindNames[kind],
                                 cloud->folder().c_str());
                    return 1;
                }
            }
            for (int k = 0; k < kKinds; ++k) {
                cpu[k].push_back(thisRound[k] / 1e6);
                ratio[k].push_back(thisRound[k] / thisRound[Plain]);
            }
            toRecords.push_back(thisRound[Chunked] / thisRound[PlainInRecords]);
        }
        for (int k = 0; k < kKinds; ++k) {
            std::printf("%8d  %-20s  %8.3f %-17s  %7.2f %s\n", int(body.size()), kKindNames[k], median(cpu[k]),
                        range(cpu[k], "[%.3f-%.3f]").c_str(), median(ratio[k]), range(ratio[k], "[%.2f-%.2f]").c_str());
        }
        std::printf("%8d  chunked / plain in n records: %.2f %s\n", int(body.size()), median(toRecords),
                    range(toRecords, "[%.2f-%.2f]").c_str());
    }
    return 0;
}
