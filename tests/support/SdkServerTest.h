#pragma once
// A test with a fresh data root and the SDK pointed at a loopback HTTPS server that it trusts: the
// test API host, push host and crash host are the server, the CA file is the server's authority,
// and the network is a fake Wi-Fi; then the SDK is started as a program starts it, with a known
// application key and secret (VLAPI::initWithIsFormalServer, which also wires the token refresh,
// the "10003" check and the version check).
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/Reachability.h"
#include "platform/RunLoop.h"
#include "sdk/API/VLAPI.h"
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
        pointAtServer();
        manager = VLAPIManager::shareAPIManager();
        startSDK();
    }

    // The server and the settings that lead to it; the configuration itself is not touched.
    void pointAtServer() {
        server = std::make_unique<TestHttpsServer>();
        server->setSigningSecret(std::string(kSecret));
        ::setenv("VELMORA_API_HOST_TEST", server->host().c_str(), 1);
        ::setenv("VELMORA_PUSH_HOST_TEST", "127.0.0.1", 1);
        ::setenv("VELMORA_CRASH_HOST", server->host().c_str(), 1);
        ::setenv("VELMORA_CA_FILE", server->caFile().c_str(), 1);
        platform::Reachability::setProvider(std::make_shared<platform::FakeReachability>());
    }

    // The SDK's start-up on the test server: company "105B", the known key and secret, no location.
    static void startSDK() {
        VLAPI::initWithIsFormalServer(false, std::string("105B"), std::string(kAppKey), std::string(kSecret),
                                      std::nullopt, std::nullopt, false);
    }

    void TearDown() override {
        // Also after a set-up that failed before the server was made: a crash here would leave the
        // test's folders behind.
        if (server) server->stop();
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
