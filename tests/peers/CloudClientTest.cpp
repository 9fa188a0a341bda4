// The tests' own client of the local cloud meets a cloud that closes a connection at once (no room
// for it): the client's TLS handshake then writes to a connection already gone, and the test must
// see a transport error, not end by SIGPIPE.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "tests/support/LocalCloudPeers.h"
#include "tests/support/SocketProbe.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// A self-signed certificate in PEM, for a client to load as the one it trusts. (The test's HTTPS
// server would make one too, but its library ignores SIGPIPE for the whole process as it starts.)
std::string certificatePem() {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> certificate(X509_new(), X509_free);
    std::unique_ptr<BIO, decltype(&BIO_free)> pem(BIO_new(BIO_s_mem()), BIO_free);
    if (!key || !certificate || !pem) return "";
    X509* c = certificate.get();
    X509_set_version(c, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(c), 1);
    X509_gmtime_adj(X509_getm_notBefore(c), -60);
    X509_gmtime_adj(X509_getm_notAfter(c), 3600);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(c), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("cloud client test"), -1, -1, 0);
    X509_set_issuer_name(c, X509_get_subject_name(c));
    X509_set_pubkey(c, key.get());
    if (X509_sign(c, key.get(), EVP_sha256()) == 0 || PEM_write_bio_X509(pem.get(), c) != 1) return "";
    char* data = nullptr;
    long size = BIO_get_mem_data(pem.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

// SIGPIPE at its default for as long as it lives, as in a test process that starts no server of
// its own: the signal then ends the process.
class DefaultSigpipe {
public:
    DefaultSigpipe() {
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        sigemptyset(&byDefault.sa_mask);
        ::sigaction(SIGPIPE, &byDefault, &previous_);
    }
    ~DefaultSigpipe() { ::sigaction(SIGPIPE, &previous_, nullptr); }
    DefaultSigpipe(const DefaultSigpipe&) = delete;
    DefaultSigpipe& operator=(const DefaultSigpipe&) = delete;

private:
    struct sigaction previous_ {};
};

// Writes `text` to the named pipe at `path` once a reader has opened it, within `seconds`.
bool writeToPipe(const std::string& path, const std::string& text, double seconds) {
    auto deadline = SteadyClock::now() + std::chrono::duration<double>(seconds);
    int fd;
    while ((fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0) {
        if (errno != ENXIO || SteadyClock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return written;
}

// The cloud's end goes before the client's handshake begins: the client's first flight reaches a
// closed socket, which answers with a reset, and the alert the client then writes meets a
// connection already gone, raising SIGPIPE. To have that order every time, the client's trusted
// CA file is a named pipe: the client reads it once connected, before it handshakes, and the
// "cloud" writes the CA into it only once it has closed its end and the client's end has seen it.
TEST(CloudClientTest, AConnectionClosedBeforeTheHandshakeIsATransportError) {
    testsupport::TempDir dir("cloud-client-test");
    const std::string caPipe = dir.path() + "/ca.pem";
    ASSERT_EQ(::mkfifo(caPipe.c_str(), 0600), 0);
    const std::string ca = certificatePem();
    ASSERT_FALSE(ca.empty());
    DefaultSigpipe byDefault;

    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const int port = ntohs(address.sin_port);

    bool accepted = false, clientSawTheEnd = false, caWritten = false;
    std::thread closingAtOnce([&] {
        pollfd ready{listener, POLLIN, 0};
        if (::poll(&ready, 1, 10000) == 1) {
            sockaddr_in client{};
            socklen_t clientLength = sizeof client;
            int connection = ::accept(listener, reinterpret_cast<sockaddr*>(&client), &clientLength);
            accepted = connection >= 0;
            if (accepted) {
                ::close(connection);
                const int clientPort = ntohs(client.sin_port);
                auto deadline = SteadyClock::now() + std::chrono::seconds(10);
                while (!(clientSawTheEnd = testsupport::connectionState(clientPort, port) == TCP_CLOSE_WAIT) &&
                       SteadyClock::now() < deadline) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }
        }
        // Whatever came before, the client reading the pipe goes on.
        caWritten = writeToPipe(caPipe, ca, 10.0);
    });
    localcloudtest::CloudClient client(port, caPipe);
    auto reply = client.postRaw("/v2.0/user/login", {{"account", "13800000000"}});
    closingAtOnce.join();
    ::close(listener);

    ASSERT_TRUE(accepted);
    EXPECT_TRUE(clientSawTheEnd) << "the client's end never saw the connection's end before its handshake";
    EXPECT_TRUE(caWritten);
    EXPECT_TRUE(reply.contains("transport_error")) << reply.dump();
}

}  // namespace
