/*
 * Starts the broker, the cloud and simulated devices as child processes sharing one temporary
 * state directory, and gives the test its own clients for them. Peers owns every ChildProcess in
 * processes_; an index into that vector is the handle tests pass back, and broker_ and cloud_ hold
 * the indexes of the current broker and cloud runs. Every log file is listed in logFiles_ so that
 * failure messages carry all output. CloudClient signs and posts form requests over HTTPS verified
 * against the cloud's CA file. PhoneClient connects over MQTT on the library's network thread and
 * records what arrives under a mutex the test reads through.
 */
#include "tests/support/LocalCloudPeers.h"

#include <cstdlib>

#include <gtest/gtest.h>
#include <httplib.h>
#include <mosquitto.h>
#include <openssl/evp.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/Bytes.h"
#include "tests/support/SigpipeHeldBack.h"

namespace localcloudtest {

namespace {
// Hashes the whole text in one EVP_Digest call; `length` comes back as the digest's own size (16
// bytes for MD5, 32 for SHA-256), so the hex has 32 or 64 digits.
std::string digestHex(const std::string& text, const EVP_MD* type, bool upperCase) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, type, nullptr);
    return upperCase ? testsupport::upperHex(digest, length) : testsupport::hex(digest, length);
}
}  // namespace

// Lower case unless asked; sign() asks for upper case.
std::string md5(const std::string& text, bool upperCase) { return digestHex(text, EVP_md5(), upperCase); }

// Lower-case SHA-256 hex, 64 digits, the form DecodedNetwork::passwordSha256 is compared against.
std::string passwordDigest(const std::string& password) { return digestHex(password, EVP_sha256(), false); }

// Params is a std::map, so the pairs are appended in sorted key order. Example: secret "S" and
// {b:"2", a:"1"} give md5("Sa1b2S") in upper case; an empty value adds only its key.
std::string sign(const Params& params, const std::string& secret) {
    std::string text = secret;
    for (const auto& [key, value] : params) text += key + value;
    return md5(text + secret, true);
}

CloudClient::CloudClient(int port, std::string caFile) : port_(port), caFile_(std::move(caFile)) {}

// Always returns JSON: a transport failure becomes {"transport_error": ...}, and a body that is
// not JSON becomes a discarded value because parsing is told not to throw. The HTTP status is not
// looked at.
nlohmann::json CloudClient::postRaw(const std::string& fullPath, const Params& params) {
    // The cloud may close a connection at once (no room for it) while the client still handshakes or
    // writes; its goodbye as it goes writes too. Held back until the client has gone.
    testsupport::SigpipeHeldBack held;
    // A new connection for every request.
    httplib::SSLClient client("127.0.0.1", port_);
    client.set_ca_cert_path(caFile_.c_str());
    client.enable_server_certificate_verification(true);
    // As curl does for the SDK: a request leaves as two TLS records, the second held back otherwise.
    client.set_tcp_nodelay(true);
    // The map's pairs become a form-encoded body.
    httplib::Params form(params.begin(), params.end());
    auto response = client.Post(fullPath.c_str(), form);
    if (!response) return {{"transport_error", httplib::to_string(response.error())}};
    return nlohmann::json::parse(response->body, nullptr, false);
}

// The fixed common fields overwrite any caller-supplied keys of the same names, and all of them
// are signed with the caller's; "sign" is set only after signing, so it is not part of its own
// input.
nlohmann::json CloudClient::post(const std::string& path, Params params, const std::string& key,
                                 const std::string& secret) {
    params["app_key"] = key;
    params["company_id"] = "105B";
    params["format"] = "json";
    params["timestamp"] = "2026-12-12 20:00:00";
    params["imei"] = "8B3F2C1A-0D4E-4F5A-9B6C-7D8E9F0A1B2C";
    params["language"] = "en-US";
    params["location"] = "";
    params["sign"] = sign(params, secret);
    return postRaw("/v2.0" + path, params);
}

std::string CloudClient::makeAccountWithDevice(const std::string& mobile, const std::string& password,
                                               const std::string& deviceId, const std::string& deviceKey,
                                               const std::string& type) {
    // Goes to "/local/demo" through postRaw, unsigned.
    auto reply = local("/demo", {{"mobile", mobile},
                                 {"password", password},
                                 {"device_id", deviceId},
                                 {"device_key", deviceKey},
                                 {"type", type}});
    // A non-fatal check: on failure the test goes on to the login, which then fails too with its
    // own reply printed.
    EXPECT_EQ(reply.value("result_code", ""), "0") << reply.dump();
    return login(mobile, password);
}

