/*
 * Builds each HTTP request as a platform::Transfer, hands it to the shared transfer loop, and
 * brings the outcome back to the main queue. There a failure is printed and passed to the failure
 * block; a success is printed, shown to the installed reply observer, then passed to the success
 * block. The two postURL forms and getURL only choose the method and the file parts. The observer
 * lives in a process-wide holder guarded by its mutex; originOf, spliceUrlWithUrl and the printers
 * serve callers and the debug log.
 */
#include "sdk/Tool/VLNetworking.h"

#include <cctype>
#include <mutex>

#include "platform/Queue.h"
#include "platform/TextEncoding.h"
#include "platform/net/TransferLoop.h"
#include "sdk/Config/VLAPIManager.h"
#include "sdk/Config/VLServerSettings.h"
#include "sdk/Tool/VLLog.h"

namespace VLNetworking {

namespace {

struct Observer {
    // Installed by the SDK's start-up, read on the main queue.
    std::mutex mutex;
    ReplyObserver observer;
};

Observer& observer() {
    static auto* o = new Observer();  // never destroyed: replies may arrive during exit
    return *o;
}

void observe(const std::string& url, const std::string& bytes) {
    // Copied under the lock and called after it is released, so an observer that calls
    // setReplyObserver does not block on the mutex it would otherwise still hold.
    ReplyObserver installed;
    {
        std::lock_guard lock(observer().mutex);
        installed = observer().observer;
    }
    if (installed) installed(url, bytes);
}

// Only a 2xx reply is a reply the pipeline reads; any other status is the server's failure.
std::optional<platform::Error> failureOf(const platform::TransferOutcome& outcome, const std::string& url) {
    // A transport error wins over any status; a reply with status 404 becomes BadServerResponse
    // with the URL and 404 in its user info.
    if (outcome.error) return outcome.error;
    if (outcome.statusCode >= 200 && outcome.statusCode <= 299) return std::nullopt;
    return platform::Error{platform::URLError::Domain,
                           platform::URLError::BadServerResponse,
                           {{"NSErrorFailingURLStringKey", url}, {"statusCode", outcome.statusCode}}};
}

// The transfer runs on the network thread; its outcome comes back on the main queue, where the
// reply is printed and handed on without a copy. The settings are those of the moment of the call.
void send(platform::Transfer::Method method, const std::string& url, const Fields& fields,
          const std::vector<std::shared_ptr<VLFormData>>& parts, VLDataBlock success, VLNetworkFailureBlock failure) {
    platform::Transfer transfer;
    transfer.method = method;
    transfer.url = url;
    transfer.fields = fields;
    // Empty part pointers are skipped.
    for (const auto& part : parts) {
        if (part) transfer.parts.push_back({part->fileData, part->name, part->fileName, part->mimeType});
    }
    // The per-URL timeout is in seconds; 15 becomes 15000 milliseconds.
    transfer.timeoutMilliseconds = VLServerSettings::requestTimeoutFor(url) * 1000;
    transfer.caFile = VLServerSettings::caFile();
    // The fields are captured again as parameters because the transfer has been moved away; they
    // are kept only for the log lines.
    platform::TransferLoop::shared().start(
        std::move(transfer), [url, parameters = fields, success = std::move(success),
                              failure = std::move(failure)](platform::TransferOutcome&& outcome) mutable {
            platform::Queue::main()->async([url = std::move(url), parameters = std::move(parameters),
                                            success = std::move(success), failure = std::move(failure),
                                            outcome = std::move(outcome)] {
                // The observer runs before the success block, so its check happens before the
                // caller reads the reply.
                if (auto error = failureOf(outcome, url)) {
                    printError(*error, url, parameters);
                    if (failure) failure(*error);
                } else {
                    printResponse(outcome.body, url, parameters);
                    observe(url, outcome.body);
                    if (success) success(outcome.body);
                }
            });
        });
}

}  // namespace

void postURL(const std::string& url, const Fields& parameters, VLDataBlock success, VLNetworkFailureBlock failure) {
    send(platform::Transfer::Method::Post, url, parameters, {}, std::move(success), std::move(failure));
}

void postURL(const std::string& url, const Fields& parameters,
             const std::vector<std::shared_ptr<VLFormData>>& formDataArray, VLDataBlock success,
             VLNetworkFailureBlock failure) {
    // Multipart carries the form fields together with the file parts.
    send(platform::Transfer::Method::Multipart, url, parameters, formDataArray, std::move(success), std::move(failure));
}

void getURL(const std::string& url, const Fields& parameters, VLDataBlock success, VLNetworkFailureBlock failure) {
    send(platform::Transfer::Method::Get, url, parameters, {}, std::move(success), std::move(failure));
}

void setReplyObserver(ReplyObserver installed) {
    std::lock_guard lock(observer().mutex);
    observer().observer = std::move(installed);
}

std::string originOf(const std::string& url) {
    auto scheme = url.find("://");
    if (scheme == std::string::npos) return "";
    // With no path, query or fragment, end is npos and the whole URL is kept.
    auto end = url.find_first_of("/?#", scheme + 3);
    std::string origin = url.substr(0, end);
    for (auto& c : origin) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return origin;
}

std::string spliceUrlWithUrl(const std::string& url, const Fields& parameters) {
    // The '?' is always added, so no parameters give "url?"; the map keeps keys sorted, so {b:2,
    // a:1} gives "url?a=1&b=2".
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
    // Checked before splicing, so nothing is built while logging is off.
    if (!VLAPIManager::shareAPIManager()->isShowLog()) return;
    VLLog::log("\nURL:\n%s\n收到：\n%s", spliceUrlWithUrl(url, parameters).c_str(), bytes.c_str());
}

void printError(const platform::Error& error, const std::string& url, const Fields& parameters) {
    if (!VLAPIManager::shareAPIManager()->isShowLog()) return;
    // The user info appears only when it is not null.
    std::string description = "Error Domain=" + error.domain + " Code=" + std::to_string(error.code) +
                              (error.userInfo.is_null() ? "" : " UserInfo=" + platform::jsonText(error.userInfo));
    VLLog::log("\nURL:\n%s\n错误：\n%s", spliceUrlWithUrl(url, parameters).c_str(), description.c_str());
}

}  // namespace VLNetworking
