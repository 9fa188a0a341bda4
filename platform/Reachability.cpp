/*
 * Tells whether the network can be reached and reports its changes to observers on the main queue.
 * One process-wide State holds the provider, the observers by id and whether the provider was
 * started. The first startMonitoring starts the provider with deliverToAll, and removing the last
 * observer stops it. The system provider waits on an rtnetlink socket on a detached thread and
 * recomputes the status from getifaddrs after each message, calling back only when the status
 * differs. setProvider swaps providers and, while monitoring, stops the old one and starts the new
 * one.
 */
#include "platform/Reachability.h"

#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "platform/Queue.h"

namespace platform {

namespace {

// Reachable when an interface other than loopback is up and has an address. A wired link counts
// as the local network, like Wi-Fi: there is no cellular network here.
ReachabilityStatus systemStatus() {
    ifaddrs* list = nullptr;
    // Unknown when the interface list cannot be read.
    if (::getifaddrs(&list) != 0) return ReachabilityStatus::Unknown;
    bool reachable = false;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        // One up, running, non-loopback interface with an IPv4 or IPv6 address makes the whole
        // status reachable.
        if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING))
            continue;
        if (a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6) reachable = true;
    }
    ::freeifaddrs(list);
    return reachable ? ReachabilityStatus::ViaWiFi : ReachabilityStatus::NotReachable;
}

// Watches the kernel's link and address changes (rtnetlink) on a thread of its own and reports
// each change of the reachability status.
class SystemReachability : public ReachabilityProvider {
public:
    ReachabilityStatus status() override { return systemStatus(); }
    DataNetworkType dataNetworkType() override {
        return systemStatus() == ReachabilityStatus::ViaWiFi ? DataNetworkType::WiFi : DataNetworkType::None;
    }

