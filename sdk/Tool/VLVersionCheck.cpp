/*
 * Looks this program up in the app store and, when the store lists a newer version, presents an
 * update alert. checkAppVersionAndShowAlertViewResult sends the query, newerRelease reads the
 * reply and compares versions with compareVersions, and showAlertWith presents the alert and
 * records the time in the user defaults. localizedStringForKey supplies the alert's texts from the
 * SDK's own resource bundle.
 */
#include "sdk/Tool/VLVersionCheck.h"

#include <cctype>

#include "platform/Application.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/TextEncoding.h"
#include "platform/URLOpener.h"
#include "platform/UserDefaults.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Window.h"
#include "sdk/Config/VLAPIManager.h"
#include "sdk/Config/VLServerSettings.h"
#include "sdk/Tool/VLLog.h"
#include "sdk/Tool/VLNetworking.h"
#include "sdk/Tool/VLUntils.h"

namespace VLVersionCheck {

namespace {

constexpr const char* kDefaultsKey = "VersionCheckDictionary";

std::string infoText(const char* key) {
    auto bundle = platform::Bundle::main();
    auto value = bundle ? bundle->objectForInfoDictionaryKey(key) : std::nullopt;
    return value && value->is_string() ? value->get<std::string>() : "";
}

std::string textOf(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return "";
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : "";
}

// Only the store's own secure page is opened: the address comes from a network reply, and the
// system would hand anything else (a file, another scheme) to whatever program claims it.
bool isSecureAddress(const std::string& url) {
    if (url.size() <= 8) return false;
    std::string scheme = url.substr(0, 8);
    for (auto& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme == "https://";
}

// The first result when the store publishes a newer version of this program; none otherwise.
std::optional<nlohmann::json> newerRelease(const std::string& body) {
    auto reply = platform::readJSON(body);
    if (!reply.is_object()) return std::nullopt;
    auto results = reply.find("results");
    if (results == reply.end() || !results->is_array() || results->empty()) return std::nullopt;
    const auto& first = results->front();
    if (!first.is_object() || !first.contains("bundleId")) return std::nullopt;
    // The store's version must be strictly newer: an equal or older one gives none.
    if (compareVersions(infoText("CFBundleShortVersionString"), textOf(first, "version")) >= 0) return std::nullopt;
    return first;
}

}  // namespace

int compareVersions(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            // Whole runs compared as numbers of any length: leading zeros dropped, then the longer
            // run is the larger number, then digit by digit.
            size_t ai = i, bj = j;
            while (ai < a.size() && digit(a[ai])) ++ai;
            while (bj < b.size() && digit(b[bj])) ++bj;
            size_t as = i, bs = j;
            while (as + 1 < ai && a[as] == '0') ++as;
            while (bs + 1 < bj && b[bs] == '0') ++bs;
            // Once leading zeros are dropped, the longer digit run is the larger number: "10"
            // against "9" returns 1 without comparing digits. One digit is always kept, so "0" and
            // "00" compare equal.
            if (ai - as != bj - bs) return ai - as < bj - bs ? -1 : 1;
            int order = a.compare(as, ai - as, b, bs, bj - bs);
            if (order != 0) return order < 0 ? -1 : 1;
            i = ai;
            j = bj;
            continue;
        }
        // Characters outside digit runs, and a digit met against a non-digit, are compared as
        // unsigned bytes.
        if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
        ++i;
        ++j;
    }
    // When one text is used up, the longer one is greater: "1.2.0" is greater than "1.2".
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

void checkAppVersionAndShowAlertViewResult(std::function<void(bool)> result) {
    if (!VLAPIManager::shareAPIManager()->isConnectFormalServer()) return;
    // The transport keeps no response cache, so every lookup reaches the store.
    std::string url = "https://" + VLServerSettings::appStoreHost() + "/lookup";
    VLNetworking::getURL(
        url, {{"bundleId", infoText("CFBundleIdentifier")}},
        [result](const std::string& body) {
            auto release = newerRelease(body);
            // showAlertWith is called only when newerRelease found a release, and its false (no
            // screen) is passed on to `result`.
            bool shown = release && showAlertWith(*release, false);
            if (result) result(shown);
        },
        [result](const platform::Error&) {
            if (result) result(false);
        });
}

bool showAlertWith(const nlohmann::json& result, bool force) {
    auto window = platform::Application::shared()->keyWindow();
    auto root = window ? window->rootViewController() : nullptr;
    if (!root || root->presentedViewController()) {
        VLLog::log("no screen to show the update alert on");
        return false;
    }
    auto alert =
        std::make_shared<platform::AlertController>(localizedStringForKey("升级提示"), textOf(result, "releaseNotes"));
    alert->addAction({localizedStringForKey("下次再说"), platform::AlertActionStyle::Default, nullptr});
    std::string store = textOf(result, "trackViewUrl");
    alert->addAction(
        {localizedStringForKey("立即更新"), platform::AlertActionStyle::Default, [store](const platform::AlertAction&) {
             if (isSecureAddress(store)) {
                 platform::URLOpener::openURL(store);
             } else {
                 VLLog::log("the store page is no https address; not opened");
             }
         }});
    root->presentViewController(alert, false, nullptr);
    // The time is recorded only when the alert is the presented controller after the call;
    // otherwise the result is false and nothing is stored.
    if (root->presentedViewController() != alert) return false;
    platform::UserDefaults::standard().setObject(
        kDefaultsKey, {{"isForce", force},
                       {"lastCheckData", VLUntils::formatDate(platform::Clock::wallNow(), "%Y-%m-%dT%H:%M:%SZ", 0)}});
    return true;
}

std::string localizedStringForKey(const std::string& key) {
    // The address of this function finds the binary that holds the SDK's code, so the strings come
    // from the SDK's bundle and not the host program's main bundle. Any step that finds nothing
    // falls back to the key itself.
    auto sdk = platform::Bundle::bundleContainingAddress(reinterpret_cast<const void*>(&localizedStringForKey));
    auto path = sdk ? sdk->pathForResource("VEDUV", "bundle") : std::nullopt;
    auto strings = path ? platform::Bundle::bundleWithPath(*path) : nullptr;
    return strings ? strings->localizedString(key, "VEDUVString") : key;
}

}  // namespace VLVersionCheck
