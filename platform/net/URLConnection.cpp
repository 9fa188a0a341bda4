/*
 * Fetches an address with GET on the shared network thread and delivers the reply on a chosen
 * queue. Redirects are followed and replies are capped at the size limit, and each completion is
 * moved onto the caller's queue.
 */
#include "platform/net/URLConnection.h"

#include "platform/net/TransferLoop.h"

namespace platform::URLConnection {
namespace {

// Images and small documents: a reply larger than this is cut off as an error.
constexpr size_t kMaximumReply = 32 * 1024 * 1024;

}  // namespace

long long errorCodeForCurlCode(int curlCode) { return TransferLoop::errorCodeForCurlCode(curlCode); }

void sendAsynchronousRequest(URLRequest request, std::shared_ptr<Queue> queue, Completion completion) {
    // Without a queue the completion runs on the main queue.
    if (!queue) queue = Queue::main();
    Transfer transfer;
    transfer.method = Transfer::Method::Get;
    transfer.url = request.url;
    // Seconds become milliseconds, truncated: 2.5 gives 2500 and 0.0001 gives 0.
    transfer.timeoutMilliseconds = static_cast<long>(request.timeoutInterval * 1000);
    transfer.caFile = request.caFile.value_or("");
    transfer.followRedirects = true;
    transfer.maximumReply = kMaximumReply;
    // The network thread only posts to the queue, so the completion never runs on the network
    // thread.
    TransferLoop::shared().start(
        std::move(transfer), [queue, completion = std::move(completion)](TransferOutcome&& outcome) mutable {
            queue->async([outcome = std::move(outcome), completion = std::move(completion)] {
                if (!completion) return;
                if (outcome.error) {
                    // On failure the completion gets no response and empty data.
                    completion(std::nullopt, {}, outcome.error);
                    return;
                }
                URLResponse response{outcome.statusCode, outcome.url, outcome.contentType};
                completion(response, std::vector<uint8_t>(outcome.body.begin(), outcome.body.end()), std::nullopt);
            });
        });
}

}  // namespace platform::URLConnection
