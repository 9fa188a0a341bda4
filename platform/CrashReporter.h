#pragma once
// Crash capture: fatal signals write a report under the data root; at a later start the stored
// reports are sent to the collector and removed once it accepted them.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

class CrashReporter {
public:
    // Delivers one report to `url`; calls `done` with whether the collector accepted it.
    using Sender =
        std::function<void(const std::string& url, const nlohmann::json& report, std::function<void(bool)> done)>;

    // Records fatal signals of this process from now on; `reportURL` is where stored reports go.
    static void install(const std::string& reportURL);
    static bool isInstalled();
    static std::string reportURL();
    static std::string reportsDirectory();  // <data root>/Library/Caches/CrashReports
    // Paths of the stored reports, oldest first.
    static std::vector<std::string> storedReports();
    // A stored report as JSON {"signal", "time", "pid", "backtrace": [...]}; none when unreadable.
    static std::optional<nlohmann::json> readReport(const std::string& path);
    // Sends the stored reports one at a time, oldest first: the next when the last was answered.
    // Each accepted one is removed. `completion` runs after the last.
    static void sendAllReports(const Sender& sender, std::function<void()> completion);
};

}  // namespace platform
