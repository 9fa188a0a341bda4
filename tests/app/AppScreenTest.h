#pragma once
// Screens of the program under the harness, with the SDK pointed at a loopback HTTPS server that
// answers as the cloud would, a fake Wi-Fi and reachability, and English (or Chinese) texts.
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/CaptiveNetwork.h"
#include "platform/Reachability.h"
#include "platform/ui/TableView.h"
#include "tests/support/ScreenHarness.h"
#include "tests/support/TestHttpsServer.h"

class LHNavigationController;

namespace apptest {

class AppScreenTest : public testsupport::ScreenHarness {
protected:
    static constexpr const char* kSecret = "TESTSECRET";
    static constexpr const char* kHomeNetwork = "HomeNet";

    void SetUp() override;
    void TearDown() override;

    // Answers an API path ("/user/login") with an envelope.
    void reply(const std::string& path, const std::string& code, const nlohmann::json& data = nullptr);
    std::vector<testsupport::ReceivedRequest> requests(const std::string& path) const;
    // Waits (real time) until the path was asked `count` times and the replies were handled.
    bool waitForRequests(const std::string& path, size_t count = 1);
    // Runs the main queue until `condition` holds.
    bool pumpUntil(const std::function<bool()>& condition);

    // A screen of the "Login" storyboard as the root of the program's navigation controller.
    std::shared_ptr<LHNavigationController> showScene(const std::string& identifier);
    // A screen as the root of the program's navigation controller.
    std::shared_ptr<LHNavigationController> showInNavigation(const std::shared_ptr<platform::ViewController>& vc);

    // The first table of the front screen.
    std::shared_ptr<platform::TableView> frontTable() const;
    // The icon of the topmost overlay showing: "success.png", "error.png" or "info.png" (the
    // program's three), any other image as "other"; none without an overlay or an icon.
    std::optional<std::string> hudIcon() const;
    // Replaces the program's bundle by a copy whose Info has `changes` merged in.
    void useInfo(const nlohmann::json& changes);
    // Signed in as the program leaves it: a stored token with the account's password, for 2 hours.
    static void storeSignIn(const std::string& accessToken = std::string(32, 't'));

    std::unique_ptr<testsupport::TestHttpsServer> server;
    std::shared_ptr<platform::FakeReachability> reachability;
    std::shared_ptr<platform::FakeCaptiveNetwork> wifi;

private:
    std::unique_ptr<testsupport::TempDir> bundle_;
};

}  // namespace apptest
