// The local cloud's mosquitto 2.0 plug-in (plug-in API version 5).
//
// Who may connect: the cloud's own client (its service credential), a device (its id and key),
// and a phone (a live access token as user name and the account's password).
// What it delivers: every message a device publishes under its own path goes, without any
// subscription, to the phone sessions of the device's owner. Phones all use the company
// identifier as client id, which the broker would treat as one session taken over again and
// again; the listener therefore runs with "use_username_as_clientid true", so each phone session
// is named by its token and the owner's sessions are reached by the owner's tokens.
//
// A device's online state as its owner hears it follows the device's own connection: a CONNECT
// that was refused, or a session that another login with the device's key took over, leaves it
// unchanged when it goes. The cloud's own client hears the same, from the plug-in alone (see
// DevicePresence and the online topics in StoreSchema.h): the cloud learns who is online when it
// connects, and after the broker's start nobody is online until the device says so.
//
// Options: plugin_opt_store <path of the cloud's cloud.sqlite>.
// mosquitto calls every callback from its one main thread, so the plug-in holds no locks.
#include <cstring>
#include <exception>
#include <memory>
#include <string>

extern "C" {
#include <mosquitto.h>
#include <mosquitto_broker.h>
#include <mosquitto_plugin.h>
}

#include "localcloud/common/DevicePath.h"
#include "localcloud/common/LogText.h"
#include "localcloud/common/StoreSchema.h"
#include "localcloud/plugin/AccessStore.h"
#include "localcloud/plugin/DevicePresence.h"
#include "localcloud/plugin/SignInBackoff.h"

