// What the headless program offers a person: a log line and a picture for each screen change, and
// the sign-in on their behalf.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/Classes/DeviceList/LHDeviceListVC.h"
#include "app/Classes/Other/LHNavigationController.h"
#include "app/Linux/AutoSignIn.h"
#include "app/Linux/ScreenRecorder.h"
#include "platform/ui/NavigationController.h"
#include "sdk/Tool/NSString+VLCategory.h"
#include "tests/app/AppScreenTest.h"

namespace {

class ProgramToolsTest : public apptest::AppScreenTest {};

TEST_F(ProgramToolsTest, EachScreenChangeIsLoggedAndPictured) {
    testsupport::TempDir pictures("screens");
    testsupport::LogCapture log;
    auto recorder = ScreenRecorder::start(pictures.path());
    auto navigation = showScene("loginVC");
    advance(0.3);
    advance(0.3);
    EXPECT_TRUE(log.contains("screen: LHLoginViewController"));
    navigation->pushViewController(std::make_shared<LHDeviceListVC>(), false);
    advance(0.3);
    EXPECT_TRUE(log.contains("screen: LHDeviceListVC \"My devices\""));
    EXPECT_TRUE(std::filesystem::is_regular_file(pictures.path() + "/001-LHLoginViewController.png"));
    EXPECT_TRUE(std::filesystem::is_regular_file(pictures.path() + "/002-LHDeviceListVC.png"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pictures.path()), {}), 2);
}

TEST_F(ProgramToolsTest, SignInOnAPersonsBehalfWaitsForTheSignInScreenAndUsesIt) {
    reply("/user/login", "0", {{"access_token", std::string(32, 'b')}, {"expires_in", "7200"}});
    auto signIn = AutoSignIn::start("13800000000", "Secret123");
    advance(0.5);
    EXPECT_TRUE(requests("/user/login").empty()) << "no sign-in screen yet";
    showScene("loginVC");
    advance(0.3);
    ASSERT_TRUE(waitForRequests("/user/login"));
    EXPECT_EQ(requests("/user/login").at(0).form.at("account"), "13800000000");
    EXPECT_EQ(requests("/user/login").at(0).form.at("password"), VLCategory::MD5("Secret123"));
    ASSERT_TRUE(pumpUntil([&] { return navigationStack().size() == 2; }));
    advance(1.0);
    EXPECT_EQ(requests("/user/login").size(), 1u) << "once";
}

}  // namespace
