// The benchmark's yardstick: the cloud's HTTPS listener (same library, transport and
// certificate) answering every POST with one fixed body, read from a file, without looking at it.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include <httplib.h>

#include "localcloud/cloud/HttpsListener.h"
#include "localcloud/common/Options.h"

int main(int argc, char** argv) {
    localcloud::Options options("trivial-https-server", {
                                                            {"certificate", "", "", "server certificate (PEM)"},
                                                            {"key", "", "", "its private key (PEM)"},
                                                            {"port", "", "0", "port on 127.0.0.1"},
                                                            {"reply", "", "", "file holding the body of every reply"},
                                                        });
    try {
        if (!options.parse(argc, argv)) return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n%s", e.what(), options.usage().c_str());
        return 2;
    }
    // The reply file is read once at start. Every response carries these same bytes, and later
    // edits to the file are not seen.
    std::ifstream in(options.get("reply"));
    std::stringstream reply;
    reply << in.rdbuf();
    const std::string body = reply.str();

    // The signals are blocked before the listener and the waiter thread exist, so threads created
    // afterwards inherit the mask. SIGINT or SIGTERM then stays pending for sigwait instead of
    // ending the process by its default action.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    localcloud::HttpsListener server(options.get("certificate"), options.get("key"), localcloud::HttpsTransport{});
    // The pattern matches any path, and the handler never reads the request.
    server.routes().Post(".*", [&body](const httplib::Request&, httplib::Response& res) {
        res.set_content(body, "application/json;charset=UTF-8");
    });
    // An unusable certificate or key, or a port that cannot be bound, exits with 1 before serving
    // starts.
    if (!server.valid() || !server.bind("127.0.0.1", options.getInt("port"))) return 1;
    // The waiter holds its own copy of the signal set. It sleeps until one of the two arrives and
    // then stops the server, which makes serve return.
    std::thread waiter([&server, signals] {
        int received = 0;
        sigwait(&signals, &received);
        server.stop();
    });
    // serve blocks this thread until stop is called; the waiter is joined only after it returns.
    bool ok = server.serve();
    waiter.join();
    return ok ? 0 : 1;
}
