/*
 * Builds a plain-text report of the phone, its locale, the SDK's app key and the bundle's identity
 * entries, and shows it in an alert when a view is double-tapped. showAppInfo() attaches a
 * recogniser whose handler calls doubleTap(). doubleTap() takes its message from appInfo(), which
 * reads bundle entries through info() and the region through localeIdentifier().
 */
#include "sdk/View/UIView+VLAppInfo.h"

#include <optional>
#include <utility>
#include <vector>

#include "platform/Bundle.h"
#include "platform/DeviceIdentity.h"
#include "platform/Locale.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "sdk/Config/VLAPIManager.h"
#include "sdk/Tool/VLTool.h"

namespace VLAppInfo {
namespace {

// Reads one entry of the main bundle's info dictionary. No bundle, a missing key or a null value
// give nullopt; a string comes back as is, and any other value comes back as its serialized text.
std::optional<std::string> info(const std::string& key) {
    auto bundle = platform::Bundle::main();
    auto value = bundle ? bundle->objectForInfoDictionaryKey(key) : std::nullopt;
    if (!value || value->is_null()) return std::nullopt;
    return value->is_string() ? value->get<std::string>() : value->dump();
}

// The current locale's identifier, as "language_REGION".
std::string localeIdentifier() {
    auto languages = platform::Locale::preferredLanguages();
    // Keeps the first preferred language up to its first hyphen, so "zh-Hans-CN" becomes "zh".
    // Without a hyphen, find() gives npos and the whole tag is kept. With no preferred language at
    // all, the result falls back to "en".
    std::string language = languages.empty() ? "en" : languages.front().substr(0, languages.front().find('-'));
    std::string region = platform::Locale::currentRegion();
    // With region "CN" the result is "zh_CN"; an empty region leaves just the language.
    return region.empty() ? language : language + "_" + region;
}

}  // namespace

void showAppInfo(const std::shared_ptr<platform::View>& view) {
    // A null view gets no recogniser.
    if (!view) return;
    // Each call adds another recogniser, so calling this twice on one view attaches two.
    auto recognizer = std::make_shared<platform::TapGestureRecognizer>();
    recognizer->setNumberOfTapsRequired(2);
    // The handler holds the view only weakly, so the recogniser stored on the view does not keep
    // the view alive; a tap after the view is gone does nothing.
    std::weak_ptr<platform::View> weak = view;
    recognizer->addTarget(weak, [weak](const std::shared_ptr<platform::GestureRecognizer>&) {
        if (auto v = weak.lock()) doubleTap(v);
    });
    view->addGestureRecognizer(recognizer);
    view->setUserInteractionEnabled(true);
}

// The view argument is not used, and the alert is given no delegate.
void doubleTap(const std::shared_ptr<platform::View>&) {
    auto alert =
        std::make_shared<platform::AlertView>(std::nullopt, appInfo(), std::weak_ptr<platform::AlertViewDelegate>(),
                                              std::string("关闭"), std::vector<std::string>{});
    alert->show();
}

std::string appInfo() {
    auto device = platform::DeviceIdentity::current();
    auto languages = platform::Locale::preferredLanguages();
    // Rows keep this order in the text. Bundle entries that are missing print as "(null)", while
    // other empty values print as nothing after the colon.
    std::vector<std::pair<std::string, std::optional<std::string>>> rows = {
        {"设备名称", device->deviceName()},
        {"手机型号", VLTool::getDeviceModel()},
        {"地方型号", device->machine()},
        {"手机系统", device->systemName() + " " + device->systemVersion()},
        {"语言", languages.empty() ? std::string() : languages.front()},
        {"国家/地区", localeIdentifier()},
        {"App Key", VLAPIManager::shareAPIManager()->appKey()},
        {"App 名称", info("CFBundleName").value_or("(null)")},
        {"App 版本", info("CFBundleShortVersionString").value_or("(null)")},
        {"App Bundle ID", info("CFBundleIdentifier").value_or("(null)")},
        {"App Build", info("CFBundleVersion").value_or("(null)")},
        {"UUID", device->identifierForVendor()},
    };
    // Rows of the build system's entries show only when the entry exists.
    if (auto commit = info("CommitId")) rows.emplace_back("CommitId", commit);
    if (auto commit = info("SdkCommitId")) rows.emplace_back("SdkCommitId", commit);
    auto builder = info("BuildUser");
    // An absent or empty build-user entry prints the fixed fallback text instead.
    rows.emplace_back("编译人员", builder && !builder->empty() ? *builder : "非服务器编译");
    std::string text;
    // Each row becomes "label : value" plus a newline; for example, a build entry of "42" gives
    // "App Build : 42".
    for (const auto& [label, value] : rows) text += label + " : " + value.value_or("") + "\n";
    return text;
}

}  // namespace VLAppInfo
