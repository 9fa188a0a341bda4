#pragma once
// Screens that hear the push channel: the program's screens under the harness, signed in (a stored
// token), with the SDK's real push channel connected to a scripted MQTT peer that delivers topics
// as the platform's broker does.
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/RunLoop.h"
#include "sdk/Tool/VLMqtt.h"
#include "tests/app/AppScreenTest.h"
#include "tests/support/ScriptedMQTTPeer.h"

namespace apptest {

class PushScreenTest : public AppScreenTest {
protected:
    static constexpr const char* kToken = "0123456789abcdef0123456789abcdef";

    void SetUp() override {
        AppScreenTest::SetUp();
        ::setenv("VELMORA_PUSH_PORT", std::to_string(peer.port()).c_str(), 1);
        storeSignIn(kToken);
    }
    void TearDown() override {
        if (VLMqtt::isConnected()) VLMqtt::disconnect();
        platform::RunLoop::runFor(0.1);
        AppScreenTest::TearDown();
    }
    bool waitForLink() {
        return pumpUntil([] { return VLMqtt::isConnected(); });
    }
    // Delivers `topic` to whatever handler is installed. Deliveries keep their order, so a later
    // push whose effect shows proves that the earlier ones were handled.
    void push(const std::string& topic) { ASSERT_TRUE(peer.publish(topic)) << "no client connected"; }

    // A cloud device record as the list operation returns it.
    static nlohmann::json device(const std::string& id, bool online, const std::string& title = "",
                                 const std::string& type = "1", const std::string& s00 = "x,1,3,0,0000,0,1,0,1,0,4B") {
        return {{"id", id}, {"title", title}, {"type", type}, {"online", online ? 1 : 0}, {"s00", s00}};
    }
    void answerList(const std::vector<nlohmann::json>& devices) {
        nlohmann::json group = nlohmann::json::object();
        group["devices"] = devices;
        reply("/device/list", "0", nlohmann::json::array({group}));
    }

    testsupport::ScriptedMQTTPeer peer;
};

}  // namespace apptest
