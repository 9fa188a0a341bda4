// The control area's parts that no screen shows yet: the gauge's needle, the countdown object, the
// program's account file and its own push client.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>

#include "app/Classes/Control/FLPCountDown.h"
#include "app/Classes/Control/Gauge.h"
#include "app/Classes/Main/LHAccount.h"
#include "app/Classes/Main/LHDeviceStatus.h"
#include "app/Classes/Other/AppDelegate.h"
#include "app/Classes/Other/MqttClient.h"
#include "platform/Application.h"
#include "platform/DeviceIdentity.h"
#include "platform/Files.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "tests/app/AppScreenTest.h"
#include "tests/support/ScriptedMQTTPeer.h"

namespace {

// Converts a transform's rotation from radians to degrees; for example, an angle of π gives 180.
double degrees(const platform::ScaleTransform& t) { return t.angle * 180 / M_PI; }

// Adds nothing of its own: the tests use the base fixture's helpers such as reply, storeSignIn,
// advance, waitForRequests and pumpUntil.
class ControlPartsTest : public apptest::AppScreenTest {};

TEST_F(ControlPartsTest, TheGaugesNeedleAfterTwoMoves) {
    auto gauge = Gauge::create({0, 0, 300, 340});
    EXPECT_EQ(gauge->scoleNum, 1);
    // The dial spans 268 degrees over the values 0 to 120, so each unit is worth 268/120 ≈ 2.233
    // degrees, and 60 maps to 134.
    EXPECT_NEAR(gauge->angleperValue, 268.0 / 120, 1e-12);
    EXPECT_NEAR(gauge->parseToAngle(60), 134, 1e-9);
    EXPECT_NEAR(gauge->parseToAngle(130), 268, 1e-9) << "held at 120";
    // At rest the needle is drawn at parseToAngle(0) - 134, half the span to the left of upright.
    // In general, a value's screen angle is its parseToAngle minus 134.
    EXPECT_NEAR(degrees(gauge->pointer->transform()), -134, 1e-9);

    gauge->time = 5;
    // A value of 130 is clamped to 120. gaugeAngle then holds the screen angle, which is 268 - 134
    // = 134.
    gauge->setGaugeValue(130, true);
    EXPECT_EQ(gauge->gaugeValue, 120);
    EXPECT_NEAR(gauge->gaugeAngle, 134, 1e-9);
    auto turn = gauge->pointer->animationForKey("cubeIn");
    ASSERT_TRUE(turn);
    // The move is split into ten equal keyframes, and the first is already one step in. From -134
    // to 134, each step is 268/10 = 26.8 degrees, so the first keyframe is at -107.2.
    ASSERT_EQ(turn->values.size(), 10u);
    EXPECT_NEAR(degrees(turn->values.front()), -134 + 26.8, 1e-9);
    EXPECT_NEAR(degrees(turn->values.back()), 134, 1e-9);
    EXPECT_EQ(turn->duration, 5);
    EXPECT_FALSE(turn->removedOnCompletion);
    EXPECT_EQ(turn->fillMode, platform::FillMode::Forwards);
    // removedOnCompletion false together with a forwards fill keeps the presented needle on the
    // last keyframe once the animation ends.
    EXPECT_NEAR(degrees(gauge->pointer->presentationTransform()), 134, 1e-9);

    // From the held 120 down to 60: the needle ends upright.
    gauge->setGaugeValue(60, true);
    EXPECT_NEAR(gauge->gaugeAngle, 0, 1e-9);
    turn = gauge->pointer->animationForKey("cubeIn");
    // The move from 134 down to 0 is 134 degrees, so each step is -13.4 and the first keyframe is
    // at 120.6.
    EXPECT_NEAR(degrees(turn->values.front()), 134 - 13.4, 1e-9);
    EXPECT_NEAR(degrees(gauge->pointer->presentationTransform()), 0, 1e-9);

    // A narrower dial scales its needle; one of no width keeps it at its own size.
    EXPECT_EQ(Gauge::create({0, 0, 150, 170})->scoleNum, 2);
    // share() returns one instance each time it is called, and that instance has scale 1.
    EXPECT_EQ(Gauge::share()->scoleNum, 1);
    EXPECT_EQ(Gauge::share(), Gauge::share());
}

// Counts how often the gauge asks its delegate to start.
class Starter : public myDelegate {
public:
    // Only counts the call; it does not use the button.
    void startShowWith(const std::shared_ptr<platform::Button>&) override { ++asked; }
    int asked = 0;
};

TEST_F(ControlPartsTest, TheGaugesButtonStartsOrTurnsBackAndTellsTheDevice) {
    // Stubs the control endpoint so the reset request sent by the second press gets a "0" reply.
    reply("/sensor/control", "0");
    storeSignIn();
    auto gauge = Gauge::create({0, 0, 300, 340});
    gauge->deviceID = "105B0000000000A1";
    auto starter = std::make_shared<Starter>();
    gauge->delegate = starter;
    gauge->buttonAction(gauge->button);
    EXPECT_EQ(starter->asked, 1);
    // The first press hands off to the delegate and sets a five-second needle animation.
    EXPECT_EQ(gauge->time, 5.0);
    gauge->setGaugeValue(90, true);
    gauge->button->setTitle("Finished", platform::ControlStateNormal);
    // With the title "Finished", the press does not reach the delegate. Instead it resets the
    // gauge: a 0.2-second animation back to 0 (angle -134), tag 1, title "Start", and a control
    // request.
    gauge->buttonAction(gauge->button);
    EXPECT_EQ(starter->asked, 1);
    EXPECT_EQ(gauge->button->tag(), 1);
    EXPECT_EQ(gauge->time, 0.2);
    EXPECT_EQ(gauge->gaugeValue, 0);
    EXPECT_NEAR(gauge->gaugeAngle, -134, 1e-9);
    EXPECT_EQ(gauge->button->currentTitle(), "Start");
    ASSERT_TRUE(waitForRequests("/sensor/control"));
    auto control = requests("/sensor/control").at(0).form;
    // The request carries sensor_id "11" and the JSON value "0", checked exactly as the gauge
    // sends them.
    EXPECT_EQ(control.at("sensor_id"), "11");
    EXPECT_EQ(control.at("control_data"), R"({"value":"0"})");
}

TEST_F(ControlPartsTest, TheCountdownStopsAfterItsFourthTick) {
    auto delegate = std::make_shared<AppDelegate>();
    platform::Application::shared()->setDelegate(delegate);
    // Creating a countdown registers it in the application delegate's countDownArray, so a
    // delegate must be installed first.
    auto countDown = FLPCountDown::create();
    ASSERT_EQ(delegate->countDownArray.size(), 1u);
    EXPECT_EQ(delegate->countDownArray.front(), countDown);
    EXPECT_FALSE(countDown->isStart);
    countDown->seconds = 3;
    countDown->countNo = 7;
    countDown->isCountOpen = true;
    countDown->start();
    EXPECT_TRUE(countDown->isStart);
    // Each virtual second lowers seconds by one, and isStart stays true through 0.
    for (int64_t left : {2, 1, 0}) {
        advance(1);
        EXPECT_EQ(countDown->seconds, left);
        EXPECT_TRUE(countDown->isStart);
    }
    // endCommand stays empty until the countdown has stopped.
    EXPECT_FALSE(countDown->endCommand());
    advance(1);
    // The fourth tick, made with seconds already at 0, stops the countdown. It clears countNo and
    // the timer, and endCommand becomes {"value":"1"}.
    EXPECT_FALSE(countDown->isStart);
    EXPECT_EQ(countDown->countNo, 0);
    EXPECT_FALSE(countDown->timer());
    EXPECT_EQ(countDown->endCommand(), R"({"value":"1"})");
    advance(5);
    // Once stopped, further time does not take seconds below 0.
    EXPECT_EQ(countDown->seconds, 0);
    // Detaches the delegate so later tests do not see this countdown.
    platform::Application::shared()->setDelegate(nullptr);
}

TEST_F(ControlPartsTest, TheAccountFileRoundTripsPrivatelyWithItsSecretsEncrypted) {
    EXPECT_FALSE(LHAccount::account());
    LHAccount record;
    record.usermame = "13800000000";
    record.password = "secret-Password-42";
    record.token = "0123456789abcdef0123456789abcdef";
    record.expires_in = "7200";
    LHAccount::setAccount(record);
    auto back = LHAccount::account();
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, record);

