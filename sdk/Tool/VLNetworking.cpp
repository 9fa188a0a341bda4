#include "sdk/Tool/VLNetworking.h"

#include <curl/curl.h>
#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/Queue.h"
#include "platform/Reachability.h"
#include "sdk/Config/VLAPIManager.h"
#include "sdk/Config/VLServerSettings.h"
#include "sdk/Tool/VLLog.h"

namespace VLNetworking {

namespace {

struct Request {
    std::string method;  // "POST" or "GET"
    std::string url;
    Fields parameters;
    bool multipart = false;
    std::vector<std::shared_ptr<VLFormData>> parts;
};

struct Outcome {
    bool ok = false;
    std::string body;
    platform::Error error;
};

size_t appendBody(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

std::string encodeForm(CURL* curl, const Fields& parameters) {
    std::string out;
    for (const auto& [key, value] : parameters) {
        char* k = curl_easy_escape(curl, key.data(), static_cast<int>(key.size()));
        char* v = curl_easy_escape(curl, value.data(), static_cast<int>(value.size()));
        if (!out.empty()) out += '&';
        out += k ? k : "";
        out += '=';
        out += v ? v : "";
        curl_free(k);
        curl_free(v);
    }
    return out;
}

bool offline() { return platform::Reachability::status() == platform::ReachabilityStatus::NotReachable; }

// The nearest platform network code for a transport failure.
long long platformCode(CURLcode code) {
    using namespace platform::URLError;
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST: return offline() ? NotConnectedToInternet : CannotFindHost;
    case CURLE_COULDNT_CONNECT: return offline() ? NotConnectedToInternet : CannotConnectToHost;
    case CURLE_OPERATION_TIMEDOUT: return TimedOut;
    case CURLE_URL_MALFORMAT: return BadURL;
    case CURLE_UNSUPPORTED_PROTOCOL: return UnsupportedURL;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE: return ServerCertificateUntrusted;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED: return SecureConnectionFailed;
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE: return NetworkConnectionLost;
    case CURLE_BAD_CONTENT_ENCODING: return CannotDecodeContentData;
    default: return Unknown;
    }
}

Outcome perform(const Request& request) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    Outcome outcome;
    CURL* curl = curl_easy_init();
    if (!curl) {
        outcome.error = {platform::URLError::Domain, platform::URLError::Unknown, nullptr};
        return outcome;
    }
    std::string url = request.url;
    std::string form;
    curl_mime* mime = nullptr;
    if (request.method == "GET") {
        std::string query = encodeForm(curl, request.parameters);
        if (!query.empty()) url += (url.find('?') == std::string::npos ? "?" : "&") + query;
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else if (request.multipart) {
        mime = curl_mime_init(curl);
        for (const auto& [key, value] : request.parameters) {
            curl_mimepart* part = curl_mime_addpart(mime);
            curl_mime_name(part, key.c_str());
            curl_mime_data(part, value.data(), value.size());
        }
        for (const auto& file : request.parts) {
            if (!file) continue;
            curl_mimepart* part = curl_mime_addpart(mime);
            curl_mime_name(part, file->name.c_str());
            curl_mime_data(part, file->fileData.data(), file->fileData.size());
            curl_mime_filename(part, file->fileName.c_str());
            if (!file->mimeType.empty()) curl_mime_type(part, file->mimeType.c_str());
        }
        curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);
    } else {
        form = encodeForm(curl, request.parameters);
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, form.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(form.size()));
    }
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, VLServerSettings::requestTimeout());
    // Peers are always verified; only the trusted authorities are configurable.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    std::string caFile = VLServerSettings::caFile();
    if (!caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &outcome.body);

    CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (code != CURLE_OK) {
        outcome.error = {
            platform::URLError::Domain,
            platformCode(code),
            {{"NSErrorFailingURLStringKey", request.url}, {"NSLocalizedDescription", curl_easy_strerror(code)}}};
    } else if (status < 200 || status > 299) {
        outcome.error = {platform::URLError::Domain,
                         platform::URLError::BadServerResponse,
                         {{"NSErrorFailingURLStringKey", request.url}, {"statusCode", status}}};
    } else {
        outcome.ok = true;
    }
    if (mime) curl_mime_free(mime);
    curl_easy_cleanup(curl);
    if (!outcome.ok) outcome.body.clear();
    return outcome;
}

void send(Request request, VLDataBlock success, VLNetworkFailureBlock failure) {
    platform::Queue::global()->async(
        [request = std::move(request), success = std::move(success), failure = std::move(failure)]() mutable {
            auto outcome = std::make_shared<Outcome>(perform(request));
            platform::Queue::main()->async(
                [request = std::move(request), success = std::move(success), failure = std::move(failure), outcome] {
                    if (outcome->ok) {
                        printResponse(outcome->body, request.url, request.parameters);
                        if (success) success(outcome->body);
                    } else {
                        printError(outcome->error, request.url, request.parameters);
                        if (failure) failure(outcome->error);
                    }
                });
        });
}

}  // namespace

void postURL(const std::string& url, const Fields& parameters, VLDataBlock success, VLNetworkFailureBlock failure) {
    send({"POST", url, parameters, false, {}}, std::move(success), std::move(failure));
}

void postURL(const std::string& url, const Fields& parameters,
             const std::vector<std::shared_ptr<VLFormData>>& formDataArray, VLDataBlock success,
             VLNetworkFailureBlock failure) {
    send({"POST", url, parameters, true, formDataArray}, std::move(success), std::move(failure));
}

void getURL(const std::string& url, const Fields& parameters, VLDataBlock success, VLNetworkFailureBlock failure) {
    send({"GET", url, parameters, false, {}}, std::move(success), std::move(failure));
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
                              (error.userInfo.is_null() ? "" : " UserInfo=" + error.userInfo.dump());
    VLLog::log("\nURL:\n%s\n错误：\n%s", spliceUrlWithUrl(url, parameters).c_str(), description.c_str());
}

}  // namespace VLNetworking