namespace {

using localcloud::AccessStore;
using localcloud::ClientKind;

struct Plugin {
    mosquitto_plugin_id_t* id = nullptr;
    std::unique_ptr<AccessStore> store;
    localcloud::DevicePresence presence;
    localcloud::SignInBackoff backoff;
};

Plugin* g_plugin = nullptr;

std::string usernameOf(mosquitto* client) {
    const char* name = mosquitto_client_username(client);
    return name ? name : "";
}

bool isOwnPath(const std::string& topic, const std::string& deviceId) {
    auto path = localcloud::DevicePath::parse(topic);
    return path && path->deviceId == deviceId;
}

void deliverToOwner(const std::string& deviceId, const std::string& topic, const void* payload, int payloadlen) {
    auto owner = g_plugin->store->ownerOf(deviceId);
    if (!owner) return;
    for (const auto& token : g_plugin->store->sessionTokensOf(*owner)) {
        // A session that is not connected simply does not get it.
        mosquitto_broker_publish_copy(token.c_str(), topic.c_str(), payloadlen, payload, 0, false, nullptr);
    }
}

void deliverOnlineWord(const std::string& deviceId, bool online) {
    std::string topic = "/" + deviceId + "/S-1/1/" + (online ? "1" : "0");
    deliverToOwner(deviceId, topic, nullptr, 0);
}

// To the cloud's own client alone; lost if it is not connected, as it asks again when it is.
void tellService(const std::string& deviceId, bool online) {
    std::string topic = localcloud::schema::kOnlineTopicPrefix + deviceId;
    mosquitto_broker_publish_copy(localcloud::schema::kServiceName, topic.c_str(), 1, online ? "1" : "0", 1, false,
                                  nullptr);
}

std::string addressOf(const mosquitto* client) {
    const char* address = mosquitto_client_address(client);
    return address ? address : "";
}

int checkSignIn(mosquitto_evt_basic_auth* event) {
    if (event->username == nullptr || event->password == nullptr) return MOSQ_ERR_AUTH;
    using localcloud::SignInBackoff;
    const std::string username = event->username;
    auto credential = g_plugin->store->credentialOf(username);
    const localcloud::SignInAttempt attempt{addressOf(event->client), username, event->password,
                                            credential ? credential->fingerprint() : std::string()};
    auto now = SignInBackoff::Clock::now();
    switch (g_plugin->backoff.judge(attempt, now)) {
    case SignInBackoff::Verdict::Refuse:
        // Refused without the slow check: the log said so when the wait began.
        return MOSQ_ERR_AUTH;
    case SignInBackoff::Verdict::Admit:
        mosquitto_log_printf(MOSQ_LOG_NOTICE,
                             "localcloud: let \"%s\" in from %s, held back, by the secret that last passed",
                             localcloud::logText(username).c_str(), localcloud::logText(attempt.address).c_str());
        break;
    case SignInBackoff::Verdict::Check:
        if (!credential || !credential->accepts(attempt.secret)) {
            auto wait = g_plugin->backoff.failed(attempt, now);
            mosquitto_log_printf(MOSQ_LOG_NOTICE,
                                 "localcloud: refused \"%s\" from %s; the next %lld ms refused unchecked",
                                 localcloud::logText(username).c_str(), localcloud::logText(attempt.address).c_str(),
                                 static_cast<long long>(wait.count()));
            return MOSQ_ERR_AUTH;
        }
        break;
    }
    if (!credential) return MOSQ_ERR_AUTH;
    g_plugin->backoff.succeeded(attempt, now);
    if (credential->kind == ClientKind::Device) g_plugin->presence.admitted(username, event->client);
    return MOSQ_ERR_SUCCESS;
}

int onBasicAuth(int, void* eventData, void*) {
    // Nothing may be thrown back into the broker.
    try {
        return checkSignIn(static_cast<mosquitto_evt_basic_auth*>(eventData));
    } catch (const std::exception& e) {
        mosquitto_log_printf(MOSQ_LOG_ERR, "localcloud: sign-in not checked: %s",
                             localcloud::logText(e.what()).c_str());
        return MOSQ_ERR_AUTH;
    }
}

int onAclCheck(int, void* eventData, void*) {
    auto* event = static_cast<mosquitto_evt_acl_check*>(eventData);
    std::string user = usernameOf(event->client);
    std::string topic = event->topic ? event->topic : "";
    switch (g_plugin->store->kindOf(user)) {
    case ClientKind::Service: return MOSQ_ERR_SUCCESS;
    case ClientKind::Device: {
        std::string commands = std::string(localcloud::schema::kCommandTopicPrefix) + user;
        if (event->access == MOSQ_ACL_WRITE) return isOwnPath(topic, user) ? MOSQ_ERR_SUCCESS : MOSQ_ERR_ACL_DENIED;
        return topic == commands ? MOSQ_ERR_SUCCESS : MOSQ_ERR_ACL_DENIED;
    }
    case ClientKind::Phone:
        if (event->access == MOSQ_ACL_UNSUBSCRIBE) return MOSQ_ERR_SUCCESS;
        // The push channel never subscribes or publishes; a subscription could follow other people's devices.
        if (event->access != MOSQ_ACL_READ) return MOSQ_ERR_ACL_DENIED;
        if (auto path = localcloud::DevicePath::parse(topic)) {
            auto account = g_plugin->store->sessionAccountOf(user);
            auto owner = g_plugin->store->ownerOf(path->deviceId);
            if (account && owner && *account == *owner) return MOSQ_ERR_SUCCESS;
        }
        return MOSQ_ERR_ACL_DENIED;
    }
    return MOSQ_ERR_ACL_DENIED;
}

// The cloud's own client asks who is online each time it connects.
void answerService() {
    for (const auto& deviceId : g_plugin->presence.onlineDevices()) tellService(deviceId, true);
}

int onMessage(int, void* eventData, void*) {
    auto* event = static_cast<mosquitto_evt_message*>(eventData);
    std::string user = usernameOf(event->client);
    if (event->topic == nullptr) return MOSQ_ERR_SUCCESS;
    ClientKind kind = g_plugin->store->kindOf(user);
    if (kind == ClientKind::Service && std::strcmp(event->topic, localcloud::schema::kOnlineQuestion) == 0) {
        answerService();
        return MOSQ_ERR_SUCCESS;
    }
    if (kind != ClientKind::Device) return MOSQ_ERR_SUCCESS;
    auto path = localcloud::DevicePath::parse(event->topic);
    if (!path || path->deviceId != user) return MOSQ_ERR_SUCCESS;
    if (path->sensor == "-1" && (path->data == "1" || path->data == "0")) {
        bool online = path->data == "1";
        if (g_plugin->presence.said(user, event->client, online)) tellService(user, online);
    }
    deliverToOwner(user, event->topic, event->payload, static_cast<int>(event->payloadlen));
    return MOSQ_ERR_SUCCESS;
}

int onDisconnect(int, void* eventData, void*) {
    // A device's will reaches subscribers but not plug-in message events: tell the owner here.
    auto* event = static_cast<mosquitto_evt_disconnect*>(eventData);
    auto departure = g_plugin->presence.disconnected(event->client);
    switch (departure.ending) {
    case localcloud::DevicePresence::Ending::NotAdmitted:
        // The broker raises this event for CONNECTs it refused as well: anyone may name a device.
        break;
    case localcloud::DevicePresence::Ending::TakenOver:
        // A newer login of the device took this connection's place; the broker may have sent its
        // will to subscribers. The owner hears that the device is there all the same.
        if (departure.wasOnline) deliverOnlineWord(departure.deviceId, true);
        break;
    case localcloud::DevicePresence::Ending::Left:
        // Only once: a device that said goodbye itself has already been reported offline.
        if (departure.wasOnline) {
            deliverOnlineWord(departure.deviceId, false);
            tellService(departure.deviceId, false);
        }
        break;
    }
    return MOSQ_ERR_SUCCESS;
}

}  // namespace