std::string CloudClient::login(const std::string& mobile, const std::string& password) {
    // The password travels as its lower-case MD5.
    auto reply = post("/user/login", {{"account", mobile}, {"password", md5(password)}});
    EXPECT_EQ(reply.value("result_code", ""), "0") << reply.dump();
    // An empty token when the reply has no result_data or no access_token.
    return reply.contains("result_data") ? reply["result_data"].value("access_token", "") : "";
}

// Walks result_data as an array of groups, each with a "devices" array; the first entry whose id
// matches decides, online being true only for 1. Non-object groups and entries are skipped; none
// when result_data is not an array or no entry matches.
std::optional<bool> CloudClient::deviceOnline(const std::string& token, const std::string& deviceId) {
    auto reply = post("/device/list", {{"token", token}});
    auto groups = reply.value("result_data", nlohmann::json::array());
    if (!groups.is_array()) return std::nullopt;
    for (const auto& group : groups) {
        if (!group.is_object()) continue;
        for (const auto& d : group.value("devices", nlohmann::json::array())) {
            if (d.is_object() && d.value("id", "") == deviceId) return d.value("online", 0) == 1;
        }
    }
    return std::nullopt;
}

// state_ is the first member, so the directory exists before this body makes the "state"
// subdirectory, where the cloud's store and caFile() live.
Peers::Peers() { std::filesystem::create_directories(stateDir() + "/state"); }

// Newest first: with the usual start order that stops devices before the cloud and the broker.
Peers::~Peers() {
    // Devices first, so their goodbyes still reach the broker; then the cloud and the broker.
    for (auto it = processes_.rbegin(); it != processes_.rend(); ++it) (*it)->stop();
    // The cloud and the simulator run sanitized: what they report belongs to the test.
    std::string all = logs();
    // Each marker found anywhere in any log is a non-fatal failure printed with all logs.
    for (const char* finding :
         {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "WARNING: ThreadSanitizer"}) {
        EXPECT_EQ(all.find(finding), std::string::npos) << all;
    }
}

void Peers::startBroker() {
    // The configuration is rewritten at every start, so addresses added since the last start are
    // used now.
    std::string config = stateDir() + "/mosquitto.conf";
    std::ofstream out(config);
    // One listener line per address, all on the same port chosen when Peers was made.
    for (const auto& address : brokerAddresses_) out << "listener " << brokerPort_ << " " << address << "\n";
    out << "allow_anonymous false\n"
        << "use_username_as_clientid true\n"
        << "persistence false\n"
        << "log_type all\n"
        << "plugin " << LOCALCLOUD_BROKER_PLUGIN << "\n"
        << "plugin_opt_store " << stateDir() << "/state/cloud.sqlite\n";
    // Keeps mosquitto, when started as root, from switching to another user.
    if (::geteuid() == 0) out << "user root\n";
    out.close();
    // Named by the process count, so each run has its own log and brokerLog() reads only the
    // newest.
    brokerLogFile_ = stateDir() + "/mosquitto-" + std::to_string(processes_.size()) + ".log";
    logFiles_.push_back(brokerLogFile_);
    processes_.push_back(std::make_unique<testsupport::ChildProcess>(
        std::vector<std::string>{VELMORA_MOSQUITTO, "-c", config}, logFiles_.back()));
    // The earlier run's entry stays in processes_; only broker_ moves on.
    broker_ = processes_.size() - 1;
    // On failure this returns from startBroker only; the caller goes on.
    ASSERT_TRUE(testsupport::waitForPort(brokerPort_)) << logs();
}

void Peers::stopBroker() {
    // Nothing happens when no broker has been started; the same holds for killBroker.
    if (broker_) processes_.at(*broker_)->stop();
}

void Peers::killBroker() {
    if (broker_) killProcess(*broker_);
}

void Peers::startRoad(const std::string& mobile, const std::string& password, const std::string& deviceId,
                      const std::string& deviceKey, std::vector<std::string> deviceArgs) {
    // The account and its device binding are made before the simulator starts.
    startBroker();
    startCloud();
    client().makeAccountWithDevice(mobile, password, deviceId, deviceKey);
    startDevice(deviceId, deviceKey, false, 0, std::move(deviceArgs));
    // Last, because cloudPort_ is only known once startCloud has succeeded.
    exportSdkEnvironment();
}

