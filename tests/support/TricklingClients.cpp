/*
 * Slow TLS clients driven by one background thread. add() connects on the caller's thread and
 * stores the client. start() staggers each client's first send and launches run(), which sends
 * each due piece, reads the server's answers and hands a failed client to startOver(). stop() sets
 * the flag and joins. All per-client state is read and written under mutex_.
 */
#include "tests/support/TricklingClients.h"

#include <algorithm>

namespace localcloudtest {

TricklingClients::TricklingClients(int port, std::string caFile) : port_(port), caFile_(std::move(caFile)) {}

TricklingClients::~TricklingClients() { stop(); }

std::size_t TricklingClients::add(std::string text, std::chrono::milliseconds interval, std::size_t piece,
                                  std::size_t atOnce, const std::string& sourceAddress) {
    Client client;
    client.connection = std::make_unique<RawTlsConnection>(port_, caFile_, sourceAddress);
    client.text = std::move(text);
    client.interval = interval;
    // A piece of at least 1 byte keeps sent growing; with 0, a due client would send empty strings
    // forever.
    client.piece = std::max<std::size_t>(1, piece);
    client.atOnce = atOnce;
    client.sourceAddress = sourceAddress;
    std::lock_guard lock(mutex_);
    clients_.push_back(std::move(client));
    // The index is the client's position; clients are never removed, so it stays valid.
    return clients_.size() - 1;
}

void TricklingClients::start() {
    {
        std::lock_guard lock(mutex_);
        auto now = std::chrono::steady_clock::now();
        // Spread over their first interval, so that they do not all send at once.
        for (std::size_t i = 0; i < clients_.size(); ++i) {
            // With a 160 ms interval, client 0 starts now, client 5 at now + 50 ms, and client 16
            // at now again. A client added after start() keeps a default next in the past, so it
            // is due on the next pass.
            clients_[i].next = now + clients_[i].interval * long(i % 16) / 16;
        }
    }
    thread_ = std::thread([this] { run(); });
}

void TricklingClients::stop() {
    // run() sleeps at most until the next 50 ms sweep, so joining waits about that long at most.
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
}

void TricklingClients::run() {
    auto sweep = std::chrono::steady_clock::now();
    while (!stopping_) {
        auto now = std::chrono::steady_clock::now();
        // Every client is looked at for the server's answers and its end now and then; one that is
        // about to send, each time.
        bool sweeping = now >= sweep;
        if (sweeping) sweep = now + std::chrono::milliseconds(50);
        auto wake = sweep;
        {
            std::lock_guard lock(mutex_);
            for (auto& client : clients_) {
                if (client.closed) continue;
                if (!client.connection->established()) {
                    // A client that is not established is skipped each pass unless reopening is on
                    // and its retry time has come.
                    if (reopen_ && client.next <= now) startOver(client, now);
                    continue;
                }
                bool due = client.sent < client.text.size() && client.next <= now;
                // A failed read is taken as the server having closed the connection.
                if ((sweeping || due) && !client.connection->readAvailable(client.received)) {
                    startOver(client, now);
                    continue;
                }
                if (due) {
                    // The first send is max(piece, atOnce), capped at what is left. With piece 1,
                    // atOnce 10 and 100 bytes of text, it sends 10 bytes, then 1 byte each
                    // interval.
                    std::size_t size = std::min(client.sent == 0 ? std::max(client.piece, client.atOnce) : client.piece,
                                                client.text.size() - client.sent);
                    if (!client.connection->send(client.text.substr(client.sent, size))) {
                        startOver(client, now);
                        continue;
                    }
                    client.sent += size;
                    // A send made late is not made up for with a burst.
                    client.next = std::max(client.next + client.interval, now);
                }
                // wake becomes the earliest pending send, but never later than the next sweep; a
                // client with all its text sent only gets sweeps.
                if (client.sent < client.text.size()) wake = std::min(wake, client.next);
            }
        }
        // The sleep is outside the lock, so the test's getters are not blocked while the thread
        // waits.
        std::this_thread::sleep_until(wake);
    }
}

void TricklingClients::startOver(Client& client, std::chrono::steady_clock::time_point now) {
    // Without reopening, the client is only marked closed, and run() skips it from then on.
    if (!reopen_) {
        client.closed = true;
        return;
    }
    client.connection = std::make_unique<RawTlsConnection>(port_, caFile_, client.sourceAddress);
    client.sent = 0;
    client.received.clear();
    // One the server did not take is tried again in a while.
    client.next = client.connection->established() ? now : now + std::chrono::milliseconds(100);
    ++reopened_;
}

std::size_t TricklingClients::reopened() const {
    std::lock_guard lock(mutex_);
    return reopened_;
}

bool TricklingClients::established(std::size_t client) const {
    std::lock_guard lock(mutex_);
    return clients_.at(client).connection->established();
}

bool TricklingClients::closed(std::size_t client) const {
    std::lock_guard lock(mutex_);
    return clients_.at(client).closed;
}

std::size_t TricklingClients::sent(std::size_t client) const {
    std::lock_guard lock(mutex_);
    return clients_.at(client).sent;
}

std::string TricklingClients::received(std::size_t client) const {
    std::lock_guard lock(mutex_);
    return clients_.at(client).received;
}

std::size_t TricklingClients::closedCount() const {
    std::lock_guard lock(mutex_);
    return std::size_t(std::count_if(clients_.begin(), clients_.end(), [](const Client& c) { return c.closed; }));
}

}  // namespace localcloudtest
