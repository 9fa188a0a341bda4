/*
 * Hands the host application the company identifier held by the shared API manager, and installs
 * crash reporting that sends its stored reports to the crash host.
 */
#include "sdk/API/VelmoraSDK.h"

#include "platform/CrashReporter.h"
#include "platform/Log.h"
#include "platform/TextEncoding.h"
#include "sdk/Config/VLAPIManager.h"
#include "sdk/Config/VLServerSettings.h"
#include "sdk/Tool/VLNetworking.h"

namespace VelmoraSDK {

std::string getCompanyID() { return VLAPIManager::shareAPIManager()->companyID(); }

void initBugHD(const std::optional<std::string>& key) {
    if (!key || key->empty()) {
        platform::Log::write("initBugHd error !");
        return;
    }
    std::string url = "https://" + VLServerSettings::crashHost() + "/kscrash?key=" + *key;
    platform::Log::write(url);
    platform::CrashReporter::install(url);
    // Each stored report goes out alone, wrapped in a one-element JSON array under the form field
    // "reports"; any reply answers true to the reporter and a network error answers false.
    platform::CrashReporter::sendAllReports(
        [](const std::string& reportURL, const nlohmann::json& report, std::function<void(bool)> done) {
            VLNetworking::postURL(
                reportURL, VLNetworking::Fields{{"reports", platform::jsonText(nlohmann::json::array({report}))}},
                [done](const std::string&) { done(true); }, [done](const platform::Error&) { done(false); });
        },
        nullptr);
}

}  // namespace VelmoraSDK
