#pragma once
// A test with a fresh data root and the SDK pointed at a loopback HTTPS server that it trusts: the
// test API host, push host and crash host are the server, the CA file is the server's authority,
// the application key and secret are known, and the network is a fake Wi-Fi.
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/Reachability.h"
#include "platform/RunLoop.h"
#include "sdk/Config/VLAPIManager.h"
#include "tests/support/TestHttpsServer.h"
#include "tests/support/TestSupport.h"

namespace testsupport {

class SdkServerTest : public PlatformTest {
protected:
    static constexpr const char* kAppKey = "TESTKEY";
    static constexpr const char* kSecret = "TESTSECRET";

    void SetUp() override {
        PlatformTest::SetUp();
        server = std::make_unique<TestHttpsServer>();
        server->setSigningSecret(std::string(kSecret));
        ::setenv("VELMORA_API_HOST_TEST", server->host().c_str(), 1);
        ::setenv("VELMORA_PUSH_HOST_TEST", "127.0.0.1", 1);
        ::setenv("VELMORA_CRASH_HOST", server->host().c_str(), 1);
        ::setenv("VELMORA_CA_FILE", server->caFile().c_str(), 1);
        platform::Reachability::setProvider(std::make_shared<platform::FakeReachability>());
        manager = VLAPIManager::shareAPIManager();
        manager->setDebugKey(kAppKey);
        manager->setDebugSecret(kSecret);
        manager->setCompanyID("105B");
    }

    void TearDown() override {
        server->stop();
        PlatformTest::TearDown();
        server.reset();
    }

    // The server path of an API path ("/user/login" -> "/v2.0/user/login").
    static std::string api(const std::string& path) { return "/v2.0" + path; }

    // Answers an API path with an envelope.
    void reply(const std::string& path, const std::string& code, const nlohmann::json& data = nullptr,
               const std::string& message = "") {
        nlohmann::json body = {{"result_code", code}, {"result_message", message}};
        if (!data.is_null()) body["result_data"] = data;
        server->onJSON(api(path), body);
    }

    std::unique_ptr<TestHttpsServer> server;
    std::shared_ptr<VLAPIManager> manager;
};

}  // namespace testsupport
