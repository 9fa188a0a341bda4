#pragma once
// The local cloud, its broker and simulated devices started as processes for a test, and the
// test's own clients for them: a signing HTTPS client and an MQTT phone that never subscribes.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/TestSupport.h"

struct mosquitto;

namespace localcloudtest {

using Params = std::map<std::string, std::string>;

inline constexpr const char* kAppKey = "300715";
inline constexpr const char* kAppSecret = "A3C90E47B21F4D58E6071B9C5F2A8D64";

// MD5 as 32 hexadecimal digits, written here so the test does not check the cloud with its own code.
std::string md5(const std::string& text, bool upperCase = false);

// Signs as the SDK does: secret, sorted keys and values, secret; MD5 in upper case.
std::string sign(const Params& params, const std::string& secret);

class CloudClient {
public:
    CloudClient(int port, std::string caFile);
    // Adds the common parameters and "sign", posts to "/v2.0" + path, returns the envelope.
    nlohmann::json post(const std::string& path, Params params, const std::string& key = kAppKey,
                        const std::string& secret = kAppSecret);
    // Posts exactly these parameters to a full path (no signing).
    nlohmann::json postRaw(const std::string& fullPath, const Params& params);
    nlohmann::json local(const std::string& path, const Params& params) { return postRaw("/local" + path, params); }

    // The demo account with one bound device of the model `type`; returns a live token.
    std::string makeAccountWithDevice(const std::string& mobile, const std::string& password,
                                      const std::string& deviceId, const std::string& deviceKey,
                                      const std::string& type = "1");
    std::string login(const std::string& mobile, const std::string& password);
    // Whether the cloud lists the device among the account's as online; none when it is not listed.
    std::optional<bool> deviceOnline(const std::string& token, const std::string& deviceId);

private:
    int port_;
    std::string caFile_;
};

// How a simulated air cleaner is started (aircleaner-sim --help). Every receiver is off unless
// asked for; a port of 0 leaves the simulator's default (the protocol's port).
struct DeviceOptions {
    bool provisioning = false;  // wait for a network from any provisioning method before joining
    int softApPort = 0;         // 0: no soft-AP listener
    bool smnt = false;          // answer SMNT discovery (once joined)
    int smntPort = 0;
    bool lengthChannel = false;  // decode AirKiss and SmartLink 600, send the AirKiss echo
    int lengthPort = 0;
    int echoPort = 0;
    std::string smartLinkKey;           // empty: the simulator's default, "Qvj"
    std::string multicastInterface;     // sniff this interface for multicast frames (needs CAP_NET_RAW)
    std::string multicastKey;           // handed over in the environment, never on the command line
    int lanPort = 0;                    // 0: no LAN link listener
    std::string listenHost;             // all listeners' address; empty: 127.0.0.1, "0.0.0.0" hears broadcasts
    std::string brokerHost;             // empty: 127.0.0.1
    std::string type;                   // empty: "1" (five fan levels; others have three)
    int timeScale = 0;                  // 0: real time; n: the switch-off timer runs n times as fast
    std::vector<std::string> launcher;  // put in front of the command, e.g. {"ip", "netns", "exec", name}
    std::vector<std::string> extraArgs;
};

// One "decoded" line of a simulator's log: what a provisioning method handed it.
struct DecodedNetwork {
    std::string method;  // "airkiss", "smartlink600", "multicast-v1", "multicast-v2", "softap"
    std::string ssid;    // the bytes, read back from the line's hexadecimal form
    std::string passwordSha256;
    std::size_t passwordBytes = 0;
};

// What the simulator logs in place of a password: its SHA-256 in lower-case hexadecimal.
std::string passwordDigest(const std::string& password);

class Peers {
public:
    Peers();
    ~Peers();

