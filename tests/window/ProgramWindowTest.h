#pragma once
// The program itself on a virtual X server, driven by real X input: the fixture starts it with its
// settings, and lays the same screens out in this process (the program launched here too) to know
// where its controls are and how its screens look.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/Classes/Login/LHLoginViewController.h"
#include "app/Classes/Other/AppDelegate.h"
#include "app/Linux/Identity.h"
#include "platform/ProgramIdentity.h"
#include "platform/ui/Snapshot.h"
#include "tests/support/ScreenHarness.h"
#include "tests/window/support/ChildOutput.h"
#include "tests/window/support/Picture.h"
#include "tests/window/support/XClient.h"
#include "tests/window/support/XInput.h"
#include "tests/window/support/XvfbServer.h"

class ProgramWindowTest : public testsupport::ScreenHarness {
protected:
    using Env = std::vector<std::pair<std::string, std::string>>;
    // The demo account and its air cleaner, as the peers make them.
    static constexpr const char* kMobile = "13800000000";
    static constexpr const char* kPassword = "pw-typed-by-hand-7";
    static constexpr const char* kDevice = "105B0000000000A1";
    static constexpr const char* kDeviceKey = "demo-device-key";

    void SetUp() override {
        ScreenHarness::SetUp();
        platform::ProgramIdentity::set(programIdentity());
        if (!server.started()) GTEST_SKIP() << "no virtual X server: " << server.failure();
    }

    // Starts the program on the virtual display with `extra` settings; `cloud` is where its cloud
    // hosts point (a closed port when there is no cloud).
    void startProgram(const std::string& cloud, Env extra, std::vector<std::string> arguments = {}) {
        Env env = {
            {"DISPLAY", server.display()},
            {"WAYLAND_DISPLAY", ""},
            {"GTK_A11Y", "none"},
            {"TOLVANE_DATA_ROOT", dir.path() + "/data"},
            {"TOLVANE_LANGUAGES", "en-US"},
            {"TOLVANE_REGION", "US"},
            {"TOLVANE_WIFI_SSID", "HomeNet"},
            {"VELMORA_API_HOST_PRODUCTION", cloud},
            {"VELMORA_API_HOST_TEST", cloud},
            {"VELMORA_CRASH_HOST", cloud},
            {"VELMORA_APPSTORE_HOST", cloud},
            {"VELMORA_PUSH_HOST_PRODUCTION", "127.0.0.1"},
            {"VELMORA_PUSH_HOST_TEST", "127.0.0.1"},
        };
        env.insert(env.end(), extra.begin(), extra.end());
        // The program laid out in this process for the geometry is pointed at the same place.
        for (const auto& [name, value] : env) {
            if (name.rfind("VELMORA_", 0) == 0) ::setenv(name.c_str(), value.c_str(), 1);
        }
        std::vector<std::string> command{TOLVANE_PROGRAM, "--snapshot-dir", screens()};
        command.insert(command.end(), arguments.begin(), arguments.end());
        program = std::make_unique<testsupport::ChildProcess>(command, log(), env);
        x = std::make_unique<windowtest::XClient>(server.display());
        ASSERT_TRUE(x->connected());
        xwindow = x->waitForWindow(program->pid(), 60);
        ASSERT_NE(xwindow, 0u) << (program->running() ? "the program runs" : "the program ended") << ", its output:\n"
                               << windowtest::readText(log());
    }

    void TearDown() override {
        if (program) program->stop();
        ScreenHarness::TearDown();
    }

    // What the program writes on the terminal, and the full log it keeps under its data root.
    std::string log() const { return dir.path() + "/program.log"; }
    std::string fullLog() const { return dir.path() + "/data/Library/Logs/TolvaneAirCleaner.log"; }
    std::string screens() const { return dir.path() + "/screens"; }
    bool logShows(const std::string& fragment) const {
        return windowtest::readText(log()).find(fragment) != std::string::npos;
    }
    bool waitForLog(const std::string& fragment, double seconds = 30) const {
        return windowtest::waitFor([&] { return logShows(fragment); }, seconds);
    }

    // Where `expected` sits in the program's window, waiting up to `seconds` for the window to show
    // it: on a loaded machine the frame can come well after the screen's line in the log. When it
    // never matches, where it was last found (or none), for the caller's own check to tell.
    std::optional<windowtest::Offset> waitForPicture(const windowtest::Picture& expected, double seconds = 15) {
        std::optional<windowtest::Offset> at;
        windowtest::waitFor(
            [&] {
                auto shot = x->capture(xwindow);
                if (!shot) return false;
                if (auto found = windowtest::locate(*shot, expected, 40, 120)) at = found;
                return at && windowtest::differingShare(*shot, expected, *at, 24) < 0.005;
            },
            seconds);
        return at;
    }

    // The centre of a view of this process's screens, in the window's points.
    static platform::Point centre(const std::shared_ptr<platform::View>& v) {
        auto b = v->bounds();
        return v->convertPointToView({b.midX(), b.midY()}, nullptr);
    }
    // The frame of a view of this process's screens, in the window's points.
    static platform::Rect frameInWindow(const std::shared_ptr<platform::View>& v) {
        auto b = v->bounds();
        auto origin = v->convertPointToView({b.minX(), b.minY()}, nullptr);
        return {origin.x, origin.y, b.width(), b.height()};
    }

    // The program launched in this process too, on its sign-in screen, and a picture of that screen.
    std::shared_ptr<LHLoginViewController> launchHere() {
        if (!launch(std::make_shared<AppDelegate>())) return nullptr;
        auto login = std::dynamic_pointer_cast<LHLoginViewController>(navigationStack().at(0));
        window()->layoutIfNeeded();
        if (!login || !findText("Sign in")) return nullptr;
        signInSpots = {centre(login->userNameField.lock()), centre(login->passwordField.lock()),
                       centre(findText("Sign in"))};
        std::string path = dir.path() + "/sign-in-expected.png";
        platform::Snapshot::ofView(window(), 1.0)->writePNG(path);
        signInPicture = windowtest::Picture::fromPNG(path);
        return login;
    }
    // Once the program shows its sign-in screen: where that screen sits in its window, found by its
    // picture (launchHere first), and input that clicks and types there.
    std::unique_ptr<windowtest::XInput> inputOnSignIn() {
        if (!waitForLog("screen: LHLoginViewController", 60)) {
            ADD_FAILURE() << "no sign-in screen: " << windowtest::readText(log());
            return nullptr;
        }
        auto located = waitForPicture(*signInPicture);
        if (!located) {
            ADD_FAILURE() << "the sign-in screen is not in the window";
            return nullptr;
        }
        at = *located;
        return std::make_unique<windowtest::XInput>(server.display(), xwindow, at, 1.0, nullptr);
    }
    // Types the account and the password into the program's sign-in screen and clicks sign-in.
    void signIn(windowtest::XInput& input, const std::string& account, const std::string& password) {
        input.click(signInSpots.account);
        input.type(account);
        input.click(signInSpots.password);
        input.type(password);
        input.click(signInSpots.button);
    }

    windowtest::XvfbServer server;
    testsupport::TempDir dir{"program-window"};
    std::unique_ptr<testsupport::ChildProcess> program;
    std::unique_ptr<windowtest::XClient> x;
    unsigned long xwindow = 0;
    std::shared_ptr<windowtest::Picture> signInPicture;
    // Where the sign-in screen's fields and button are (launchHere).
    struct {
        platform::Point account, password, button;
    } signInSpots;
    windowtest::Offset at;  // where the screen's top left sits in the window
};
