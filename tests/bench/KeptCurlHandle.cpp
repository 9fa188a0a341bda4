/*
 * Posts a form over HTTPS on one libcurl handle that is kept and reused between posts, so later
 * posts can ride the same connection. KeptCurlHandle performs each post on the calling thread.
 * HandedOverCurlHandle instead hands the URL and body to a network thread that drives the handle
 * through a multi handle, and that thread posts the outcome to the main queue while the caller
 * spins the run loop. In both, the answer collects in a reply string, and a post counts only when
 * curl succeeds with HTTP 200.
 */
#include "tests/bench/KeptCurlHandle.h"

#include <curl/curl.h>

#include <climits>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/Queue.h"
#include "platform/RunLoop.h"

namespace benchsupport {
namespace {

// Returning the full size tells libcurl that every byte was taken; a smaller number would abort
// the transfer.
size_t keep(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// `reply` must outlive the handle, since each write appends to it; NOSIGNAL keeps libcurl off
// signals so the handle can run on a non-main thread.
CURL* keptHandle(const std::string& caFile, std::string* reply) {
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keep);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, reply);
    return curl;
}

void preparePost(CURL* curl, const std::string& url, const std::string& body) {
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // libcurl does not copy POSTFIELDS, so `body` must stay alive until the transfer ends.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
}

// Status stays 0 when no response arrived, so transport failures and non-200 answers both give
// false.
bool answered(CURL* curl, CURLcode code) {
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    return code == CURLE_OK && status == 200;
}

}  // namespace

// Fields come out in the map's key order, each escaped; e.g. {"a b":"1","c":"&"} gives
// "a%20b=1&c=%26".
std::string formBody(const std::map<std::string, std::string>& fields) {
    std::string form;
    for (const auto& [key, value] : fields) {
        char* k = curl_easy_escape(nullptr, key.data(), static_cast<int>(key.size()));
        char* v = curl_easy_escape(nullptr, value.data(), static_cast<int>(value.size()));
        form += (form.empty() ? "" : "&") + std::string(k) + "=" + v;
        curl_free(k);
        curl_free(v);
    }
    return form;
}

KeptCurlHandle::KeptCurlHandle(const std::string& caFile) : curl_(keptHandle(caFile, &reply_)) {}

KeptCurlHandle::~KeptCurlHandle() { curl_easy_cleanup(static_cast<CURL*>(curl_)); }

bool KeptCurlHandle::post(const std::string& url, const std::string& body) {
    auto* curl = static_cast<CURL*>(curl_);
    reply_.clear();
    preparePost(curl, url, body);
    return answered(curl, curl_easy_perform(curl));
}

struct HandedOverCurlHandle::Impl {
    std::string reply;
    CURL* curl = nullptr;
    CURLM* multi = curl_multi_init();
    std::thread thread;
    // Written only by tasks on the main queue, so post reads it without the mutex.
    std::optional<bool> outcome;  // main thread only

    std::mutex mutex;  // guards the two below: the main thread hands over, the network thread takes
    std::optional<std::pair<std::string, std::string>> waiting;
    bool stopping = false;

    // The network thread: one transfer at a time, its outcome posted to the main queue.
    void loop() {
        // Holds the URL and body outside the lock for the whole transfer, since the handle points
        // into them.
        std::pair<std::string, std::string> current;
        for (;;) {
            {
                std::lock_guard lock(mutex);
                if (stopping) break;
                if (waiting) {
                    current = std::move(*waiting);
                    waiting.reset();
                    reply.clear();
                    preparePost(curl, current.first, current.second);
                    curl_multi_add_handle(multi, curl);
                }
            }
            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
                if (message->msg != CURLMSG_DONE) continue;
                bool ok = answered(curl, message->data.result);
                // Removing the handle lets the next waiting post add it again.
                curl_multi_remove_handle(multi, curl);
                platform::Queue::main()->async([this, ok] { outcome = ok; });
            }
            // Sleeps until socket activity or a curl_multi_wakeup from post or the destructor.
            curl_multi_poll(multi, nullptr, 0, INT_MAX, nullptr);
        }
    }
};

HandedOverCurlHandle::HandedOverCurlHandle(const std::string& caFile) : impl_(std::make_unique<Impl>()) {
    impl_->curl = keptHandle(caFile, &impl_->reply);
    impl_->thread = std::thread([impl = impl_.get()] { impl->loop(); });
}

HandedOverCurlHandle::~HandedOverCurlHandle() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
        curl_multi_wakeup(impl_->multi);
    }
    impl_->thread.join();
    curl_multi_cleanup(impl_->multi);
    curl_easy_cleanup(impl_->curl);
}

bool HandedOverCurlHandle::post(const std::string& url, const std::string& body) {
    // Cleared first so a previous post's outcome cannot end this wait; after the 30-second timeout
    // the transfer may still be running.
    impl_->outcome.reset();
    {
        std::lock_guard lock(impl_->mutex);
        impl_->waiting.emplace(url, body);
        curl_multi_wakeup(impl_->multi);
    }
    if (!platform::RunLoop::runUntil([this] { return impl_->outcome.has_value(); }, 30.0)) return false;
    return *impl_->outcome;
}

}  // namespace benchsupport
