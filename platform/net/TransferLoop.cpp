#include "platform/net/TransferLoop.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/Reachability.h"
#include "platform/Shutdown.h"

namespace platform {

namespace {

// How long the idle network thread sleeps before it looks again: a new transfer or the stop wakes
// it at once, and libcurl shortens the wait to its own next deadline.
constexpr int kIdleWaitMilliseconds = INT_MAX;
// The same when its wake-up pipe could not be made (no descriptor left): nothing can wake it then.
constexpr int kUnwakeableWaitMilliseconds = 20;
// A stored TLS trust list is used this long before the CA file is read again (libcurl reads it
// again at once when the setting names another file).
constexpr long kTrustCacheSeconds = 24 * 3600;
// Easy handles kept for the next transfers once theirs is done, reset to libcurl's defaults: making
// and freeing one per transfer cost more than the rest of the hand-over.
constexpr size_t kIdleHandles = 8;

bool offline() { return Reachability::status() == ReachabilityStatus::NotReachable; }

}  // namespace

long long TransferLoop::errorCodeForCurlCode(int curlCode) {
    using namespace URLError;
    switch (static_cast<CURLcode>(curlCode)) {
    case CURLE_OK: return 0;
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
    // The reply grew past the transfer's limit (the write callback refused the rest).
    case CURLE_FILESIZE_EXCEEDED:
    case CURLE_WRITE_ERROR: return DataLengthExceedsMaximum;
    default: return Unknown;
    }
}

namespace {

TransferOutcome failed(Error error) {
    TransferOutcome outcome;
    outcome.error = std::move(error);
    return outcome;
}

Error cancelled(const std::string& url) {
    return {URLError::Domain,
            URLError::Cancelled,
            {{"NSErrorFailingURLStringKey", url}, {"NSLocalizedDescription", "cancelled"}}};
}

// One transfer while it runs: the easy handle and everything it points into.
struct Running {
    Transfer transfer;
    TransferLoop::Completion done;
    CURL* easy = nullptr;
    curl_mime* mime = nullptr;
    curl_slist* headers = nullptr;
    std::string url;
    std::string form;
    std::string body;

    ~Running() {
        if (mime) curl_mime_free(mime);
        if (headers) curl_slist_free_all(headers);
        if (easy) curl_easy_cleanup(easy);
    }
};

size_t appendBody(char* data, size_t size, size_t count, void* user) {
    auto* running = static_cast<Running*>(user);
    size_t limit = running->transfer.maximumReply;
    // Returning less than was given ends the transfer as a failed write.
    if (limit && running->body.size() + size * count > limit) return 0;
    running->body.append(data, size * count);
    return size * count;
}

// As curl_easy_escape does (every byte but ALPHA, DIGIT, "-", ".", "_" and "~" as %XX), into one
// text rather than an allocation for each key and value.
void appendEscaped(std::string& out, const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    for (unsigned char c : text) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
}

std::string encodeForm(const std::map<std::string, std::string>& fields) {
    std::string out;
    for (const auto& [key, value] : fields) {
        if (!out.empty()) out += '&';
        appendEscaped(out, key);
        out += '=';
        appendEscaped(out, value);
    }
    return out;
}

}  // namespace

struct TransferLoop::Impl {
    // Guards inbox, stopping, started and asleep: transfers are started from any thread.
    std::mutex mutex;
    std::deque<std::unique_ptr<Running>> inbox;
    bool started = false;
    bool stopping = false;
    // The network thread waits, or is about to, with nothing in the inbox: the next transfer wakes it.
    bool asleep = false;
    std::thread thread;
    // A pipe written to wake the network thread: once per transfer handed over while it waits, never
    // while a lock is held (the thread would wake only to wait for the lock). A pipe rather than an
    // eventfd: its wake-up tells the scheduler that the writer is about to wait, so the network
    // thread runs on the writer's processor instead of waking another. Open for the process's life.
    int wakePipe[2] = {-1, -1};

