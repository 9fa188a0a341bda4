#include "sdk/Tool/VLMqtt.h"

#include <mutex>

#include "platform/Application.h"
#include "platform/NotificationCenter.h"
#include "platform/Queue.h"
#include "platform/Reachability.h"
#include "platform/Settings.h"
#include "sdk/API/VLLog+Remote.h"
#include "sdk/API/VLTokenRefresher.h"
#include "sdk/Account/VLAccount.h"
#include "sdk/Account/VLToken.h"
#include "sdk/Config/VLAPIManager.h"
#include "sdk/MQTTKit/MQTTClient.h"
#include "sdk/Model/VLResultCode.h"
#include "sdk/Tool/VLLog.h"

namespace {

constexpr uint16_t kDefaultPushPort = 1886;
constexpr size_t kMinimumTokenLength = 32;
constexpr double kAttemptWindowSeconds = 1.0;
// CONNACK return codes of MQTT 3.1 that refuse the user name and password.
constexpr int kRefusedBadCredentials = 4;
constexpr int kRefusedNotAuthorised = 5;

size_t characterCount(const std::string& utf8) {
    size_t count = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) != 0x80) ++count;
    }
    return count;
}

// Connection lines tell whether a token and a password were there, never what they are.
std::string shown(const std::optional<std::string>& secret) {
    if (!secret) return "(null)";
    return secret->empty() ? "" : "***";
}

std::string credentialsText(const std::shared_ptr<VLToken>& token) {
    return "token:" + shown(token ? token->access_token : std::nullopt) +
           ",password:" + shown(token ? token->password : std::nullopt);
}

// "host" or "host:port"; a port given with the host wins over the port setting.
std::pair<std::string, uint16_t> pushEndpoint() {
    std::string host = VLAPIManager::shareAPIManager()->mqttPushURL();
    uint16_t port = VLMqtt::pushPort();
    auto colon = host.rfind(':');
    if (colon != std::string::npos && host.find(':') == colon && colon + 1 < host.size() &&
        host.find_first_not_of("0123456789", colon + 1) == std::string::npos && host.size() - colon - 1 <= 5) {
        unsigned long value = std::stoul(host.substr(colon + 1));
        if (value > 0 && value <= 65535) {
            port = uint16_t(value);
            host.resize(colon);
        }
    }
    return {host, port};
}

class Channel {
public:
    static Channel& shared() {
        static Channel* channel = new Channel();  // lives for the process, like the link
        return *channel;
    }

    std::shared_ptr<MQTTClient> client() {
        {
            std::lock_guard lock(mutex_);
            if (client_) return client_;
        }
        // Made and set up with no lock of the channel held: the client's library takes its own
        // locks here, and calls the channel's completion block with them held, so the channel's
        // lock is only ever taken after the library's, never before. Two first callers may both
        // make one; the first installed is the client for good.
        auto made = MQTTClient::make(VLAPIManager::shareAPIManager()->companyID());
        made->setPort(VLMqtt::pushPort());
        // Each attempt, the first and every reconnect, takes the token stored at that moment, so
        // that a refreshed token is used as soon as it is saved.
        made->setCredentialsProvider([this] {
            auto token = VLToken::loadToken();
            std::lock_guard lock(mutex_);
            linkToken_ = token ? token->access_token : std::nullopt;
            if (!token) return MQTTClient::Credentials{};
            return MQTTClient::Credentials{token->access_token, token->password};
        });
        std::lock_guard lock(mutex_);
        if (!client_) client_ = std::move(made);
        return client_;
    }

    void connect() {
        auto token = VLToken::loadToken();
        if (!token || !token->access_token || characterCount(*token->access_token) < kMinimumTokenLength) {
            VLLog::saveLog("MQTT connect error," + credentialsText(token));
            return;
        }
        auto mqtt = client();
        if (mqtt->connected()) {
            // A link made with another account's token would keep delivering that account's
            // devices: a sign-in as someone else renews it.
            bool sameToken;
            {
                std::lock_guard lock(mutex_);
                sameToken = linkToken_ == token->access_token;
            }
            if (!sameToken) {
                VLLog::saveLog("MQTT will reconnect with the new token," + credentialsText(token));
                mqtt->setUsername(token->access_token);
                mqtt->setPassword(token->password);
                mqtt->reconnect();
                return;
            }
            VLLog::saveLog("MQTT have connected," + credentialsText(token));
            return;
        }
        unsigned long attempt;
        {
            std::lock_guard lock(mutex_);
            if (isConnecting_) return;
            isConnecting_ = true;
            attempt = ++attempt_;
        }
        VLLog::saveLog("MQTT will connect to server," + credentialsText(token));
        mqtt->setUsername(token->access_token);
        mqtt->setPassword(token->password);
        auto [host, port] = pushEndpoint();
        if (!host.empty()) {
            mqtt->setPort(port);
            mqtt->connectToHost(host, [this](int rc) {
                if (rc == 0) {
                    VLLog::saveLog("MQTT did connect");
                    platform::NotificationCenter::defaultCenter()->post(VLMqttConnectedNotification);
                } else if (rc == kRefusedBadCredentials || rc == kRefusedNotAuthorised) {
                    refreshRefusedToken();
                }
                std::lock_guard lock(mutex_);
                isConnecting_ = false;
            });
        }
        platform::Queue::main()->after(kAttemptWindowSeconds, [this, attempt] { reestConnecting(attempt); });
    }

