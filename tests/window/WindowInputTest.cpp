// The desktop window over the platform's own test screen, in the test's process, under a virtual X
// server: what it shows matches the headless picture, and real X input (xdotool) reaches the view
// model as taps, drags, the wheel, keys, a paste and an input method's composition.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/NotificationCenter.h"
#include "platform/Queue.h"
#include "platform/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/DisplayMark.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "platform/window/GLibRunLoop.h"
#include "platform/window/ScreenWindow.h"
#include "platform/window/WindowApplication.h"
#include "tests/support/InputTestScreen.h"
#include "tests/support/TestSupport.h"
#include "tests/window/support/ChildOutput.h"
#include "tests/window/support/XClient.h"
#include "tests/window/support/XInput.h"
#include "tests/window/support/XvfbServer.h"

namespace {

using platform::Point;
using testsupport::InputTestScreen;
using testsupport::pumpUntil;
using windowtest::Picture;

class WindowInputTest : public testsupport::PlatformTest {
protected:
    // One server for the process: GTK keeps the display it opened first.
    static void SetUpTestSuite() {
        server = new windowtest::XvfbServer();
        if (!server->started()) return;
        ::setenv("DISPLAY", server->display().c_str(), 1);
        ::unsetenv("WAYLAND_DISPLAY");
        ::setenv("GTK_A11Y", "none", 1);
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    void SetUp() override {
        PlatformTest::SetUp();
        if (!server->started()) GTEST_SKIP() << "no virtual X server: " << server->failure();
        // GTK starts threads of its own (pango's font loading reads the environment), so it starts
        // only once the test's settings are in the environment: a variable added while such a thread
        // reads it can pull the environment from under its feet. Later tests only replace them.
        static const bool gtkReady = platform::WindowApplication::initialize();
        ASSERT_TRUE(gtkReady) << "GTK cannot open " << server->display();
        loop = platform::GLibRunLoop::install();
        window = std::make_shared<platform::Window>();
        window->makeKeyAndVisible();
        screen = std::make_shared<InputTestScreen>();
        window->setRootViewController(screen);
        shown = std::make_unique<platform::ScreenWindow>(platform::ScreenWindowOptions{"input test", 1, {}, {}});
        shown->present();
        x = std::make_unique<windowtest::XClient>(server->display());
        ASSERT_TRUE(x->connected());
        ASSERT_TRUE(pumpUntil([&] { return (xwindow = x->findWindow(::getpid())) && shown->framesDrawn() > 0; }, 20));
        // Where the screen sits in the X window (below GTK's title bar): found by the picture.
        expected = headlessPicture("window-input-expected");
        auto shot = settledCapture();
        auto at = windowtest::locate(*shot, *expected, 40, 120);
        ASSERT_TRUE(at);
        origin = *at;
        input = std::make_unique<windowtest::XInput>(server->display(), xwindow, origin, 1.0,
                                                     [] { platform::RunLoop::runFor(0.005); });
    }

    void TearDown() override {
        input.reset();
        shown.reset();
        if (auto fr = platform::View::currentFirstResponder()) fr->resignFirstResponder();
        if (window) window->setRootViewController(nullptr);
        window.reset();
        if (loop) loop->uninstall();
        loop.reset();
        PlatformTest::TearDown();
    }

    // Drawn headless into the test's own folder: tests run side by side.
    std::shared_ptr<Picture> headlessPicture(const std::string& name) {
        auto path = pictures.path() + "/" + name + ".png";
        platform::Snapshot::ofView(window, 1.0)->writePNG(path);
        return Picture::fromPNG(path);
    }

    // A picture of the window once the frames asked for have been drawn.
    std::shared_ptr<Picture> settledCapture() {
        pumpUntil([] { return false; }, 0.2);
        return x->capture(xwindow);
    }

    // Pumps the loop until `condition` holds.
    static bool until(const std::function<bool()>& condition) { return pumpUntil(condition, 10); }

    testsupport::TempDir pictures{"window-input"};
    static inline windowtest::XvfbServer* server = nullptr;
    std::shared_ptr<platform::GLibRunLoop> loop;
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<InputTestScreen> screen;
    std::unique_ptr<platform::ScreenWindow> shown;
    std::unique_ptr<windowtest::XClient> x;
    unsigned long xwindow = 0;
    std::shared_ptr<Picture> expected;
    windowtest::Offset origin;
    std::unique_ptr<windowtest::XInput> input;
};

TEST_F(WindowInputTest, TheWindowShowsWhatTheHeadlessPictureShowsAndFollowsChanges) {
    auto shot = settledCapture();
    shot->writePNG(windowtest::snapshotPath("window-input-screenshot"));
    EXPECT_LT(windowtest::differingShare(*shot, *expected, origin, 24), 0.002);

    // A change made by a task is on screen at the next frame.
    platform::Queue::main()->async([this] { screen->table->setContentOffset({0, 30}); });
    ASSERT_TRUE(until([&] { return screen->table->contentOffset().y == 30; }));
    auto moved = headlessPicture("window-input-moved");
    auto after = settledCapture();
    EXPECT_LT(windowtest::differingShare(*after, *moved, origin, 24), 0.002);
    EXPECT_GT(windowtest::differingShare(*after, *expected, origin, 24), 0.01) << "the table did move";
}

// Drawn as on a person's desktop: through GTK's GL renderer, with Mesa's driver in the process
// (scripts/setup installs it). Without it GTK falls back to drawing with cairo and every machine
// would run these tests a little differently.
TEST_F(WindowInputTest, TheWindowIsDrawnThroughTheGLDriver) {
    GskRenderer* renderer = gtk_native_get_renderer(GTK_NATIVE(shown->gtkWindow()));
    ASSERT_NE(renderer, nullptr);
    EXPECT_STREQ(G_OBJECT_TYPE_NAME(renderer), "GskGLRenderer") << "is libgl1-mesa-dri installed (scripts/setup)?";
    EXPECT_NE(windowtest::readText("/proc/self/maps").find("_dri.so"), std::string::npos)
        << "no GL driver is mapped into the process";
}

// A task that says which part of the screen it changes (a banner's turn) has only that part drawn
// again, over the frame before; any other task has the whole screen drawn.
TEST_F(WindowInputTest, ATaskThatSaysWhichPartItChangesRedrawsOnlyThatPart) {
    settledCapture();
    auto button = screen->button;
    long frames = shown->framesDrawn();
    platform::Queue::main()->async([button] {
        platform::DisplayMark::Region region(*button);
        button->setBackgroundColor(platform::Color::redColor());
    });
    ASSERT_TRUE(until([&] { return shown->framesDrawn() > frames; }));
    ASSERT_TRUE(shown->lastFramePixels()) << "the whole screen was drawn";
    EXPECT_EQ(*shown->lastFramePixels(), button->convertRectToView(button->bounds(), nullptr));
    auto red = headlessPicture("window-input-red-button");
    auto after = settledCapture();
    EXPECT_LT(windowtest::differingShare(*after, *red, origin, 24), 0.002);
    EXPECT_GT(windowtest::differingShare(*after, *expected, origin, 24), 0.01) << "the button did turn red";

    frames = shown->framesDrawn();
    platform::Queue::main()->async([button] { button->setBackgroundColor(platform::Color::blueColor()); });
    ASSERT_TRUE(until([&] { return shown->framesDrawn() > frames; }));
    EXPECT_FALSE(shown->lastFramePixels()) << "a task that did not say what it changes";
    auto blue = headlessPicture("window-input-blue-button");
    EXPECT_LT(windowtest::differingShare(*settledCapture(), *blue, origin, 24), 0.002);
}

// Unmapped (minimised), the window cannot be seen; mapped again, it can.
TEST_F(WindowInputTest, AnUnmappedWindowCannotBeSeen) {
    EXPECT_TRUE(platform::Screen::isVisible());
    int changes = 0;
    auto observer = platform::NotificationCenter::defaultCenter()->addObserver(
        platform::Screen::kVisibilityDidChangeNotification, [&](const platform::Notification&) { ++changes; });
    input->setMapped(false);
    EXPECT_TRUE(until([] { return !platform::Screen::isVisible(); }));
    input->setMapped(true);
    EXPECT_TRUE(until([] { return platform::Screen::isVisible(); }));
    EXPECT_EQ(changes, 2);
}

TEST_F(WindowInputTest, AnAlertAnOverlayAndATabBarShowAsInThePictures) {
    struct Case {
        const char* what;
        std::function<void()> show;
    };
    const Case cases[] = {
        {"alert",
         [&] {
             auto alert = std::make_shared<platform::AlertView>("Title", "A message",
                                                                std::weak_ptr<platform::AlertViewDelegate>(), "Cancel",
                                                                std::vector<std::string>{"OK"});
             alert->show();
         }},
        {"overlay",
         [&] {
             auto hud = platform::ProgressHUD::showHUDAddedTo(window, false);
             hud->setLabelText("Loading");
         }},
        {"tab-bar",
         [&] {
             auto first = std::make_shared<InputTestScreen>(), second = std::make_shared<InputTestScreen>();
             first->tabBarItem()->setTitle("First");
             second->tabBarItem()->setTitle("Second");
             auto tabs = std::make_shared<platform::TabBarController>();
             tabs->setViewControllers({first, second});
             window->setRootViewController(tabs);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::Queue::main()->async(c.show);
        pumpUntil([] { return false; }, 0.1);
        auto picture = headlessPicture("window-input-overlay");
        auto shot = settledCapture();
        shot->writePNG(windowtest::snapshotPath(std::string("window-input-") + c.what));
        EXPECT_LT(windowtest::differingShare(*shot, *picture, origin, 24), 0.002);
        EXPECT_GT(windowtest::differingShare(*shot, *expected, origin, 24), 0.01) << "it shows";
    }
}

TEST_F(WindowInputTest, AClickPressesTheButtonAndSelectsTheTableRow) {
    input->click(InputTestScreen::centre(screen->button));
    EXPECT_TRUE(until([&] { return screen->presses == 1; }));
    input->click(screen->rowCentre(4));
    EXPECT_TRUE(until([&] { return screen->selectedRows == std::vector<long>{4}; }));
}

TEST_F(WindowInputTest, HoldingTheButtonDownIsALongPress) {
    input->hold(InputTestScreen::centre(screen->holdSpot), 0.9);
    EXPECT_TRUE(until([&] { return screen->longPresses == 1; }));
}

TEST_F(WindowInputTest, ADragScrollsTheTableAndTheWheelScrollsItBack) {
    Point from = screen->rowCentre(8);
    input->drag(from, {from.x, from.y - 220});
    EXPECT_TRUE(until([&] { return screen->table->contentOffset().y == 220; })) << screen->table->contentOffset().y;
    EXPECT_TRUE(screen->selectedRows.empty()) << "a drag is not a tap";
    input->wheel(screen->rowCentre(8), -3);
    EXPECT_TRUE(until([&] { return screen->table->contentOffset().y == 100; })) << screen->table->contentOffset().y;
}

TEST_F(WindowInputTest, TypingWithBackspaceAndReturnEditsTheClickedField) {
    input->click(InputTestScreen::centre(screen->account));
    ASSERT_TRUE(until([&] { return screen->account->isEditing(); }));
    input->type("abcd");
    input->keys({"BackSpace", "Return"});
    EXPECT_TRUE(until([&] { return !screen->journal.empty() && screen->journal.back() == "return account"; }));
    EXPECT_EQ(screen->account->text(), "abc");
    // Ctrl+A, then what is typed replaces the field's text.
    input->click(InputTestScreen::centre(screen->account));
    input->keys({"ctrl+a"});
    input->type("xy");
    EXPECT_TRUE(until([&] { return screen->account->text() == "xy"; })) << screen->account->text().value_or("");
}

TEST_F(WindowInputTest, TabMovesBetweenTheFields) {
    input->click(InputTestScreen::centre(screen->account));
    input->type("me");
    input->keys({"Tab"});
    input->type("pw");
    EXPECT_TRUE(until([&] { return screen->password->text() == "pw"; }));
    EXPECT_EQ(screen->account->text(), "me");
    input->keys({"shift+Tab"});
    EXPECT_TRUE(until([&] { return screen->account->isEditing(); }));
}

TEST_F(WindowInputTest, PastingPutsTheClipboardsTextOnOneLine) {
    gdk_clipboard_set_text(gdk_display_get_clipboard(gdk_display_get_default()), "first\nsecond");
    input->click(InputTestScreen::centre(screen->account));
    input->keys({"ctrl+v"});
    EXPECT_TRUE(until([&] { return screen->account->text() == "first second"; }))
        << screen->account->text().value_or("");
}

TEST_F(WindowInputTest, ChineseTextComesThroughTheInputMethod) {
    input->click(InputTestScreen::centre(screen->account));
    input->type("ab");
    // GTK's own input method composes a character from its code (Ctrl+Shift+U, the code, space):
    // the composition shows in the field, underlined, until the method commits the character.
    input->keys({"ctrl+shift+u", "6", "c", "4", "9"});
    EXPECT_TRUE(until([&] { return screen->account->markedText().has_value(); }));
    EXPECT_EQ(screen->account->text(), "ab");
    settledCapture()->writePNG(windowtest::snapshotPath("window-input-composing"));
    input->keys({"space", "ctrl+shift+u", "5", "b", "5", "7", "space"});
    EXPECT_TRUE(until([&] { return screen->account->text() == "ab汉字"; })) << screen->account->text().value_or("");
    EXPECT_FALSE(screen->account->markedText());
}

}  // namespace