    // mosquitto with the plug-in, reading the cloud's store, on brokerPort() (chosen up front, so
    // that the cloud and devices may start first). Started again after a stop on the same port.
    void startBroker();
    // The broker also listens on `address` (same port) from its next start: a device in another
    // network namespace reaches it on the test's own end of their link.
    void addBrokerAddress(const std::string& address) { brokerAddresses_.push_back(address); }
    void stopBroker();
    // SIGKILL to the broker's process id, as a crash.
    void killBroker();
    // The log of the broker's current run.
    std::string brokerLog() const;
    void startCloud(std::vector<std::string> extraArgs = {"--test-endpoints", "1"});
    // The same with a command in front of the cloud's, such as {"prlimit", "--nofile=256:256", "--"}.
    void startCloud(std::vector<std::string> extraArgs, const std::vector<std::string>& launcher);
    // The cloud's process id (the launcher's is the cloud's once it has started it).
    int cloudPid() const;
    // The cloud hangs (SIGSTOP: connections are taken by the system and never answered) and goes on
    // again (SIGCONT); or stops for good.
    void pauseCloud(bool paused);
    void stopCloud();
    // A simulated air cleaner; `softApPort` 0 means no soft-AP listener.
    // Returns a handle for stopProcess().
    std::size_t startDevice(const std::string& deviceId, const std::string& deviceKey, bool provisioning = false,
                            int softApPort = 0, std::vector<std::string> extraArgs = {});
    // The same with any receiver; returns once the simulator says it is ready (every listener
    // bound), or fails the test.
    std::size_t startDevice(const std::string& deviceId, const std::string& deviceKey, const DeviceOptions& options);
    void stopProcess(std::size_t handle) { processes_.at(handle)->stop(); }
    // SIGTERM to every process still running, newest first, before waiting for any: the road
    // stopped as scripts/run stops it on Ctrl-C. Each may be started again.
    void stopAll();
    // SIGKILL by its process id: a device that loses its power says nothing.
    void killProcess(std::size_t handle);
    // The simulator loses its network and leaves the broker ("offline"), or comes back ("online"),
    // its state kept. Each returns once the simulator has acted on it.
    void dropDevice(std::size_t handle);
    void returnDevice(std::size_t handle);

    // A simulator's output so far, and waiting for a piece of it.
    std::string deviceLog(std::size_t handle) const;
    bool waitForDeviceLog(std::size_t handle, const std::string& fragment, double seconds = 10.0) const;
    // Every network the simulator decoded so far, in order.
    std::vector<DecodedNetwork> decodedNetworks(std::size_t handle) const;

    CloudClient& client() { return *client_; }
    int brokerPort() const { return brokerPort_; }
    int cloudPort() const { return cloudPort_; }
    std::string caFile() const { return stateDir() + "/state/ca.pem"; }
    const std::string& stateDir() const { return state_.path(); }
    std::string logs() const;
    // The process id of everything started so far (the broker, the cloud, devices), stopped or not.
    std::vector<int> pids() const;

    // The whole road for an SDK in this process: the broker, the cloud, an account owning a
    // simulated air cleaner (started with `deviceArgs`), and the SDK's environment set for them.
    void startRoad(const std::string& mobile, const std::string& password, const std::string& deviceId,
                   const std::string& deviceKey, std::vector<std::string> deviceArgs = {});

    // Points the SDK of this process at these peers through its settings' environment variables:
    // both API hosts, both web hosts (the SMNT parameters) and the crash host at the cloud, both push hosts and the
    // push port at the broker, the cloud's CA file as the trusted one.
    void exportSdkEnvironment() const;

private:
    void signalDevice(std::size_t handle, int signal);

    testsupport::TempDir state_{"localcloud-test"};
    int brokerPort_ = testsupport::freeLoopbackPort();
    std::vector<std::string> brokerAddresses_{"127.0.0.1"};
    std::optional<std::size_t> broker_;
    std::string brokerLogFile_;
    int cloudPort_ = 0;
    std::optional<std::size_t> cloud_;  // its process handle
    std::vector<std::string> logFiles_;
    std::vector<std::unique_ptr<testsupport::ChildProcess>> processes_;
    std::map<std::size_t, std::string> deviceLogs_;  // process handle -> its log file
    std::unique_ptr<CloudClient> client_;
};

// A phone's push channel: MQTT 3.1, client id "105B", token and password; never subscribes.
class PhoneClient {
public:
    PhoneClient();
    ~PhoneClient();
    PhoneClient(const PhoneClient&) = delete;
    PhoneClient& operator=(const PhoneClient&) = delete;

    // The broker's CONNACK code (0 accepted), or -1 when none came in time.
    int connect(int port, const std::string& token, const std::string& password);
    bool waitForTopic(const std::function<bool(const std::string&)>& match, double seconds = 10.0);
    std::vector<std::string> topics() const;

private:
    mosquitto* client_ = nullptr;
    mutable std::mutex mutex_;  // the client's network thread appends while the test reads
    std::vector<std::string> topics_;
    int connack_ = -1;
};

}  // namespace localcloudtest