    void disconnect() {
        VLLog::saveLog("MQTT will disconnect from server");
        auto mqtt = client();
        if (mqtt->connected()) {
            mqtt->disconnectWithCompletionHandler([](int) { VLLog::saveLog("MQTT did disconnect"); });
        } else {
            VLLog::saveLog("MQTT is not connected");
        }
    }

    // Installed at once on the calling thread: the last installation wins, whatever the threads.
    void install(VLMqttMessageBlock messageBlock, VLMqttPayloadBlock payloadBlock, bool withPayload) {
        client()->setMessageHandler([=](const std::shared_ptr<MQTTMessage>& message) {
            platform::Queue::main()->async([=] { deliver(messageBlock, payloadBlock, withPayload, *message); });
        });
    }

private:
    Channel() {
        foreground_ = platform::NotificationCenter::defaultCenter()->addObserver(
            platform::ApplicationNotification::WillEnterForeground,
            [this](const platform::Notification&) { enterForeground(); });
        platform::Reachability::startMonitoring(
            [this](platform::ReachabilityStatus status) { reachabilityChanged(status); });
    }

    // Main queue.
    static void deliver(const VLMqttMessageBlock& messageBlock, const VLMqttPayloadBlock& payloadBlock,
                        bool withPayload, const MQTTMessage& message) {
        auto command = std::make_shared<VLHardwareCMD>(message.topic);
        if (withPayload) {
            VLLog::log("MQTT推送topic:%s\npayload:%s", message.topic.c_str(),
                       message.payloadString().value_or("(null)").c_str());
        } else {
            VLLog::log("MQTT推送:\n%s", message.topic.c_str());
        }
        // A topic that is not a device message path has nothing for a screen to read.
        if (!command->deviceID) return;
        if (payloadBlock) {
            payloadBlock(message.topic, message.payload, command);
        } else if (messageBlock) {
            messageBlock(message.topic, command);
        }
    }

    // Client's queue. The broker refuses a token that has run out; the pipeline would refresh it
    // only when some request happens to be made, so the refusal starts the single refresh itself,
    // and the next attempt, which takes the stored token, signs in with the new one.
    void refreshRefusedToken() {
        auto refused = client()->username();
        auto stored = VLToken::loadToken();
        // A token already replaced needs nothing: the next attempt takes the stored one.
        if (!refused || !stored || stored->access_token != refused) return;
        {
            std::lock_guard lock(mutex_);
            // The cloud would not refresh this one: only a new sign-in brings a token again.
            if (unrefreshable_ == refused) return;
        }
        VLLog::saveLog("MQTT refused the token, refreshing it");
        VLTokenRefresher::refresh(nullptr, [this, refused](const platform::Error& error) {
            if (!VLResultCode::isTokenError(error.code)) return;
            std::lock_guard lock(mutex_);
            unrefreshable_ = refused;
        });
    }

    void reestConnecting(unsigned long attempt) {
        std::lock_guard lock(mutex_);
        if (attempt == attempt_) isConnecting_ = false;
    }

    void enterForeground() {
        if (!client()->connected()) {
            connect();
        } else {
            platform::NotificationCenter::defaultCenter()->post(VLMqttConnectedNotification);
        }
    }

    // Main queue. The first report only tells the state at the start; later reports of a usable
    // network renew the link, connected or not.
    void reachabilityChanged(platform::ReachabilityStatus status) {
        bool monitored;
        {
            std::lock_guard lock(mutex_);
            monitored = isMonitored_;
            isMonitored_ = true;
        }
        bool reachable =
            status == platform::ReachabilityStatus::ViaWWAN || status == platform::ReachabilityStatus::ViaWiFi;
        if (reachable && monitored && VLAccount::haveToken()) client()->reconnect();
    }

    // The client is made from the main queue and global queues, and the attempt flag and the
    // link's token are written from the main queue and from the client's queue. Nothing is called
    // while it is held.
    std::mutex mutex_;
    std::shared_ptr<MQTTClient> client_;
    // The token of the latest connection attempt: the link's, while connected.
    std::optional<std::string> linkToken_;
    bool isConnecting_ = false;
    unsigned long attempt_ = 0;
    bool isMonitored_ = false;
    std::optional<std::string> unrefreshable_;  // the token the cloud refused to refresh
    std::unique_ptr<platform::ObserverToken> foreground_;
};

}  // namespace

namespace VLMqtt {

void sharedVLMqtt() { Channel::shared(); }
void connect() { Channel::shared().connect(); }
void disconnect() { Channel::shared().disconnect(); }
void receiveMessage(VLMqttMessageBlock block) { Channel::shared().install(std::move(block), nullptr, false); }
void receive(VLMqttPayloadBlock block) { Channel::shared().install(nullptr, std::move(block), true); }
bool isConnected() { return Channel::shared().client()->connected(); }
std::shared_ptr<MQTTClient> client() { return Channel::shared().client(); }

uint16_t pushPort() {
    auto text = platform::Settings::value("VelmoraPushPort", "VELMORA_PUSH_PORT");
    if (!text) return kDefaultPushPort;
    try {
        size_t used = 0;
        unsigned long value = std::stoul(*text, &used);
        if (used == text->size() && value > 0 && value <= 65535) return uint16_t(value);
    } catch (const std::exception&) {
    }
    return kDefaultPushPort;
}

}  // namespace VLMqtt
