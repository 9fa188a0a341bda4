#pragma once
// The process's one network thread: every HTTP(S) transfer runs on it through libcurl's multi
// interface, so a slow or silent peer holds its own transfer and nothing else (no pool thread
// waits on a socket). Connections and TLS sessions are kept per origin and reused; the trusted
// authorities are read once per CA file. Nothing of a transfer's own (its fields, headers,
// cookies: no cookie engine runs) carries into another. HTTPS peers are always verified.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Error.h"

namespace platform {

// One file part of a multipart body.
struct TransferPart {
    std::string data;
    std::string name;
    std::string fileName;
    std::string mimeType;
};

struct Transfer {
    enum class Method { Post, Multipart, Get };
    Method method = Method::Get;
    std::string url;
    // Form fields (POST), multipart fields, or the query (GET).
    std::map<std::string, std::string> fields;
    std::vector<TransferPart> parts;
    long timeoutMilliseconds = 60000;
    // PEM file of the trusted authorities; empty: the system's.
    std::string caFile;
    // Redirections are followed (to http and https only, at most five) when asked for.
    bool followRedirects = false;
    // A longer reply fails (DataLengthExceedsMaximum); 0: no limit.
    size_t maximumReply = 0;
};

struct TransferOutcome {
    // A failed exchange (URLError codes); a reply of any status is no error.
    std::optional<Error> error;
    long statusCode = 0;
    // Where the reply came from, after redirections.
    std::string url;
    std::optional<std::string> contentType;
    std::string body;
};

class TransferLoop {
public:
    using Completion = std::function<void(TransferOutcome&& outcome)>;

    static TransferLoop& shared();

    // Starts `transfer` and returns at once; `done` runs exactly once, on the network thread (or,
    // after shutdown, at once with a cancellation).
    void start(Transfer transfer, Completion done);
    // Ends the network thread; transfers under way end as cancelled. Part of the process's
    // shutdown (platform::Shutdown).
    void stop();

    // The URLError code of a libcurl result; a name or host that cannot be reached while the
    // network is down is "not connected".
    static long long errorCodeForCurlCode(int curlCode);

    TransferLoop(const TransferLoop&) = delete;
    TransferLoop& operator=(const TransferLoop&) = delete;

private:
    TransferLoop();
    struct Impl;
    Impl* impl_;  // lives for the process: the thread and the exit handlers use it
};

}  // namespace platform
