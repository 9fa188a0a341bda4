#pragma once
// The yardstick of a signed request: one libcurl easy handle kept for the whole run, posting form
// bodies to the local cloud over the connection it keeps (TLS verified against the cloud's CA), on
// the calling thread. Also the same handle driven as the SDK drives its transfers: handed to a
// network thread of its own and the reply handed back to the main queue, with nothing else done.
#include <map>
#include <memory>
#include <string>

namespace benchsupport {

// Form-encodes a parameter set as the SDK's transport does.
std::string formBody(const std::map<std::string, std::string>& fields);

class KeptCurlHandle {
public:
    explicit KeptCurlHandle(const std::string& caFile);
    ~KeptCurlHandle();
    KeptCurlHandle(const KeptCurlHandle&) = delete;
    KeptCurlHandle& operator=(const KeptCurlHandle&) = delete;

    // Posts `body` and waits for the reply; false on a failed exchange or a status other than 200.
    bool post(const std::string& url, const std::string& body);
    const std::string& reply() const { return reply_; }

private:
    void* curl_;
    std::string reply_;
};

// A kept handle on a network thread of its own: post() hands the transfer over with one wake-up,
// the outcome comes back to the main queue with another, and the main run loop waits meanwhile.
class HandedOverCurlHandle {
public:
    explicit HandedOverCurlHandle(const std::string& caFile);
    ~HandedOverCurlHandle();
    HandedOverCurlHandle(const HandedOverCurlHandle&) = delete;
    HandedOverCurlHandle& operator=(const HandedOverCurlHandle&) = delete;

    // Main thread: posts `body`, runs the main queue until the reply is back; false on a failure.
    bool post(const std::string& url, const std::string& body);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace benchsupport
