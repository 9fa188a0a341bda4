#include "sdk/Tool/VLLog.h"

#include <cstdarg>
#include <regex>
#include <vector>

#include "platform/Log.h"
#include "sdk/API/VLAPIManager.h"
#include "sdk/Tool/VLIOTTool.h"

namespace VLLog {

namespace {

// Key names whose values are secrets: the access and refresh tokens, the request signature, and
// every kind of password (account, Wi-Fi, module).
const char* const kSecretKey = R"(([A-Za-z0-9_]*(token|password|passwd|pwd|secret)[A-Za-z0-9_]*|sign))";

const std::regex& jsonPattern() {
    static const std::regex re(std::string(R"x(("(?:)x") + kSecretKey + R"x()"\s*:\s*)("(?:[^"\\]|\\.)*"|[^,}\]\s]+))x",
                               std::regex::icase);
    return re;
}

const std::regex& queryPattern() {
    static const std::regex re(std::string(R"x((^|[?&\s])()x") + kSecretKey + R"x()=([^&\s]*))x", std::regex::icase);
    return re;
}

void write(const std::string& text) {
    if (!VLAPIManager::shareAPIManager()->isShowLog()) return;
    platform::Log::write(redact(text));
}

}  // namespace

std::string redact(const std::string& text) {
    std::string out = std::regex_replace(text, jsonPattern(), "$1\"***\"");
    return std::regex_replace(out, queryPattern(), "$1$2=***");
}

void log(const char* format, ...) {
    if (!format || !VLAPIManager::shareAPIManager()->isShowLog()) return;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (size > 0) {
        std::vector<char> buffer(static_cast<size_t>(size) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        text.assign(buffer.data(), static_cast<size_t>(size));
    }
    va_end(args);
    write(text);
}

void isShowLog(bool show) { VLAPIManager::shareAPIManager()->setIsShowLog(show); }

void saveLog(const std::string& text) {
    write(text);
    auto manager = VLAPIManager::shareAPIManager();
    if (!manager->isNode()) return;
    VLParameters parameters{{"log", redact(text)}};
    auto token = manager->token();
    if (token && !token->empty()) parameters["token"] = "";
    VLIOTTool::postWithURL("/appnode/save", parameters, nullptr, nullptr);
}

void getLogSwitch(std::function<void(bool)> block) {
    VLIOTTool::postWithURL(
        "/appnode/switch", VLParameters{},
        [block](const std::shared_ptr<VLResult>& result) {
            bool on = result->result_code == 0;
            VLAPIManager::shareAPIManager()->setIsNode(on);
            if (block) block(on);
        },
        [block](const platform::Error&) {
            VLAPIManager::shareAPIManager()->setIsNode(false);
            if (block) block(false);
        });
}

}  // namespace VLLog
