#include "tests/support/TestHttpsServer.h"

#include <cstdio>
#include <stdexcept>

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>

#include "tests/support/Bytes.h"

namespace testsupport {

namespace {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
    void operator()(X509* cert) const { X509_free(cert); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

Key makeKey() {
    // An elliptic-curve P-256 key; a null result throws.
    Key key(EVP_EC_gen("P-256"));
    if (!key) throw std::runtime_error("key generation failed");
    return key;
}

void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Issuer and subject are both given so that key identifiers can be derived from them.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) throw std::runtime_error("certificate extension failed");
    // X509_add_ext stores a copy, so the extension built here is freed.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// A certificate for `subjectKey` named `commonName`, signed by the issuer (itself when none).
Cert makeCertificate(EVP_PKEY* subjectKey, const char* commonName, long serial, X509* issuer, EVP_PKEY* issuerKey,
                     bool authority) {
    Cert cert(X509_new());
    // Version value 2 is X.509 v3, which is needed for extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // Valid from an hour ago, so small clock differences don't reject it, until seven days ahead.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7L * 24 * 3600);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // With no issuer the certificate names itself as issuer, and it is also the signer passed to
    // extensions: self-signed.
    X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
    X509_set_pubkey(cert.get(), subjectKey);
    X509* signer = issuer ? issuer : cert.get();
    if (authority) {
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    } else {
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        addExtension(cert.get(), signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
        // Taken from the issuer's subject key identifier, which the authority certificate got
        // above from its "hash" extension.
        addExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
    }
    if (!X509_sign(cert.get(), issuerKey, EVP_sha256())) throw std::runtime_error("certificate signing failed");
    return cert;
}

void writeCertificate(X509* cert, const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file) throw std::runtime_error("cannot write " + path);
    PEM_write_X509(file, cert);
    std::fclose(file);
}

std::string md5UpperHex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), digest, &size, EVP_md5(), nullptr);
    return upperHex(digest, size);
}

// The library listens with a backlog of 5, and connections arriving together beyond it wait for
// the client's retry a second later; listening again only lengthens the queue.
class Listener : public httplib::SSLServer {
public:
    using httplib::SSLServer::SSLServer;
    // svr_sock_ is the library's socket, which is already listening after bind; calling listen
    // again on it only resizes its queue.
    bool lengthenBacklog(int backlog) { return ::listen(svr_sock_, backlog) == 0; }
};

// The queue length the listener gets once it is bound.
constexpr int kBacklog = 1024;

}  // namespace

// std::map walks keys in byte order, e.g. form {b: 2, a: 1, sign: x} with secret S hashes
// "Sa1b2S".
std::string TestHttpsServer::signatureOf(const std::map<std::string, std::string>& form, const std::string& secret) {
    std::string text = secret;
    for (const auto& [key, value] : form) {
        if (key != "sign") text += key + value;
    }
    return md5UpperHex(text + secret);
}

