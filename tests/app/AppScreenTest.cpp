#include "tests/app/AppScreenTest.h"

#include <cstdlib>
#include <filesystem>

#include "app/Classes/Login/LHLoginStoryboard.h"
#include "app/Classes/Other/LHNavigationController.h"
#include "app/Linux/Identity.h"
#include "platform/Bundle.h"
#include "platform/Files.h"
#include "platform/Locale.h"
#include "platform/RunLoop.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Storyboard.h"
#include "sdk/API/VLAPI.h"
#include "sdk/Account/VLToken.h"
#include "sdk/MQTTKit/MQTTClient.h"
#include "sdk/Tool/VLMqtt.h"

namespace apptest {

namespace fs = std::filesystem;

void AppScreenTest::SetUp() {
    ScreenHarness::SetUp();
    // The program's screens run as the program names itself.
    platform::ProgramIdentity::set(programIdentity());
    platform::Locale::setPreferredLanguages({"en-GB"});
    platform::Locale::setCurrentRegion("GB");
    server = std::make_unique<testsupport::TestHttpsServer>();
    server->setSigningSecret(std::string(kSecret));
    for (const char* name :
         {"VELMORA_API_HOST_TEST", "VELMORA_API_HOST_PRODUCTION", "VELMORA_CRASH_HOST", "VELMORA_APPSTORE_HOST"}) {
        ::setenv(name, server->host().c_str(), 1);
    }
    ::setenv("VELMORA_PUSH_HOST_TEST", "127.0.0.1", 1);
    ::setenv("VELMORA_PUSH_HOST_PRODUCTION", "127.0.0.1", 1);
    // Nothing listens there: the push channel's attempts fail on loopback and go nowhere else.
    ::setenv("VELMORA_PUSH_PORT", std::to_string(testsupport::freeLoopbackPort()).c_str(), 1);
    ::setenv("VELMORA_CA_FILE", server->caFile().c_str(), 1);
    // The program's default key set signs with this secret in the test server's eyes.
    ::setenv("TOLVANE_APP_SECRET_DEBUG", kSecret, 1);
    ::setenv("TOLVANE_APP_SECRET_RELEASE", kSecret, 1);
    reachability = std::make_shared<platform::FakeReachability>();
    platform::Reachability::setProvider(reachability);
    wifi = std::make_shared<platform::FakeCaptiveNetwork>(std::string(kHomeNetwork));
    platform::CaptiveNetwork::setProvider(wifi);
    // The SDK's start-up as the program makes it (which wires the token file and the refresh),
    // without location updates.
    VLAPI::initWithIsFormalServer(false, std::string("105B"), std::string("300715"), std::string(kSecret),
                                  std::string("300722"), std::string(kSecret), false);
    LHLoginStoryboard::registerScenes();
}

void AppScreenTest::TearDown() {
    // Also after a set-up that failed before the server was made: a crash here would leave the
    // test's folders behind.
    if (server) server->stop();
    // A screen that connected the push channel (the sign-in screen after signing in, a list or a
    // control screen as it appeared) leaves its loop trying on the client's queue, and each attempt
    // reads the token file, which makes the data root's folders again: the loop ends here, with the
    // attempt under way, before the data root goes.
    auto push = VLMqtt::client();
    push->disconnectWithCompletionHandler(nullptr);
    push->queue()->sync([] {});
    ScreenHarness::TearDown();
    platform::CaptiveNetwork::setProvider(nullptr);
    platform::Reachability::setProvider(nullptr);
    server.reset();
}

void AppScreenTest::reply(const std::string& path, const std::string& code, const nlohmann::json& data) {
    nlohmann::json body = {{"result_code", code}, {"result_message", code == "0" ? "" : "failed"}};
    if (!data.is_null()) body["result_data"] = data;
    server->onJSON("/v2.0" + path, body);
}

std::vector<testsupport::ReceivedRequest> AppScreenTest::requests(const std::string& path) const {
    return server->requests("/v2.0" + path);
}

bool AppScreenTest::pumpUntil(const std::function<bool()>& condition) {
    bool held = testsupport::pumpUntil(condition, 10.0);
    platform::RunLoop::drain();
    return held;
}

bool AppScreenTest::waitForRequests(const std::string& path, size_t count) {
    bool asked = pumpUntil([&] { return requests(path).size() >= count; });
    // The reply travels back through the main queue a moment after the request was recorded.
    platform::RunLoop::runFor(0.2);
    return asked;
}

std::shared_ptr<LHNavigationController> AppScreenTest::showInNavigation(
    const std::shared_ptr<platform::ViewController>& vc) {
    auto navigation = std::make_shared<LHNavigationController>(vc);
    show(navigation);
    return navigation;
}

std::shared_ptr<LHNavigationController> AppScreenTest::showScene(const std::string& identifier) {
    auto scene = platform::Storyboard::storyboardWithName("Login")->instantiateViewControllerWithIdentifier(identifier);
    return showInNavigation(scene);
}

std::optional<std::string> AppScreenTest::hudIcon() const {
    auto hud = shownHUD();
    auto icon = hud ? std::dynamic_pointer_cast<platform::ImageView>(hud->customView()) : nullptr;
    if (!icon || !icon->image()) return std::nullopt;
    for (const char* name : {"success.png", "error.png", "info.png"}) {
        if (icon->image() == platform::Image::imageNamed(std::string("MBProgressHUD.bundle/") + name)) return name;
    }
    return "other";
}

std::shared_ptr<platform::TableView> AppScreenTest::frontTable() const {
    std::shared_ptr<platform::TableView> found;
    std::function<void(const std::shared_ptr<platform::View>&)> visit = [&](const std::shared_ptr<platform::View>& v) {
        if (found || !v || v->isHidden()) return;
        if (auto t = std::dynamic_pointer_cast<platform::TableView>(v)) {
            found = t;
            return;
        }
        for (auto it = v->subviews().rbegin(); it != v->subviews().rend(); ++it) visit(*it);
    };
    visit(window());
    return found;
}

void AppScreenTest::storeSignIn(const std::string& accessToken) {
    auto token = std::make_shared<VLToken>();
    token->access_token = accessToken;
    token->password = "account-pw";
    token->setExpires_in("7200");
    VLToken::saveToken(token);
}

void AppScreenTest::useInfo(const nlohmann::json& changes) {
    bundle_ = std::make_unique<testsupport::TempDir>("app-bundle");
    std::string source = testsupport::sourceDir() + "/app/Resources";
    for (const auto& entry : fs::directory_iterator(source)) {
        if (entry.path().filename() == "Info.json") continue;
        fs::create_symlink(entry.path(), bundle_->path() + "/" + entry.path().filename().string());
    }
    auto info = nlohmann::json::parse(*platform::Files::read(source + "/Info.json"));
    info.merge_patch(changes);
    platform::Files::writeAtomically(bundle_->path() + "/Info.json", info.dump(2));
    platform::Bundle::setMainBundlePath(bundle_->path());
}

}  // namespace apptest