    void start(std::function<void()> changed) override {
        std::lock_guard lock(mutex_);
        // A second start while watching keeps the first callback and drops the new one.
        if (watcher_) return;
        auto w = std::make_shared<Watcher>();
        w->changed = std::move(changed);
        w->stopFd = ::eventfd(0, EFD_CLOEXEC);
        w->sock = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
        // On any setup failure watcher_ stays empty and w's destructor closes whichever
        // descriptors did open, so a later start can try again.
        if (w->sock < 0 || w->stopFd < 0) return;
        sockaddr_nl addr{};
        addr.nl_family = AF_NETLINK;
        addr.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
        if (::bind(w->sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return;
        watcher_ = w;
        // The thread holds its own shared_ptr to the Watcher, so the descriptors stay open until
        // loop returns, even after stop() resets watcher_.
        std::thread([w] { w->loop(); }).detach();
    }

    void stop() override {
        std::lock_guard lock(mutex_);
        if (!watcher_) return;
        uint64_t one = 1;
        (void)!::write(watcher_->stopFd, &one, sizeof one);
        watcher_.reset();
    }

private:
    struct Watcher {
        int sock = -1;
        int stopFd = -1;
        std::function<void()> changed;
        ~Watcher() {
            if (sock >= 0) ::close(sock);
            if (stopFd >= 0) ::close(stopFd);
        }
        void loop() {
            ReachabilityStatus last = systemStatus();
            char buf[8192];
            for (;;) {
                pollfd fds[2] = {{sock, POLLIN, 0}, {stopFd, POLLIN, 0}};
                if (::poll(fds, 2, -1) < 0) continue;
                // The stop check comes before reading, so a stop takes priority over netlink
                // messages that woke the poll at the same moment.
                if (fds[1].revents) return;
                // The message's content is not read; it only prompts a fresh status check.
                if (::recv(sock, buf, sizeof buf, 0) <= 0) continue;
                auto now = systemStatus();
                // One change can bring several netlink messages; only a change in the computed
                // status calls back.
                if (now != last) {
                    last = now;
                    changed();
                }
            }
        }
    };
    std::mutex mutex_;  // guards watcher_
    std::shared_ptr<Watcher> watcher_;
};

struct State {
    // Guards everything here: monitoring starts and stops from any thread.
    std::mutex mutex;
    std::shared_ptr<ReachabilityProvider> provider;
    // Held by shared_ptr so that a delivery can copy the observers under the lock and call them
    // outside it.
    std::map<unsigned long, std::shared_ptr<Reachability::Observer>> observers;
    // Ids start at 1 and grow with each startMonitoring.
    unsigned long nextId = 1;
    bool started = false;
};
State& state() {
    static auto* s = new State();
    return *s;
}

// Creates the system provider on first use if none was set.
std::shared_ptr<ReachabilityProvider> currentProvider() {
    std::lock_guard lock(state().mutex);
    if (!state().provider) state().provider = std::make_shared<SystemReachability>();
    return state().provider;
}

// Each report carries the status of its change: read later, on the main queue, a report of "not
// reachable" followed at once by "reachable" would arrive as two reports of "reachable".
void deliverToAll() {
    auto status = currentProvider()->status();
    Queue::main()->async([status] {
        // Copied under the lock and called outside it, so an observer may call startMonitoring or
        // stopMonitoring without deadlocking.
        std::vector<std::shared_ptr<Reachability::Observer>> targets;
        {
            std::lock_guard lock(state().mutex);
            for (auto& [id, o] : state().observers) targets.push_back(o);
        }
        for (auto& o : targets) (*o)(status);
    });
}

}  // namespace

ReachabilityStatus Reachability::status() { return currentProvider()->status(); }
DataNetworkType Reachability::dataNetworkType() { return currentProvider()->dataNetworkType(); }

unsigned long Reachability::startMonitoring(Observer observer) {
    // Taken before the lock below, because currentProvider takes the same non-recursive mutex.
    auto provider = currentProvider();
    auto shared = std::make_shared<Observer>(std::move(observer));
    unsigned long id;
    bool startProvider;
    {
        std::lock_guard lock(state().mutex);
        id = state().nextId++;
        state().observers[id] = shared;
        startProvider = !state().started;
        state().started = true;
    }
    // Only the first observer starts the provider, and start runs outside the lock; later
    // observers share the running provider.
    if (startProvider) provider->start(deliverToAll);
    // Like the phone's monitor, the first report tells the state at the start.
    std::weak_ptr<Observer> weak = shared;
    // The weak pointer skips this first report if stopMonitoring removed the observer before the
    // main queue got to it.
    Queue::main()->async([weak, provider] {
        if (auto o = weak.lock()) (*o)(provider->status());
    });
    return id;
}

void Reachability::stopMonitoring(unsigned long id) {
    std::shared_ptr<ReachabilityProvider> toStop;
    {
        std::lock_guard lock(state().mutex);
        state().observers.erase(id);
        // Erasing an unknown id changes nothing; the provider stops only when the last observer
        // goes.
        if (state().observers.empty() && state().started) {
            state().started = false;
            toStop = state().provider;
        }
    }
    if (toStop) toStop->stop();
}

void Reachability::setProvider(std::shared_ptr<ReachabilityProvider> provider) {
    std::shared_ptr<ReachabilityProvider> old;
    bool restart;
    {
        std::lock_guard lock(state().mutex);
        old = state().provider;
        state().provider = provider ? std::move(provider) : std::make_shared<SystemReachability>();
        restart = state().started;
    }
    if (restart) {
        if (old) old->stop();
        // The new provider starts with the same deliverToAll, and the registered observers stay as
        // they are.
        currentProvider()->start(deliverToAll);
    }
}

std::shared_ptr<ReachabilityProvider> Reachability::provider() { return currentProvider(); }

void FakeReachability::set(ReachabilityStatus status, DataNetworkType type) {
    status_ = status;
    type_ = type;
    // Reports only between start and stop; deliverToAll then reads the new status from the current
    // provider.
    if (changed_) changed_();
}

}  // namespace platform
