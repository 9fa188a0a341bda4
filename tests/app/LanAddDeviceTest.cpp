// The LAN add-device road: the Wi-Fi screen's password rule, the LAN provisioning screen against a
// device on loopback and the loopback cloud (exact bytes, binding with type "1", its answers, one
// ending, the return), the hint screen, and the two socket tools.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>

#include "app/Classes/DeviceList/LHDeviceListVC.h"
#include "app/Classes/DeviceList/config/BindDeviceViewController.h"
#include "app/Classes/DeviceList/config/LHCommenInputVC.h"
#include "app/Classes/DeviceList/config/LHConfigVC.h"
#include "app/Classes/Other/LHNavigationController.h"
#include "app/Classes/Other/LHSocketTool.h"
#include "app/Classes/Other/LHUDPTool.h"
#include "platform/Bundle.h"
#include "platform/Locale.h"
#include "platform/RunLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshHeader.h"
#include "sdk/Tool/VLDatabase.h"
#include "tests/app/AppScreenTest.h"
#include "tests/support/ClippedText.h"
#include "tests/support/ScriptedTCPPeer.h"

namespace {

constexpr const char* kDevice = "105B0000000000B7";
// The exact bytes the screen must send, and nothing more: the device ID, then the SSID and
// password that openConfig sets. countReceived matches this whole string, so a change to
// openConfig's ssid or password must be made here too.
const std::string kMessage = std::string("/") + kDevice + "/S99/1/HomeNet,wifi-pw-1!";

// A scripted TCP peer plays the device; environment variables point the screen's soft-AP link at
// it, and a bare view controller sits under each screen so a test can see where a return lands.
class LanAddDeviceTest : public apptest::AppScreenTest {
protected:
    void SetUp() override {
        AppScreenTest::SetUp();
        // The password test expects the provisioning screen to get this SSID, not the input
        // screen's headSSID.
        VLDatabase::setDefaultSSID("HomeNet");
        storeSignIn();
        ::setenv("VELMORA_SOFTAP_HOST", "127.0.0.1", 1);
        ::setenv("VELMORA_SOFTAP_PORT", std::to_string(device.port()).c_str(), 1);
        // Sent to each connection before any reply, so the screen must read past this line before
        // it meets the "OK" that follows the message.
        device.setIdentity(std::string("/") + kDevice + "/SAP/1/1\n");
        // The root is a separate controller, so a pop that lands on below shows exactly one screen
        // was left, not the whole stack.
        navigation = showInNavigation(std::make_shared<platform::ViewController>());
        below = std::make_shared<platform::ViewController>();
        navigation->pushViewController(below, false);
    }
    // The variables are cleared so no later test reaches this fixture's peer once it is gone.
    void TearDown() override {
        ::unsetenv("VELMORA_SOFTAP_HOST");
        ::unsetenv("VELMORA_SOFTAP_PORT");
        AppScreenTest::TearDown();
    }
    // Sets the three values kMessage is built from, and lays out the screen so its texts and ring
    // can be read at once.
    std::shared_ptr<LHConfigVC> openConfig() {
        auto config = std::make_shared<LHConfigVC>();
        config->ssid = "HomeNet";
        config->password = "wifi-pw-1";
        config->deviceID = std::string(kDevice);
        navigation->pushViewController(config, false);
        window()->layoutIfNeeded();
        return config;
    }
    // Each step of 1.5 s, with the exchange it causes.
    void step(int steps = 1) {
        for (int i = 0; i < steps; ++i) {
            // Moves the test clock by one tick of the screen's timer.
            advance(LHConfigVC::kInterval);
            // A short real run lets the socket and HTTP work that the tick starts actually land
            // before the next tick.
            platform::RunLoop::runFor(0.05);
        }
    }
    // The device takes the message and answers "OK": binding begins.
    void acknowledge(const std::shared_ptr<LHConfigVC>& config) {
        // The peer sends this only after it receives the message.
        device.setReply(std::string("OK"));
        ASSERT_TRUE(pumpUntil([&] { return device.countReceived(kMessage) >= 1; }));
        // The screen closing its socket marks the handshake as done; binding is asked only on a
        // later step, so nothing has gone to /device/add yet.
        ASSERT_TRUE(pumpUntil([&] { return config->tcpSocket && config->tcpSocket->isDisconnected(); }));
    }
    std::string percent(const std::shared_ptr<LHConfigVC>& config) {
        // Empty when the label has no text, so a comparison still gives a plain failure.
        return config->percentLB.lock()->text().value_or("");
    }

