#include "platform/net/URLConnection.h"

#include <mutex>

#include <curl/curl.h>

namespace platform::URLConnection {
namespace {

// Images and small documents: a reply larger than this is cut off as an error.
constexpr curl_off_t kMaximumReply = 32 * 1024 * 1024;

size_t append(char* data, size_t size, size_t count, void* out) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(out);
    if (bytes->size() + size * count > static_cast<size_t>(kMaximumReply)) return 0;
    bytes->insert(bytes->end(), data, data + size * count);
    return size * count;
}

struct Outcome {
    std::optional<URLResponse> response;
    std::vector<uint8_t> data;
    std::optional<Error> error;
};

Outcome perform(const URLRequest& request) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    Outcome out;
    CURL* curl = curl_easy_init();
    if (!curl) {
        out.error = Error{URLError::Domain, URLError::Unknown, {{"NSErrorFailingURLStringKey", request.url}}};
        return out;
    }
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeoutInterval * 1000));
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, kMaximumReply);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (request.caFile && !request.caFile->empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, request.caFile->c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &out.data);
    CURLcode code = curl_easy_perform(curl);
    if (code != CURLE_OK) {
        out.error =
            Error{URLError::Domain,
                  errorCodeForCurlCode(code),
                  {{"NSErrorFailingURLStringKey", request.url}, {"NSLocalizedDescription", curl_easy_strerror(code)}}};
        out.data.clear();
    } else {
        URLResponse response;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.statusCode);
        char* effective = nullptr;
        curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective);
        response.url = effective ? effective : request.url;
        char* type = nullptr;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
        if (type) response.mimeType = std::string(type);
        out.response = std::move(response);
    }
    curl_easy_cleanup(curl);
    return out;
}

}  // namespace

long long errorCodeForCurlCode(int curlCode) {
    using namespace URLError;
    switch (static_cast<CURLcode>(curlCode)) {
    case CURLE_OK: return 0;
    case CURLE_COULDNT_RESOLVE_HOST: return CannotFindHost;
    case CURLE_COULDNT_CONNECT: return CannotConnectToHost;
    case CURLE_OPERATION_TIMEDOUT: return TimedOut;
    case CURLE_URL_MALFORMAT: return BadURL;
    case CURLE_UNSUPPORTED_PROTOCOL: return UnsupportedURL;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE: return ServerCertificateUntrusted;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ISSUER_ERROR: return SecureConnectionFailed;
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE: return NetworkConnectionLost;
    case CURLE_BAD_CONTENT_ENCODING: return CannotDecodeContentData;
    default: return Unknown;
    }
}

void sendAsynchronousRequest(URLRequest request, std::shared_ptr<Queue> queue, Completion completion) {
    if (!queue) queue = Queue::main();
    Queue::global()->async([request = std::move(request), queue, completion = std::move(completion)] {
        auto outcome = std::make_shared<Outcome>(perform(request));
        queue->async([outcome, completion] {
            if (completion) completion(outcome->response, outcome->data, outcome->error);
        });
    });
}

}  // namespace platform::URLConnection
