#pragma once
// The transport's one network thread: every HTTPS transfer runs on it through libcurl's multi
// interface, so a slow or silent peer holds its own transfer and nothing else (no pool thread
// waits on a socket). Connections and TLS sessions are kept per origin and reused; the trusted
// authorities are read once per CA file setting. Nothing of a transfer's own (its fields, headers,
// cookies: no cookie engine runs) carries into another.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "sdk/Tool/VLFormData.h"

struct VLTransfer {
    enum class Method { Post, Multipart, Get };
    Method method = Method::Post;
    std::string url;
    // Form fields (POST), multipart fields, or the query (GET).
    std::map<std::string, std::string> fields;
    std::vector<std::shared_ptr<VLFormData>> parts;
    long timeoutSeconds = 60;
    // PEM file of the trusted authorities; empty: the system's.
    std::string caFile;
};

struct VLTransferOutcome {
    bool ok = false;  // a 2xx reply arrived whole
    std::string body;
    platform::Error error;
};

class VLTransferLoop {
public:
    using Completion = std::function<void(VLTransferOutcome&& outcome)>;

    static VLTransferLoop& shared();

    // Starts `transfer` and returns at once; `done` runs exactly once, on the network thread (or,
    // after shutdown, at once with a cancellation).
    void start(VLTransfer transfer, Completion done);
    // Ends the network thread; transfers under way end as cancelled. Part of the process's
    // shutdown (platform::Shutdown).
    void stop();

    VLTransferLoop(const VLTransferLoop&) = delete;
    VLTransferLoop& operator=(const VLTransferLoop&) = delete;

private:
    VLTransferLoop();
    struct Impl;
    Impl* impl_;  // lives for the process: the thread and the exit handlers use it
};