    testsupport::ScriptedTCPPeer device;
    std::shared_ptr<LHNavigationController> navigation;
    std::shared_ptr<platform::ViewController> below;
};

// Length is counted in characters, not bytes: "密码密码密" is 15 bytes in UTF-8 but five characters, so
// it is refused like "12345", while six characters of either kind are taken.
TEST_F(LanAddDeviceTest, PasswordsOfFiveCharactersAreRefused) {
    struct Case {
        std::string password;
        bool accepted;
    };
    for (const auto& c :
         std::vector<Case>{{"12345", false}, {"密码密码密", false}, {"123456", true}, {"密码密码密码", true}}) {
        auto input = std::make_shared<LHCommenInputVC>();
        input->headSSID = "TOLVANE_B7";
        input->deviceID = std::string(kDevice);
        navigation->pushViewController(input, false);
        window()->layoutIfNeeded();
        EXPECT_EQ(input->title(), platform::LocalizedString("add_device"));
        type(input->setpwField.lock(), c.password);
        ASSERT_TRUE(tapText(platform::LocalizedString("connect")));
        // Always false, so the loop runs for pumpUntil's whole wait, letting any push or HUD
        // appear before the stack is read.
        pumpUntil([] { return false; });
        auto top = navigationStack().back();
        if (c.accepted) {
            auto config = std::dynamic_pointer_cast<LHConfigVC>(top);
            ASSERT_TRUE(config) << c.password;
            EXPECT_EQ(config->password, c.password);
            EXPECT_EQ(config->ssid, "HomeNet");
            EXPECT_EQ(config->deviceID, std::string(kDevice));
            // Cancelling from the provisioning screen must land back on the input screen, not
            // further down.
            config->cancel();
            EXPECT_EQ(navigationStack().back(), input);
        } else {
            EXPECT_EQ(top, input) << c.password;
            EXPECT_EQ(hudMessage(), platform::LocalizedString("enter_WLAN_passphrase")) << c.password;
        }
        input->back();
        // Lets the pop finish, so every case starts again from below.
        advance(3);
        ASSERT_EQ(navigationStack().back(), below) << c.password;
    }
}

// The screen's title and the back item's own title (the same words) both show, side by side.
TEST_F(LanAddDeviceTest, TheTitleShowsBesideTheBackItemNotOverIt) {
    for (const char* language : {"en-GB", "zh-Hans-CN"}) {
        platform::Locale::setPreferredLanguages({language});
        auto input = std::make_shared<LHCommenInputVC>();
        input->headSSID = "TOLVANE_B7";
        navigation->pushViewController(input, false);
        window()->layoutIfNeeded();
        std::vector<platform::Rect> inks;
        // A std::function rather than a bare lambda, so the walk can call itself on each subview.
        std::function<void(const std::shared_ptr<platform::View>&)> look = [&](const auto& v) {
            auto label = std::dynamic_pointer_cast<platform::Label>(v);
            if (label && label->text() == platform::LocalizedString("add_device")) {
                // The ink rectangle in window coordinates, so the title and back item can be
                // compared wherever each sits.
                inks.push_back(label->convertRectToView(label->textPlacement().ink, nullptr));
            }
            for (const auto& sub : v->subviews()) look(sub);
        };
        look(window());
        // Exactly two matches: the navigation title and the back item's title.
        ASSERT_EQ(inks.size(), 2u) << language;
        EXPECT_TRUE(inks[0].intersection(inks[1]).isEmpty()) << language << ": the two titles overlap";
        EXPECT_TRUE(testsupport::findClippedText(window()).empty()) << language;
        input->back();
        advance(1);
    }
}

TEST_F(LanAddDeviceTest, ExactBytesOnceConnectedThenBindingWithTypeOne) {
    // The cloud answers success to every bind in this test.
    reply("/device/add", "0");
    // The identity line comes first, "OK" after the message: the screen reads on until "OK".
    device.setReply(std::string("OK"));
    auto config = openConfig();
    EXPECT_EQ(config->title(), platform::LocalizedString("add_device"));
    EXPECT_TRUE(showsText(platform::LocalizedString("str_text_adding")));
    EXPECT_TRUE(showsText(platform::LocalizedString("cancel")));
    acknowledge(config);
    EXPECT_TRUE(requests("/device/add").empty());
    EXPECT_EQ(device.received(), kMessage);
    // One connection: the identity line did not make the screen reconnect before "OK".
    EXPECT_EQ(device.connections(), 1u);
    // The first tick after the handshake asks the cloud to bind.
    step();
    ASSERT_TRUE(waitForRequests("/device/add"));
    auto form = requests("/device/add")[0].form;
    EXPECT_EQ(form["device_id"], kDevice);
    EXPECT_EQ(form["type"], "1");
    EXPECT_FALSE(form.count("title"));
    ASSERT_TRUE(pumpUntil([&] { return config->isFinished(); }));
    EXPECT_EQ(hudMessage(), platform::LocalizedString("socket_add_success"));
    // The return comes 2 s after success: still on the screen at 1.9 s, popped at 2.0 s.
    advance(1.9);
    EXPECT_EQ(navigationStack().back(), config);
    advance(0.1);
    EXPECT_EQ(navigationStack().back(), below);
    // Nothing more was asked or sent.
    step(4);
    EXPECT_EQ(requests("/device/add").size(), 1u);
    EXPECT_EQ(device.countReceived(kMessage), 1u);
}

// A link delivers what has arrived: "OK" may come in two reads.
TEST_F(LanAddDeviceTest, AnOKSplitOverTwoReadsIsTheAnswer) {
    reply("/device/add", "0");
    // "O" and "K" arrive 200 ms apart; the screen must join them across reads.
    device.setReplyInPieces({"O", "K"}, std::chrono::milliseconds(200));
    auto config = openConfig();
    ASSERT_TRUE(pumpUntil([&] { return device.countReceived(kMessage) >= 1; }));
    ASSERT_TRUE(pumpUntil([&] { return config->tcpSocket && config->tcpSocket->isDisconnected(); }));
    step();
    ASSERT_TRUE(waitForRequests("/device/add"));
    ASSERT_TRUE(pumpUntil([&] { return config->isFinished(); }));
    EXPECT_EQ(hudMessage(), platform::LocalizedString("socket_add_success"));
    // The split reply did not make the screen connect again.
    EXPECT_EQ(device.connections(), 1u);
}

// A device that sends on and on before its answer does not fill the phone's memory.
TEST_F(LanAddDeviceTest, WhatADeviceSendsBeforeItsAnswerIsNotKept) {
    // A quarter of a megabyte with no "OK" in it, sent before the reply.
    device.setIdentity(std::string(256 * 1024, 'x'));
    device.setReply(std::string("O"));
    auto config = openConfig();
    // Waits until the last kept byte is the reply's "O".
    ASSERT_TRUE(pumpUntil([&] {
        const auto& kept = config->answerSoFar();
        return !kept.empty() && kept.back() == 'O';
    }));
    // Only "O" is kept: the quarter megabyte before it was let go.
    EXPECT_EQ(config->answerSoFar(), "O");
    // "O" alone is not "OK", so the run goes on.
    EXPECT_FALSE(config->isFinished());
}

TEST_F(LanAddDeviceTest, AlreadyBoundEndsWithItsMessageAndOtherAnswersAreAskedAgain) {
    // This answer is neither success nor already bound, so the screen asks again on each tick.
    reply("/device/add", "30001");
    auto config = openConfig();
    acknowledge(config);
    // Three ticks, three asks, and the run still open.
    step(3);
    ASSERT_TRUE(waitForRequests("/device/add", 3));
    EXPECT_FALSE(config->isFinished());
    // This answer ends the run at once with the already-bound message.
    reply("/device/add", "20002");
    step();
    ASSERT_TRUE(pumpUntil([&] { return config->isFinished(); }));
    EXPECT_EQ(hudMessage(), platform::LocalizedString("deviceExist"));
    auto asked = requests("/device/add").size();
    // A later answer changes nothing.
    reply("/device/add", "0");
    // Two ticks after the end send no more asks, even though the cloud would now say success.
    step(2);
    EXPECT_EQ(requests("/device/add").size(), asked);
    advance(2);
    EXPECT_EQ(navigationStack().back(), below);
}

// The ring fills over 80 ticks: after 40 of them it reads 50%, and at 80 the run ends.
TEST_F(LanAddDeviceTest, TheRingCountsTheTimeLimit) {
    // A device that never answers "OK".
    auto config = openConfig();
    // Exactly one message, even though no "OK" ever comes back.
    ASSERT_TRUE(pumpUntil([&] { return device.countReceived(kMessage) == 1; }));
    EXPECT_EQ(percent(config), "0%");
    step(40);
    EXPECT_EQ(percent(config), "50%");
    EXPECT_FALSE(config->isFinished());
    step(40);
    EXPECT_TRUE(config->isFinished());
    // The run failed: neither the ring nor the overlay says otherwise.
    EXPECT_EQ(percent(config), " 0%");
    EXPECT_DOUBLE_EQ(config->progressView.lock()->progress(), 0.0);
    EXPECT_EQ(hudMessage(), platform::LocalizedString("socket_add_failed"));
    EXPECT_EQ(hudIcon(), "error.png");
    advance(2);
    EXPECT_EQ(navigationStack().back(), below);
}

// A run that reaches the time limit while the cloud kept refusing the bind says why.
TEST_F(LanAddDeviceTest, ATimedOutRunTellsTheCloudsLastRefusal) {
    reply("/device/add", "10001");
    auto config = openConfig();
    acknowledge(config);
    step();
    ASSERT_TRUE(waitForRequests("/device/add"));
    while (!config->isFinished()) step();
    // The failure text, then the cloud's last code on a new line.
    EXPECT_EQ(hudMessage(),
              platform::LocalizedString("socket_add_failed") + "\nThe server could not do this (code 10001)");
    EXPECT_EQ(hudIcon(), "error.png");
}

// The delayed return pops only while the screen is on the stack; leaving it ends the run.
TEST_F(LanAddDeviceTest, LeavingEndsTheRunAndTheDelayedReturnPopsNothingElse) {
    reply("/device/add", "0");
    auto config = openConfig();
    acknowledge(config);
    step();
    ASSERT_TRUE(pumpUntil([&] { return config->isFinished(); }));
    // Gone before the delayed return: it pops nothing.
    navigation->popViewControllerAnimated(false);
    auto other = std::make_shared<platform::ViewController>();
    navigation->pushViewController(other, false);
    advance(3);
    // The delayed return found its screen gone and left the new top alone.
    EXPECT_EQ(navigationStack().back(), other);

    auto second = openConfig();
    // At least two, as the peer's count covers both runs.
    ASSERT_TRUE(pumpUntil([&] { return device.countReceived(kMessage) >= 2; }));
    // Cancel pops the second screen and ends its run at once.
    ASSERT_TRUE(tapText(platform::LocalizedString("cancel")));
    EXPECT_EQ(navigationStack().back(), other);
    EXPECT_TRUE(second->isFinished());
    step(4);
    // Only the first run's one bind; the cancelled run asks nothing on later ticks.
    EXPECT_EQ(requests("/device/add").size(), 1u);
}

TEST_F(LanAddDeviceTest, GoingBackReloadsTheDeviceListBelow) {
    // An empty list, so the list screen's request succeeds with no rows.
    reply("/device/list", "0", nlohmann::json::array());
    auto list = std::make_shared<LHDeviceListVC>();
    navigation->pushViewController(list, false);
    ASSERT_TRUE(waitForRequests("/device/list"));
    auto asked = requests("/device/list").size();
    auto config = openConfig();
    config->back();
    EXPECT_EQ(navigationStack().back(), list);
    // Going back from the provisioning screen makes the list ask once more.
    ASSERT_TRUE(waitForRequests("/device/list", asked + 1));
}

TEST_F(LanAddDeviceTest, TheHintScreen) {
    navigation->pushViewController(std::make_shared<BindDeviceViewController>(), false);
    window()->layoutIfNeeded();
    EXPECT_TRUE(showsText(platform::LocalizedString("connecttodevice_body")));
    EXPECT_EQ(navigationStack().back()->title(), platform::LocalizedString("add_device"));
    EXPECT_EQ(navigationStack().back()->preferredStatusBarStyle(), platform::StatusBarStyle::LightContent);
}

TEST_F(LanAddDeviceTest, TheTcpToolKeepsOneSocket) {
    testsupport::ScriptedTCPPeer first, second;
    first.setIdentity(std::string("hello"));
    second.setReply(std::string("pong"));
    std::vector<std::string> heard;
    // Taken before any connection, to check below that reconnecting reuses this same socket
    // object.
    auto socket = LHSocketTool::shareSocketTool()->socket();
    LHSocketTool::connetToHOST("127.0.0.1", static_cast<uint16_t>(first.port()),
                               [&](const std::string& text) { heard.push_back("first " + text); });
    // The first peer's identity arrives through the first callback.
    ASSERT_TRUE(pumpUntil([&] { return heard.size() == 1; }));
    EXPECT_EQ(heard[0], "first hello");
    // Connecting again drops the link it had: the next message reaches the second peer only.
    LHSocketTool::connetToHOST("127.0.0.1", static_cast<uint16_t>(second.port()), nullptr);
    LHSocketTool::sendTCPMessage("ping", "127.0.0.1", static_cast<uint16_t>(second.port()),
                                 [&](const std::string& text) { heard.push_back("second " + text); });
    ASSERT_TRUE(pumpUntil([&] { return heard.size() == 2; }));
    EXPECT_EQ(heard[1], "second pong");
    EXPECT_EQ(second.received(), "ping");
    // The first link was dropped before "ping", so the first peer got nothing.
    EXPECT_EQ(first.received(), "");
    EXPECT_EQ(LHSocketTool::shareSocketTool()->socket(), socket);
    LHSocketTool::cutOffSocket();
    // Cutting off disconnects the shared socket the tool handed out.
    EXPECT_TRUE(socket->isDisconnected());
}

TEST_F(LanAddDeviceTest, TheUdpToolKeepsOneSocketOnItsPort) {
    // The tool binds to the port named in this variable, read when localPort is called.
    int port = testsupport::freeLoopbackPort();
    ::setenv("TOLVANE_UDP_TOOL_PORT", std::to_string(port).c_str(), 1);
    EXPECT_EQ(LHUDPTool::localPort(), port);
    // A peer that answers on the tool's port.
    auto peerEvents = std::make_shared<VLAsyncUdpSocketDelegate>();
    auto peer = VLAsyncUdpSocket::make(peerEvents);
    // Port 0 lets the system choose a free port for the peer.
    ASSERT_TRUE(peer->bindToPort(0));
    std::vector<std::string> heard;
    LHUDPTool::sendMessage("first", "127.0.0.1", peer->localPort(),
                           [&](const std::string& t) { heard.push_back("a " + t); });
    auto socket = LHUDPTool::shareSocketTool()->udpSoket();
    EXPECT_EQ(socket->localPort(), port);
    // The second send's callback replaces the first: both answers below reach "b".
    LHUDPTool::sendMessage("second", "127.0.0.1", peer->localPort(),
                           [&](const std::string& t) { heard.push_back("b " + t); });
    EXPECT_EQ(LHUDPTool::shareSocketTool()->udpSoket(), socket);
    peer->sendData({'o', 'k'}, "127.0.0.1", static_cast<uint16_t>(port), -1, 0);
    // Two bytes that are not valid UTF-8 make no callback; the datagram after them still does.
    peer->sendData({0xff, 0xfe}, "127.0.0.1", static_cast<uint16_t>(port), -1, 0);  // not UTF-8: ignored
    peer->sendData({'!'}, "127.0.0.1", static_cast<uint16_t>(port), -1, 0);
    ASSERT_TRUE(pumpUntil([&] { return heard.size() == 2; }));
    EXPECT_EQ(heard, (std::vector<std::string>{"b ok", "b !"}));
    ::unsetenv("TOLVANE_UDP_TOOL_PORT");
}

}  // namespace
