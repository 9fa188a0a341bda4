#pragma once
// An HTTPS server on a free loopback port with a certificate authority and a server certificate
// made for it, so that a client trusting caFile() reaches it and no other client does. Handlers are
// registered per path; every request is recorded. With a signing secret set it checks each form
// request's "sign" with its own code. It closes each connection after one reply unless it keeps
// connections alive (for up to 100 requests, idle for up to a second, which is also how long its
// stop may wait for a client that keeps one open).
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/TestSupport.h"

namespace httplib {
class Server;
}

namespace testsupport {

struct ReceivedFile {
    std::string name;
    std::string fileName;
    std::string contentType;
    std::string content;
};

struct ReceivedRequest {
    std::string method;
    std::string path;
    std::map<std::string, std::string> query;
    // URL-encoded body fields, or the multipart parts without a file name.
    std::map<std::string, std::string> form;
    std::vector<ReceivedFile> files;
    std::multimap<std::string, std::string> headers;
    std::string body;
    // Set when a signing secret is set and the request has a form: whether "sign" matched.
    std::optional<bool> signatureValid;
    // The client's port: requests with the same one came over the same connection.
    int remotePort = -1;
};

struct HttpsReply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers = {};
};

class TestHttpsServer {
public:
    using Handler = std::function<HttpsReply(const ReceivedRequest&)>;

    explicit TestHttpsServer(bool keepAlive = false);
    ~TestHttpsServer();
    TestHttpsServer(const TestHttpsServer&) = delete;
    TestHttpsServer& operator=(const TestHttpsServer&) = delete;

    int port() const { return port_; }
    std::string host() const;     // "127.0.0.1:<port>"
    std::string baseURL() const;  // "https://127.0.0.1:<port>"
    // PEM file of the certificate authority that signed the server certificate.
    const std::string& caFile() const { return caFile_; }

    // Answers requests to `path` (any method). Unregistered paths get 404.
    void on(const std::string& path, Handler handler);
    // Answers `path` with this JSON body and status 200.
    void onJSON(const std::string& path, const nlohmann::json& body);
    void setSigningSecret(std::optional<std::string> secret);

    std::vector<ReceivedRequest> requests() const;
    std::vector<ReceivedRequest> requests(const std::string& path) const;
    size_t requestCount() const;
    void clearRequests();
    void stop();

    // The signature of a form as the cloud checks it: upper-case MD5 hex of secret, then each key
    // and value except "sign" in byte order of the keys, then secret.
    static std::string signatureOf(const std::map<std::string, std::string>& form, const std::string& secret);

private:
    TempDir directory_{"velmora-https"};
    std::string caFile_;
    int port_ = 0;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    // Guards handlers_, requests_ and secret_: the server thread reads them while the test writes.
    mutable std::mutex mutex_;
    std::map<std::string, Handler> handlers_;
    std::vector<ReceivedRequest> requests_;
    std::optional<std::string> secret_;
};

}  // namespace testsupport
