/*
 * Sets up two Linux network namespaces, one for a phone and one for a device, joined by a veth
 * pair. Each end is addressed in the same /24, and the phone routes all traffic through the
 * device's address. Each step shells out to the ip tool; the first failure records a reason in
 * unavailable_ and stops, leaving the later steps undone. enterPhone moves the calling thread into
 * the phone namespace and lists its interfaces, and the destructor moves the thread back and
 * deletes every namespace that was made.
 */
#include "tests/support/LinkedNamespaces.h"

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace localcloudtest {

namespace {

// Output is discarded, and a nonzero status counts as failure.
int run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

}  // namespace

LinkedNamespaces::LinkedNamespaces() {
    // Putting the process id in every name keeps test processes that run at the same time from
    // colliding.
    std::string id = std::to_string(::getpid());
    phoneNs_ = "lcphone" + id;
    deviceNs_ = "lcdevice" + id;
    phoneLink_ = "lcp" + id;
    deviceLink_ = "lcd" + id;
    if (run("ip netns add " + phoneNs_) != 0) {
        unavailable_ = "ip netns add is not permitted here";
        return;
    }
    // Only namespaces that were actually made are recorded, so the destructor deletes just those.
    made_.push_back(phoneNs_);
    if (run("ip netns add " + deviceNs_) != 0) {
        unavailable_ = "a second namespace cannot be made";
        return;
    }
    made_.push_back(deviceNs_);
    // Made inside the phone's namespace with its peer in the device's: never on the host.
    if (run("ip -n " + phoneNs_ + " link add " + phoneLink_ + " type veth peer name " + deviceLink_ + " netns " +
            deviceNs_) != 0) {
        unavailable_ = "veth pairs cannot be made here";
        return;
    }
    for (const auto& command : {
             "ip -n " + phoneNs_ + " link set lo up",
             "ip -n " + phoneNs_ + " addr add " + kPhoneAddress + "/24 dev " + phoneLink_,
             "ip -n " + phoneNs_ + " link set " + phoneLink_ + " up",
             "ip -n " + phoneNs_ + " route add default via " + kDeviceAddress,
             "ip -n " + deviceNs_ + " link set lo up",
             "ip -n " + deviceNs_ + " addr add " + kDeviceAddress + "/24 dev " + deviceLink_,
             "ip -n " + deviceNs_ + " link set " + deviceLink_ + " up",
         }) {
        if (run(command) != 0) {
            unavailable_ = "could not run: " + command;
            return;
        }
    }
}

LinkedNamespaces::~LinkedNamespaces() {
    // The thread returns to its original namespace before the namespace it is in gets deleted.
    if (home_ >= 0) {
        ::setns(home_, CLONE_NEWNET);
        ::close(home_);
    }
    // Deleting a namespace also removes the veth end inside it, and with it the peer.
    for (const auto& name : made_) run("ip netns del " + name);
}

std::vector<std::string> LinkedNamespaces::enterPhone() {
    // The current namespace is opened before switching, so the destructor can return to it.
    home_ = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
    // ip netns add places the namespace's file under /run/netns.
    int phone = ::open(("/run/netns/" + phoneNs_).c_str(), O_RDONLY | O_CLOEXEC);
    if (phone < 0) return {};
    // setns moves only the calling thread.
    int entered = ::setns(phone, CLONE_NEWNET);
    ::close(phone);
    if (entered != 0) return {};
    std::vector<std::string> seen;
    if (auto* interfaces = ::if_nameindex()) {
        // The list returned by if_nameindex ends at an entry with index 0.
        for (auto* i = interfaces; i->if_index != 0; ++i) seen.emplace_back(i->if_name);
        ::if_freenameindex(interfaces);
    }
    // The names are sorted so a test can compare them with a fixed list.
    std::sort(seen.begin(), seen.end());
    return seen;
}

}  // namespace localcloudtest
