#pragma once
// Asynchronous URL loading (NSURLConnection's sendAsynchronousRequest): a GET of an http or https
// address on the process's network thread (TransferLoop), its reply handed to a queue. HTTPS peers
// are always verified,
// against the request's CA file or the system's authorities. A reply of any status is a reply: only a
// failed exchange is an error (NSURLErrorDomain codes).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/Queue.h"

namespace platform {

struct URLRequest {
    std::string url;
    double timeoutInterval = 60;
    // PEM file of the authorities an https peer must chain to; none: the system's.
    std::optional<std::string> caFile;
};

struct URLResponse {
    long statusCode = 0;
    // The address the reply came from, after redirections.
    std::string url;
    std::optional<std::string> mimeType;
};

namespace URLConnection {

using Completion = std::function<void(const std::optional<URLResponse>& response, const std::vector<uint8_t>& data,
                                      const std::optional<Error>& error)>;

// Other schemes fail with UnsupportedURL; redirections are followed, to http and https only.
void sendAsynchronousRequest(URLRequest request, std::shared_ptr<Queue> queue, Completion completion);

// The NSURLErrorDomain code of a libcurl result.
long long errorCodeForCurlCode(int curlCode);

}  // namespace URLConnection
}  // namespace platform