    std::string path = LHAccount::accountFilePath();
    // "Documents/account.data" is 22 characters, so only the tail of the path is compared.
    EXPECT_EQ(path.substr(path.size() - 22), "Documents/account.data");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // Only the owner may read or write the file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    auto bytes = platform::Files::read(path);
    ASSERT_TRUE(bytes);
    // Neither the password nor the token appears as plain text in the file. The user name does.
    EXPECT_EQ(bytes->find("secret-Password-42"), std::string::npos);
    EXPECT_EQ(bytes->find("0123456789abcdef"), std::string::npos);
    EXPECT_NE(bytes->find("13800000000"), std::string::npos) << "the name is no secret";

    // A record without secrets, then a file that is not one.
    LHAccount bare;
    bare.usermame = "x";
    LHAccount::setAccount(bare);
    EXPECT_EQ(*LHAccount::account(), bare);
    // If the file is overwritten with bytes that are not an archive, account() returns empty
    // rather than a record.
    platform::Files::writeAtomically(path, "not an archive", 0600);
    EXPECT_FALSE(LHAccount::account());
    LHAccount::removeAccount();
    EXPECT_FALSE(platform::Files::exists(path));
    EXPECT_FALSE(LHAccount::account());
}

// Topics take the form /<device>/<code>/1/<payload>, where the device is the record's device or
// another one.
TEST_F(ControlPartsTest, ThePushClientsTopicTable) {
    auto status = LHDeviceStatus::sharedDeviceStatus();
    status->deviceID = "105B0000000000A1";
    status->isOnlind = true;
    // The flags start false, so the first row's payload shows they are set from the pushed data.
    status->isOn = false;
    status->isSmartMode = false;
    std::vector<std::string> heard;
    auto center = platform::NotificationCenter::defaultCenter();
    auto data = center->addObserver(MQTTPushDeviceData, [&](const platform::Notification& n) {
        heard.push_back(std::string(MQTTPushDeviceData) + " " + n.userInfo.dump());
    });
    auto online = center->addObserver(MQTTPushDveiceIsOnlind, [&](const platform::Notification& n) {
        heard.push_back(std::string(MQTTPushDveiceIsOnlind) + " " + n.userInfo.dump() +
                        (status->isOnlind ? " record online" : " record offline"));
    });
    // For each topic: the notifications expected, and the record's flags afterwards.
    struct Row {
        std::string topic;
        std::vector<std::string> heard;
        bool on, smart, onlineAfter;
    };
    // S00 with five comma fields posts deviceData only for the record's device. S-1 posts the
    // online notice for any device but marks the record offline only for its own device. A topic
    // without a payload, code S07, or an empty topic does nothing.
    const Row rows[] = {
        {"/105B0000000000A1/S00/1/1,2,0,0000,1",
         {R"(MQTTPushDeviceData {"deviceData":["1","2","0","0000","1"]})"},
         true,
         true,
         true},
        {"/105B0000000000B2/S00/1/0,2,0,0000,0", {}, true, true, true},
        {"/105B0000000000A1/S00/1/0,2,0", {}, true, true, true},
        {"/105B0000000000B2/S-1/1/0",
         {R"(MQTTPushDveiceIsOnlind {"deviceID":"105B0000000000B2","deviceIsOnlind":"0"} record online)"},
         true,
         true,
         true},
        {"/105B0000000000A1/S-1/1/0",
         {R"(MQTTPushDveiceIsOnlind {"deviceID":"105B0000000000A1","deviceIsOnlind":"0"} record offline)"},
         true,
         true,
         false},
        {"/105B0000000000A1/S-1/1", {}, true, true, false},
        {"/105B0000000000A1/S07/1/1", {}, true, true, false},
        {"", {}, true, true, false},
    };
    for (const auto& row : rows) {
        // Cleared per row so each row sees only its own notifications.
        heard.clear();
        MqttClient::handleTopic(row.topic);
        EXPECT_EQ(heard, row.heard) << row.topic;
        EXPECT_EQ(status->isOn, row.on) << row.topic;
        EXPECT_EQ(status->isSmartMode, row.smart) << row.topic;
        EXPECT_EQ(status->isOnlind, row.onlineAfter) << row.topic;
    }
}