TestHttpsServer::TestHttpsServer(bool keepAlive) {
    caFile_ = directory_.path() + "/ca.pem";

    Key caKey = makeKey();
    // Serial 1, signed with its own key.
    Cert ca = makeCertificate(caKey.get(), "Velmora Test CA", 1, nullptr, caKey.get(), true);
    Key serverKey = makeKey();
    // Serial 2, signed with the authority's key, so it chains to caFile.
    Cert server = makeCertificate(serverKey.get(), "127.0.0.1", 2, ca.get(), caKey.get(), false);
    writeCertificate(ca.get(), caFile_);

    auto listener = std::make_unique<Listener>(server.get(), serverKey.get());
    // A reply leaves as two TLS records; with Nagle's rule the second waits for the client's
    // delayed acknowledgement, some 40 ms on every request.
    listener->set_tcp_nodelay(true);
    // Runs on the server's threads, so anything shared with the test is touched only under mutex_.
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
        ReceivedRequest received;
        received.method = req.method;
        received.path = req.path;
        received.body = req.body;
        received.remotePort = req.remote_port;
        for (const auto& [k, v] : req.headers) received.headers.emplace(k, v);
        // Multipart: parameters come from the URL, and parts are split into plain fields and
        // files.
        if (req.is_multipart_form_data()) {
            for (const auto& [k, v] : req.params) received.query[k] = v;
            for (const auto& [name, part] : req.files) {
                // A file part may have an empty file name; its content type marks it.
                if (part.filename.empty() && part.content_type.empty()) {
                    received.form[name] = part.content;
                } else {
                    received.files.push_back({name, part.filename, part.content_type, part.content});
                }
            }
        } else if (req.method == "POST") {
            httplib::Params fields;
            httplib::detail::parse_query_text(req.body, fields);
            for (const auto& [k, v] : fields) received.form[k] = v;
            auto query = req.target.find('?');
            if (query != std::string::npos) {
                httplib::Params q;
                httplib::detail::parse_query_text(req.target.substr(query + 1), q);
                for (const auto& [k, v] : q) received.query[k] = v;
            }
        } else {
            // Other methods, GET here, carry parameters only in the URL.
            for (const auto& [k, v] : req.params) received.query[k] = v;
        }
        // Copied under the lock and run after it is released, so a handler may call requests() or
        // on() without deadlock.
        Handler handler;
        {
            std::lock_guard lock(mutex_);
            // signatureValid stays empty without a secret or without form fields; a form that
            // lacks "sign" reads false.
            if (secret_ && !received.form.empty()) {
                auto sign = received.form.find("sign");
                received.signatureValid =
                    sign != received.form.end() && sign->second == signatureOf(received.form, *secret_);
            }
            requests_.push_back(received);
            // Paths must match exactly; there is no pattern matching.
            if (auto it = handlers_.find(req.path); it != handlers_.end()) handler = it->second;
        }
        // An unregistered path gets 404 with an empty text body.
        HttpsReply reply{404, "", "text/plain"};
        if (handler) reply = handler(received);
        res.status = reply.status;
        for (const auto& [name, value] : reply.headers) res.set_header(name.c_str(), value);
        res.set_content(reply.body, reply.contentType.c_str());
    };
    if (keepAlive) {
        listener->set_keep_alive_max_count(100);
        listener->set_keep_alive_timeout(1);
    } else {
        // One request per connection: the connection closes after each reply.
        listener->set_keep_alive_max_count(1);
    }
    // The ".*" pattern sends every path of both methods to the one callback.
    listener->Post(".*", handle);
    listener->Get(".*", handle);
    // bind_to_any_port returns the kernel's chosen port; a result of zero or below means binding
    // failed.
    port_ = listener->bind_to_any_port("127.0.0.1");
    if (port_ <= 0 || !listener->lengthenBacklog(kBacklog)) throw std::runtime_error("cannot bind a loopback port");
    server_ = std::move(listener);
    // The accept loop uses the socket bound above, so port_ is valid before the thread starts.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() before the accept loop runs would be missed and leave the thread listening for ever.
    for (int i = 0; i < 5000 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TestHttpsServer::~TestHttpsServer() { stop(); }

std::string TestHttpsServer::host() const { return "127.0.0.1:" + std::to_string(port_); }
std::string TestHttpsServer::baseURL() const { return "https://" + host(); }

void TestHttpsServer::on(const std::string& path, Handler handler) {
    std::lock_guard lock(mutex_);
    handlers_[path] = std::move(handler);
}

void TestHttpsServer::onJSON(const std::string& path, const nlohmann::json& body) {
    // The JSON is serialized once, at registration; each request gets the same text with status
    // 200 and the JSON content type.
    on(path, [text = body.dump()](const ReceivedRequest&) { return HttpsReply{200, text}; });
}

void TestHttpsServer::setSigningSecret(std::optional<std::string> secret) {
    std::lock_guard lock(mutex_);
    secret_ = std::move(secret);
}

// A copy of the record, so the test can read it while requests keep arriving.
std::vector<ReceivedRequest> TestHttpsServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

// Only exact path matches, in arrival order.
std::vector<ReceivedRequest> TestHttpsServer::requests(const std::string& path) const {
    std::lock_guard lock(mutex_);
    std::vector<ReceivedRequest> out;
    for (const auto& r : requests_) {
        if (r.path == path) out.push_back(r);
    }
    return out;
}

size_t TestHttpsServer::requestCount() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

// Only the record is cleared; handlers and the secret stay.
void TestHttpsServer::clearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

void TestHttpsServer::stop() {
    // After the first call the thread is no longer joinable, so a later call, such as the
    // destructor's, only repeats server_->stop().
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
}

}  // namespace testsupport
