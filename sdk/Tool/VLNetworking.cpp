#include "sdk/Tool/VLNetworking.h"

#include "platform/Queue.h"
#include "platform/TextEncoding.h"
#include "sdk/Config/VLAPIManager.h"
#include "sdk/Config/VLServerSettings.h"
#include "sdk/Tool/VLLog.h"
#include "sdk/Tool/VLTransferLoop.h"

namespace VLNetworking {

namespace {

// The transfer runs on the network thread; its outcome comes back on the main queue, where the
// reply is printed and handed on without a copy. The settings are those of the moment of the call.
void send(VLTransfer::Method method, const std::string& url, const Fields& fields,
          std::vector<std::shared_ptr<VLFormData>> parts, VLDataBlock success, VLNetworkFailureBlock failure) {
    VLTransfer transfer;
    transfer.method = method;
    transfer.url = url;
    transfer.fields = fields;
    transfer.parts = std::move(parts);
    transfer.timeoutSeconds = VLServerSettings::requestTimeout();
    transfer.caFile = VLServerSettings::caFile();
    VLTransferLoop::shared().start(
        std::move(transfer), [url, parameters = fields, success = std::move(success),
                              failure = std::move(failure)](VLTransferOutcome&& outcome) mutable {
            platform::Queue::main()->async([url = std::move(url), parameters = std::move(parameters),
                                            success = std::move(success), failure = std::move(failure),
                                            outcome = std::move(outcome)] {
                if (outcome.ok) {
                    printResponse(outcome.body, url, parameters);
                    if (success) success(outcome.body);
                } else {
                    printError(outcome.error, url, parameters);
                    if (failure) failure(outcome.error);
                }
            });
        });
}

}  // namespace

void postURL(const std::string& url, const Fields& parameters, VLDataBlock success, VLNetworkFailureBlock failure) {
    send(VLTransfer::Method::Post, url, parameters, {}, std::move(success), std::move(failure));
}

void postURL(const std::string& url, const Fields& parameters,
             const std::vector<std::shared_ptr<VLFormData>>& formDataArray, VLDataBlock success,
             VLNetworkFailureBlock failure) {
    send(VLTransfer::Method::Multipart, url, parameters, formDataArray, std::move(success), std::move(failure));
}

void getURL(const std::string& url, const Fields& parameters, VLDataBlock success, VLNetworkFailureBlock failure) {
    send(VLTransfer::Method::Get, url, parameters, {}, std::move(success), std::move(failure));
}

std::string spliceUrlWithUrl(const std::string& url, const Fields& parameters) {
    std::string out = url + "?";
    bool first = true;
    for (const auto& [key, value] : parameters) {
        if (!first) out += "&";
        out += key + "=" + value;
        first = false;
    }
    return out;
}

void printResponse(const std::string& bytes, const std::string& url, const Fields& parameters) {
    if (!VLAPIManager::shareAPIManager()->isShowLog()) return;
    VLLog::log("\nURL:\n%s\n收到：\n%s", spliceUrlWithUrl(url, parameters).c_str(), bytes.c_str());
}

void printError(const platform::Error& error, const std::string& url, const Fields& parameters) {
    if (!VLAPIManager::shareAPIManager()->isShowLog()) return;
    std::string description = "Error Domain=" + error.domain + " Code=" + std::to_string(error.code) +
                              (error.userInfo.is_null() ? "" : " UserInfo=" + platform::jsonText(error.userInfo));
    VLLog::log("\nURL:\n%s\n错误：\n%s", spliceUrlWithUrl(url, parameters).c_str(), description.c_str());
}

}  // namespace VLNetworking