void Peers::exportSdkEnvironment() const {
    // overwrite set to 1, so earlier values in this process's environment are replaced.
    std::string cloud = "127.0.0.1:" + std::to_string(cloudPort_);
    for (const char* name : {"VELMORA_API_HOST_PRODUCTION", "VELMORA_API_HOST_TEST", "VELMORA_CRASH_HOST",
                             "VELMORA_APPSTORE_HOST", "VELMORA_WEB_HOST_PRODUCTION", "VELMORA_WEB_HOST_TEST"}) {
        ::setenv(name, cloud.c_str(), 1);
    }
    ::setenv("VELMORA_PUSH_HOST_PRODUCTION", "127.0.0.1", 1);
    ::setenv("VELMORA_PUSH_HOST_TEST", "127.0.0.1", 1);
    ::setenv("VELMORA_PUSH_PORT", std::to_string(brokerPort_).c_str(), 1);
    ::setenv("VELMORA_CA_FILE", caFile().c_str(), 1);
}

std::string Peers::brokerLog() const {
    // The whole file as it stands now; nothing is read when no broker has run, since the path is
    // empty.
    std::ifstream in(brokerLogFile_);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

namespace {

// Whether the server on `port` proves itself with a certificate of the authority in `caFile`: a
// port that was free when it was chosen may have gone to another test's server since.
bool answersWithCertificateOf(int port, const std::string& caFile) {
    // A verified handshake succeeds only against a server holding a certificate of this authority;
    // any HTTP reply, even an error status, then counts as a yes.
    testsupport::SigpipeHeldBack held;  // as in CloudClient::postRaw
    httplib::SSLClient client("127.0.0.1", port);
    client.set_ca_cert_path(caFile.c_str());
    client.enable_server_certificate_verification(true);
    // Bounds the wait at five seconds when nothing accepts the connection.
    client.set_connection_timeout(5);
    return static_cast<bool>(client.Get("/lookup"));
}

}  // namespace

// The default arguments, and no launcher.
void Peers::startCloud(std::vector<std::string> extraArgs) { startCloud(std::move(extraArgs), {}); }

// -1 when no cloud has been started.
int Peers::cloudPid() const { return cloud_ ? processes_.at(*cloud_)->pid() : -1; }

void Peers::startCloud(std::vector<std::string> extraArgs, const std::vector<std::string>& launcher) {
    // Pushed once, so all attempts write to the same cloud.log entry.
    logFiles_.push_back(stateDir() + "/cloud.log");
    // Up to five attempts, each on a freshly chosen port.
    for (int attempt = 0; attempt < 5; ++attempt) {
        cloudPort_ = testsupport::freeLoopbackPort();
        // Launcher words first, so the launcher runs the cloud's command.
        std::vector<std::string> argv = launcher;
        for (const std::string& word :
             {std::string(LOCALCLOUD_BINARY), std::string("--state"), stateDir() + "/state", std::string("--port"),
              std::to_string(cloudPort_), std::string("--broker-port"), std::to_string(brokerPort_)}) {
            argv.push_back(word);
        }
        argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
        processes_.push_back(std::make_unique<testsupport::ChildProcess>(argv, logFiles_.back()));
        // running() is checked last: a process that exited while another server answered on the
        // port is not taken for the cloud.
        if (testsupport::waitForPort(cloudPort_) && answersWithCertificateOf(cloudPort_, caFile()) &&
            processes_.back()->running()) {
            client_ = std::make_unique<CloudClient>(cloudPort_, caFile());
            cloud_ = processes_.size() - 1;
            return;
        }
        // The failed attempt stays in processes_, stopped.
        processes_.back()->stop();  // another server took the port first: try another one
    }
    // After five failures client_ stays as it was, so client() has nothing new to return.
    FAIL() << "the cloud did not start" << logs();
}

void Peers::pauseCloud(bool paused) {
    // ASSERT returns from this function when no cloud has been started.
    ASSERT_TRUE(cloud_) << "no cloud started";
    ::kill(processes_.at(*cloud_)->pid(), paused ? SIGSTOP : SIGCONT);
}

void Peers::stopCloud() {
    ASSERT_TRUE(cloud_) << "no cloud started";
    // Resumes a paused cloud first so that it can act on the stop.
    pauseCloud(false);
    processes_.at(*cloud_)->stop();
}

std::size_t Peers::startDevice(const std::string& deviceId, const std::string& deviceKey, bool provisioning,
                               int softApPort, std::vector<std::string> extraArgs) {
    DeviceOptions options;
    options.provisioning = provisioning;
    options.softApPort = softApPort;
    options.extraArgs = std::move(extraArgs);
    return startDevice(deviceId, deviceKey, options);
}

std::size_t Peers::startDevice(const std::string& deviceId, const std::string& deviceKey,
                               const DeviceOptions& options) {
    // The handle in the name gives a restarted device with the same id a log of its own.
    std::string logFile = stateDir() + "/device-" + deviceId + "-" + std::to_string(processes_.size()) + ".log";
    logFiles_.push_back(logFile);
    std::vector<std::string> argv = options.launcher;
    auto add = [&argv](const std::string& name, const std::string& value) {
        argv.push_back("--" + name);
        argv.push_back(value);
    };
    auto addPort = [&add](const std::string& name, int port) {
        // Ports of 0 or less, and empty texts below, leave the flag out so the simulator keeps its
        // default.
        if (port > 0) add(name, std::to_string(port));
    };
    auto addText = [&add](const std::string& name, const std::string& value) {
        if (!value.empty()) add(name, value);
    };
    argv.push_back(AIRCLEANER_SIM_BINARY);
    add("device-id", deviceId);
    add("device-key", deviceKey);
    add("broker-port", std::to_string(brokerPort_));
    addText("broker-host", options.brokerHost);
    addText("type", options.type);
    addPort("time-scale", options.timeScale);
    // provisioning and softap-port are always passed, 0 included.
    add("provisioning", options.provisioning ? "1" : "0");
    add("softap-port", std::to_string(options.softApPort));
    // One listenHost for all four listeners.
    for (const char* host : {"softap-host", "smnt-host", "length-host", "lan-host"}) addText(host, options.listenHost);
    if (options.smnt) add("smnt", "1");
    addPort("smnt-port", options.smntPort);
    if (options.lengthChannel) add("length-channel", "1");
    addPort("length-port", options.lengthPort);
    addPort("echo-port", options.echoPort);
    addText("smartlink-key", options.smartLinkKey);
    addText("multicast-interface", options.multicastInterface);
    addPort("lan-port", options.lanPort);
    argv.insert(argv.end(), options.extraArgs.begin(), options.extraArgs.end());
    std::vector<std::pair<std::string, std::string>> environment;
    if (!options.multicastKey.empty()) environment.emplace_back("AIRCLEANER_MULTICAST_KEY", options.multicastKey);

    processes_.push_back(std::make_unique<testsupport::ChildProcess>(argv, logFile, environment));
    std::size_t handle = processes_.size() - 1;
    deviceLogs_[handle] = logFile;
    // A non-fatal check with the ten-second default; the handle is returned even when "ready"
    // never appeared.
    EXPECT_TRUE(waitForDeviceLog(handle, "aircleaner-sim: " + deviceId + " ready")) << logs();
    return handle;
}

void Peers::signalDevice(std::size_t handle, int signal) {
    // The simulator acknowledges each network signal once it has acted on it; waiting for that keeps
    // signals sent one after another in their order.
    const std::string taken = signal == SIGUSR1 ? " took SIGUSR1" : " took SIGUSR2";
    const std::string anyTaken = " took SIGUSR";
    // Counts acknowledgements before the signal so that older ones already in the log do not end
    // the wait.
    std::size_t before = testsupport::occurrences(deviceLog(handle), anyTaken);
    ::kill(processes_.at(handle)->pid(), signal);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Any " took SIGUSR" line ends the wait, whichever signal it names; polled every 5 ms for up
    // to 10 seconds.
    while (testsupport::occurrences(deviceLog(handle), anyTaken) <= before) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the simulator did not take" << taken << "\n" << logs();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void Peers::stopAll() {
    // Every process gets SIGTERM before any is waited for, so they shut down side by side rather
    // than one after another.
    for (auto it = processes_.rbegin(); it != processes_.rend(); ++it) {
        if ((*it)->running()) ::kill((*it)->pid(), SIGTERM);
    }
    for (auto it = processes_.rbegin(); it != processes_.rend(); ++it) (*it)->stop();
}

void Peers::killProcess(std::size_t handle) {
    ::kill(processes_.at(handle)->pid(), SIGKILL);
    processes_.at(handle)->stop();  // reaps it
}

std::vector<int> Peers::pids() const {
    std::vector<int> ids;
    // Stopped processes included, in start order.
    for (const auto& process : processes_) ids.push_back(process->pid());
    return ids;
}

void Peers::dropDevice(std::size_t handle) { signalDevice(handle, SIGUSR1); }

void Peers::returnDevice(std::size_t handle) { signalDevice(handle, SIGUSR2); }

std::string Peers::deviceLog(std::size_t handle) const {
    // at() throws std::out_of_range for a handle not started through startDevice, such as the
    // broker's or the cloud's.
    std::ifstream in(deviceLogs_.at(handle));
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

bool Peers::waitForDeviceLog(std::size_t handle, const std::string& fragment, double seconds) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The whole log is read again every 20 ms; a fragment written before the call also counts.
    while (deviceLog(handle).find(fragment) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::vector<DecodedNetwork> Peers::decodedNetworks(std::size_t handle) const {
    std::vector<DecodedNetwork> found;
    std::istringstream lines(deviceLog(handle));
    std::string line;
    while (std::getline(lines, line)) {
        // aircleaner-sim: <id> decoded <method> ssid-hex=<hex> ssid="..." password-sha256=<hex> password-bytes=<n>
        std::istringstream words(line);
        std::string program, id, decoded, method, ssidHex;
        // Lines with fewer than five words, or whose third word is not "decoded", are skipped.
        if (!(words >> program >> id >> decoded >> method >> ssidHex) || decoded != "decoded") continue;
        const std::string hexKey = "ssid-hex=";
        auto digest = line.find(" password-sha256=");
        auto bytes = line.find(" password-bytes=");
        if (ssidHex.rfind(hexKey, 0) != 0 || digest == std::string::npos || bytes == std::string::npos) continue;
        DecodedNetwork network;
        network.method = method;
        network.ssid = testsupport::text(testsupport::unhex(std::string_view(ssidHex).substr(hexKey.size())));
        // 17 is the length of " password-sha256="; the next 64 characters are the digest.
        network.passwordSha256 = line.substr(digest + 17, 64);
        // 16 is the length of " password-bytes="; stoul reads the leading digits after it.
        network.passwordBytes = std::stoul(line.substr(bytes + 16));
        found.push_back(network);
    }
    return found;
}

std::string Peers::logs() const {
    std::string text;
    for (const auto& file : logFiles_) {
        std::ifstream in(file);
        std::stringstream content;
        content << in.rdbuf();
        // A missing file adds only its header line.
        text += "==== " + file + "\n" + content.str();
    }
    return text;
}

PhoneClient::PhoneClient() {
    // Paired with mosquitto_lib_cleanup in the destructor, once per instance.
    mosquitto_lib_init();
    // `this` is the userdata both callbacks get back as `self`.
    client_ = mosquitto_new("105B", true, this);
    mosquitto_int_option(client_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V31);
    // Runs on the network thread started in connect(), hence the lock.
    mosquitto_connect_callback_set(client_, [](mosquitto*, void* self, int rc) {
        auto* phone = static_cast<PhoneClient*>(self);
        std::lock_guard lock(phone->mutex_);
        phone->connack_ = rc;
    });
    mosquitto_message_callback_set(client_, [](mosquitto*, void* self, const mosquitto_message* message) {
        auto* phone = static_cast<PhoneClient*>(self);
        std::lock_guard lock(phone->mutex_);
        phone->topics_.push_back(message->topic);
    });
}

PhoneClient::~PhoneClient() {
    // The network thread ends by itself once the goodbye is written; cancelling it could leave
    // the library's locks held.
    mosquitto_disconnect(client_);
    // false waits for the network thread to finish rather than cancelling it.
    mosquitto_loop_stop(client_, false);
    mosquitto_destroy(client_);
    mosquitto_lib_cleanup();
}

int PhoneClient::connect(int port, const std::string& token, const std::string& password) {
    mosquitto_username_pw_set(client_, token.c_str(), password.c_str());
    // The return code is not checked; failure shows as no CONNACK within the deadline and -1.
    mosquitto_connect(client_, "127.0.0.1", port, 60);
    mosquitto_loop_start(client_);
    // Polls every 10 ms for up to five seconds.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        {
            std::lock_guard lock(mutex_);
            if (connack_ >= 0) return connack_;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

bool PhoneClient::waitForTopic(const std::function<bool(const std::string&)>& match, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        // topics() hands back a copy, so `match` runs without the lock held; every topic since
        // construction is tried.
        for (const auto& topic : topics()) {
            if (match(topic)) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::vector<std::string> PhoneClient::topics() const {
    std::lock_guard lock(mutex_);
    return topics_;
}

}  // namespace localcloudtest