TEST_F(ControlPartsTest, ThePushClientConnectsWithTheAccountFileAsThePeerSeesIt) {
    // The push host and port come from the environment, which points the client at the scripted
    // peer.
    testsupport::ScriptedMQTTPeer peer;
    ::setenv("VELMORA_PUSH_HOST_TEST", "127.0.0.1", 1);
    ::setenv("VELMORA_PUSH_PORT", std::to_string(peer.port()).c_str(), 1);
    LHAccount record;
    record.usermame = "13800000000";
    record.password = "account-pw";
    LHAccount::setAccount(record);
    LHDeviceStatus::sharedDeviceStatus()->deviceID = "105B0000000000A1";
    std::vector<nlohmann::json> data;
    auto observer = platform::NotificationCenter::defaultCenter()->addObserver(
        MQTTPushDeviceData, [&](const platform::Notification& n) { data.push_back(n.userInfo); });

    auto client = MqttClient::sharedClient();
    // sharedClient always hands back the same client.
    EXPECT_EQ(MqttClient::sharedClient(), client) << "one per process";
    EXPECT_FALSE(client->isConnectPushServer);
    client->connnectMQTTServer();
    ASSERT_TRUE(peer.waitForConnects(1));
    auto connect = peer.connects().at(0);
    // The client identifies itself by the vendor identifier and signs in with the stored account's
    // name and password.
    EXPECT_EQ(connect.clientId, platform::DeviceIdentity::current()->identifierForVendor());
    EXPECT_EQ(connect.username, "13800000000");
    EXPECT_EQ(connect.password, "account-pw");
    // The flag is atomic and turns true only after the connection is made. The test pumps the run
    // loop until it does.
    ASSERT_TRUE(pumpUntil([&] { return client->isConnectPushServer.load(); }));
    ASSERT_TRUE(peer.publish("/105B0000000000A1/S00/1/1,3,0,0000,0"));
    ASSERT_TRUE(pumpUntil([&] { return !data.empty(); }));
    // A published S00 topic for the record's device reaches observers with its five fields split
    // into strings.
    EXPECT_EQ(data.at(0), (nlohmann::json{{"deviceData", {"1", "3", "0", "0000", "0"}}}));
    client->disconnectWithCompletionHandler(nullptr);
    // Gives the disconnect 0.2 seconds of run-loop time before the fixture tears down.
    platform::RunLoop::runFor(0.2);
}

}  // namespace