    Impl() {
        if (::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe[0] = wakePipe[1] = -1;
    }

    // The network thread's own, made before it starts and released after it ends.
    CURLM* multi = nullptr;
    CURLSH* share = nullptr;
    std::map<CURL*, std::unique_ptr<Running>> running;
    std::vector<CURL*> idleHandles;

    void wake() {
        char one = 1;
        (void)!::write(wakePipe[1], &one, 1);
    }
    void loop();
    void begin(std::unique_ptr<Running> transfer);
    void finish(CURL* easy, CURLcode code);
    static void complete(std::unique_ptr<Running> transfer, TransferOutcome&& outcome);
};

TransferLoop& TransferLoop::shared() {
    static auto* loop = new TransferLoop();  // its thread and the exit handlers outlive any owner
    return *loop;
}

TransferLoop::TransferLoop() : impl_(new Impl()) {}

void TransferLoop::start(Transfer transfer, Completion done) {
    auto item = std::make_unique<Running>();
    item->transfer = std::move(transfer);
    item->done = std::move(done);
    bool startThread = false;
    bool wake = false;
    {
        std::lock_guard lock(impl_->mutex);
        if (!impl_->stopping) {
            impl_->inbox.push_back(std::move(item));
            startThread = !impl_->started;
            impl_->started = true;
            wake = impl_->asleep;
            impl_->asleep = false;
        }
    }
    if (item) {
        auto error = cancelled(item->transfer.url);
        Impl::complete(std::move(item), failed(std::move(error)));
        return;
    }
    if (wake) impl_->wake();
    if (!startThread) return;
    // libcurl (and with it OpenSSL) sets up its exit handlers here, before ours are registered.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    {
        std::lock_guard lock(impl_->mutex);
        impl_->multi = curl_multi_init();
        impl_->share = curl_share_init();
        // One thread uses them, so no lock callbacks: resumed TLS sessions and resolved names are
        // kept for every transfer; connections already are, by the multi handle.
        curl_share_setopt(impl_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        curl_share_setopt(impl_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        impl_->thread = std::thread([impl = impl_] { impl->loop(); });
    }
    Shutdown::add([] { TransferLoop::shared().stop(); });
}

void TransferLoop::stop() {
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->stopping) return;
        impl_->stopping = true;
    }
    impl_->wake();
    if (impl_->thread.joinable() && impl_->thread.get_id() != std::this_thread::get_id()) impl_->thread.join();
}

void TransferLoop::Impl::loop() {
    for (;;) {
        std::deque<std::unique_ptr<Running>> arrived;
        {
            std::lock_guard lock(mutex);
            if (stopping) break;
            arrived.swap(inbox);
        }
        for (auto& transfer : arrived) begin(std::move(transfer));
        int active = 0;
        curl_multi_perform(multi, &active);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg == CURLMSG_DONE) finish(message->easy_handle, message->data.result);
        }
        {
            std::lock_guard lock(mutex);
            if (stopping || !inbox.empty()) continue;
            asleep = true;
        }
        curl_waitfd woken{wakePipe[0], CURL_WAIT_POLLIN, 0};
        bool wakeable = wakePipe[0] >= 0;
        curl_multi_poll(multi, wakeable ? &woken : nullptr, wakeable ? 1 : 0,
                        wakeable ? kIdleWaitMilliseconds : kUnwakeableWaitMilliseconds, nullptr);
        if (woken.revents) {
            char bytes[64];
            while (::read(wakePipe[0], bytes, sizeof bytes) > 0) {
            }
        }
        std::lock_guard lock(mutex);
        asleep = false;
    }
    // Stopped: whatever is under way or waiting ends as cancelled.
    std::deque<std::unique_ptr<Running>> waiting;
    {
        std::lock_guard lock(mutex);
        waiting.swap(inbox);
    }
    for (auto& [easy, transfer] : running) {
        curl_multi_remove_handle(multi, easy);
        auto error = cancelled(transfer->transfer.url);
        complete(std::move(transfer), failed(std::move(error)));
    }
    running.clear();
    for (auto& transfer : waiting) {
        auto error = cancelled(transfer->transfer.url);
        complete(std::move(transfer), failed(std::move(error)));
    }
    for (CURL* easy : idleHandles) curl_easy_cleanup(easy);
    idleHandles.clear();
    std::lock_guard lock(mutex);
    curl_multi_cleanup(multi);
    curl_share_cleanup(share);
    multi = nullptr;
    share = nullptr;
}