extern "C" {

int mosquitto_plugin_version(int count, const int* versions) {
    for (int i = 0; i < count; ++i) {
        if (versions[i] == 5) return 5;
    }
    return -1;
}

int mosquitto_plugin_init(mosquitto_plugin_id_t* identifier, void** userdata, mosquitto_opt* options, int count) {
    std::string storePath;
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(options[i].key, "store") == 0 && options[i].value != nullptr) storePath = options[i].value;
    }
    if (storePath.empty()) {
        mosquitto_log_printf(MOSQ_LOG_ERR, "localcloud: plugin_opt_store is missing");
        return MOSQ_ERR_INVAL;
    }
    g_plugin = new Plugin;
    g_plugin->id = identifier;
    g_plugin->store = std::make_unique<AccessStore>(storePath);
    *userdata = g_plugin;
    mosquitto_callback_register(identifier, MOSQ_EVT_BASIC_AUTH, onBasicAuth, nullptr, nullptr);
    mosquitto_callback_register(identifier, MOSQ_EVT_ACL_CHECK, onAclCheck, nullptr, nullptr);
    mosquitto_callback_register(identifier, MOSQ_EVT_MESSAGE, onMessage, nullptr, nullptr);
    mosquitto_callback_register(identifier, MOSQ_EVT_DISCONNECT, onDisconnect, nullptr, nullptr);
    mosquitto_log_printf(MOSQ_LOG_INFO, "localcloud: plug-in reading %s", localcloud::logText(storePath).c_str());
    return MOSQ_ERR_SUCCESS;
}

int mosquitto_plugin_cleanup(void*, mosquitto_opt*, int) {
    if (g_plugin != nullptr) {
        mosquitto_callback_unregister(g_plugin->id, MOSQ_EVT_BASIC_AUTH, onBasicAuth, nullptr);
        mosquitto_callback_unregister(g_plugin->id, MOSQ_EVT_ACL_CHECK, onAclCheck, nullptr);
        mosquitto_callback_unregister(g_plugin->id, MOSQ_EVT_MESSAGE, onMessage, nullptr);
        mosquitto_callback_unregister(g_plugin->id, MOSQ_EVT_DISCONNECT, onDisconnect, nullptr);
        delete g_plugin;
        g_plugin = nullptr;
    }
    return MOSQ_ERR_SUCCESS;
}

}  // extern "C"
