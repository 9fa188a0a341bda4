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

    // The demo account with one bound device; returns a live token.
    std::string makeAccountWithDevice(const std::string& mobile, const std::string& password,
                                      const std::string& deviceId, const std::string& deviceKey);
    std::string login(const std::string& mobile, const std::string& password);

private:
    int port_;
    std::string caFile_;
};

class Peers {
public:
    Peers();
    ~Peers();

    // mosquitto with the plug-in, reading the cloud's store, on brokerPort() (chosen up front, so
    // that the cloud and devices may start first). Started again after a stop on the same port.
    void startBroker();
    void stopBroker();
    // SIGKILL to the broker's process id, as a crash.
    void killBroker();
    // The log of the broker's current run.
    std::string brokerLog() const;
    void startCloud(std::vector<std::string> extraArgs = {"--test-endpoints", "1"});
    // A simulated air cleaner; `softApPort` 0 means no soft-AP listener.
    // Returns a handle for stopProcess().
    std::size_t startDevice(const std::string& deviceId, const std::string& deviceKey, bool provisioning = false,
                            int softApPort = 0, std::vector<std::string> extraArgs = {});
    void stopProcess(std::size_t handle) { processes_.at(handle)->stop(); }

    CloudClient& client() { return *client_; }
    int brokerPort() const { return brokerPort_; }
    int cloudPort() const { return cloudPort_; }
    std::string caFile() const { return stateDir() + "/state/ca.pem"; }
    const std::string& stateDir() const { return state_.path(); }
    std::string logs() const;

    // The whole road for an SDK in this process: the broker, the cloud, an account owning a
    // simulated air cleaner (started with `deviceArgs`), and the SDK's environment set for them.
    void startRoad(const std::string& mobile, const std::string& password, const std::string& deviceId,
                   const std::string& deviceKey, std::vector<std::string> deviceArgs = {});

    // Points the SDK of this process at these peers through its settings' environment variables:
    // both API hosts and the crash host at the cloud, both push hosts and the push port at the
    // broker, the cloud's CA file as the trusted one.
    void exportSdkEnvironment() const;

private:
    testsupport::TempDir state_{"localcloud-test"};
    int brokerPort_ = testsupport::freeLoopbackPort();
    std::optional<std::size_t> broker_;
    std::string brokerLogFile_;
    int cloudPort_ = 0;
    std::vector<std::string> logFiles_;
    std::vector<std::unique_ptr<testsupport::ChildProcess>> processes_;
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