void TransferLoop::Impl::begin(std::unique_ptr<Running> item) {
    if (idleHandles.empty()) {
        item->easy = curl_easy_init();
    } else {
        item->easy = idleHandles.back();
        idleHandles.pop_back();
    }
    CURL* curl = item->easy;
    if (!curl) {
        complete(std::move(item), failed({URLError::Domain, URLError::Unknown, nullptr}));
        return;
    }
    const Transfer& t = item->transfer;
    item->url = t.url;
    switch (t.method) {
    case Transfer::Method::Get: {
        std::string query = encodeForm(t.fields);
        if (!query.empty()) item->url += (item->url.find('?') == std::string::npos ? "?" : "&") + query;
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        break;
    }
    case Transfer::Method::Multipart: {
        item->mime = curl_mime_init(curl);
        for (const auto& [key, value] : t.fields) {
            curl_mimepart* part = curl_mime_addpart(item->mime);
            curl_mime_name(part, key.c_str());
            curl_mime_data(part, value.data(), value.size());
        }
        for (const auto& file : t.parts) {
            curl_mimepart* part = curl_mime_addpart(item->mime);
            curl_mime_name(part, file.name.c_str());
            curl_mime_data(part, file.data.data(), file.data.size());
            curl_mime_filename(part, file.fileName.c_str());
            if (!file.mimeType.empty()) curl_mime_type(part, file.mimeType.c_str());
        }
        curl_easy_setopt(curl, CURLOPT_MIMEPOST, item->mime);
        break;
    }
    case Transfer::Method::Post:
        item->form = encodeForm(t.fields);
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, item->form.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(item->form.size()));
        break;
    }
    // A body goes out at once instead of after a wait for "100 Continue".
    item->headers = curl_slist_append(nullptr, "Expect:");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, item->headers);
    curl_easy_setopt(curl, CURLOPT_URL, item->url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, t.timeoutMilliseconds);
    if (t.followRedirects) {
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    }
    curl_easy_setopt(curl, CURLOPT_SHARE, share);
    // Peers are always verified; only the trusted authorities are configurable. Trust comes from a
    // file only (no folder), which lets libcurl keep the parsed list for later connections.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!t.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, t.caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    curl_easy_setopt(curl, CURLOPT_CA_CACHE_TIMEOUT, kTrustCacheSeconds);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, item.get());
    if (t.maximumReply) curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.maximumReply));
    if (curl_multi_add_handle(multi, curl) != CURLM_OK) {
        complete(std::move(item), failed({URLError::Domain, URLError::Unknown, nullptr}));
        return;
    }
    running.emplace(curl, std::move(item));
}

void TransferLoop::Impl::finish(CURL* easy, CURLcode code) {
    auto it = running.find(easy);
    if (it == running.end()) return;
    std::unique_ptr<Running> item = std::move(it->second);
    running.erase(it);
    curl_multi_remove_handle(multi, easy);
    TransferOutcome outcome;
    const std::string& url = item->transfer.url;
    if (code != CURLE_OK) {
        outcome.error =
            Error{URLError::Domain,
                  errorCodeForCurlCode(code),
                  {{"NSErrorFailingURLStringKey", url}, {"NSLocalizedDescription", curl_easy_strerror(code)}}};
    } else {
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &outcome.statusCode);
        char* effective = nullptr;
        curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
        outcome.url = effective ? effective : url;
        char* type = nullptr;
        curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &type);
        if (type) outcome.contentType = std::string(type);
        outcome.body = std::move(item->body);
    }
    // Nothing of this transfer stays with the handle: every option goes back to libcurl's default
    // (it points into the transfer no more), and the next transfer sets its own.
    if (idleHandles.size() < kIdleHandles) {
        curl_easy_reset(easy);
        idleHandles.push_back(easy);
        item->easy = nullptr;
    }
    complete(std::move(item), std::move(outcome));
}

void TransferLoop::Impl::complete(std::unique_ptr<Running> item, TransferOutcome&& outcome) {
    auto done = std::move(item->done);
    item.reset();
    if (done) done(std::move(outcome));
}

}  // namespace platform
