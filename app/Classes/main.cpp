// The program's entry point: the application loop with AppDelegate as its delegate.
//   TolvaneAirCleaner [--headless] [--snapshot-dir DIR] [--sign-in ACCOUNT]
// The screen shows in a desktop window when a display can be opened and --headless is not given;
// otherwise the program runs headless, as in tests.
// --snapshot-dir writes a PNG of the window each time the screen in front changes.
// The full log goes to <data root>/Library/Logs/TolvaneAirCleaner.log; the terminal shows the
// screens, the messages over them, the sign-in and warnings.
// --sign-in signs in as ACCOUNT from the sign-in screen, with the password from the environment
// variable TOLVANE_SIGN_IN_PASSWORD (kept off the command line, where other users could read it).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "app/Classes/Other/AppDelegate.h"
#include "app/Linux/AutoSignIn.h"
#include "app/Linux/Identity.h"
#include "app/Linux/ProgramLog.h"
#include "app/Linux/ScreenRecorder.h"
#include "platform/Application.h"
#include "platform/Bundle.h"
#include "platform/WindowLibrary.h"

namespace {

int usage(const char* program, int code) {
    std::fprintf(code ? stderr : stdout, "usage: %s [--headless] [--snapshot-dir DIR] [--sign-in ACCOUNT]\n", program);
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything reads a path, a setting or a file.
    platform::ProgramIdentity::set(programIdentity());
    std::optional<std::string> snapshotDir, account;
    bool headless = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help") return usage(argv[0], 0);
        if (arg == "--headless") {
            headless = true;
        } else if ((arg == "--snapshot-dir" || arg == "--sign-in") && i + 1 < argc) {
            (arg == "--sign-in" ? account : snapshotDir) = argv[++i];
        } else {
            return usage(argv[0], 2);
        }
    }
    const char* password = std::getenv("TOLVANE_SIGN_IN_PASSWORD");
    if (account && (!password || !*password)) {
        std::fprintf(stderr, "%s: --sign-in needs the password in TOLVANE_SIGN_IN_PASSWORD\n", argv[0]);
        return 2;
    }
    if (snapshotDir) {
        if (auto problem = ScreenRecorder::prepareFolder(*snapshotDir)) {
            std::fprintf(stderr, "%s: cannot write pictures to --snapshot-dir %s: %s\n", argv[0], snapshotDir->c_str(),
                         problem->c_str());
            return 2;
        }
    }
    // From here on the terminal gets only what a person follows there; the log file keeps it all.
    ProgramLog::start();
    platform::Bundle::setMainBundlePath(TOLVANE_RESOURCES_DIR);
    // The window's library (GTK) is loaded only here, so that a headless run never maps it.
    bool windowed = !headless && platform::WindowLibrary::initialize();
    if (!headless && !windowed) std::fprintf(stderr, "%s: no display to open; running headless\n", argv[0]);
    // Both start with the loop: the recorder logs each screen change (and pictures it when asked),
    // the sign-in waits for the sign-in screen. Both look when a screen has appeared (with a window
    // the recorder also looks after each frame), never on a timer, so that an idle program sleeps.
    auto recorder = ScreenRecorder::start(snapshotDir);
    auto signIn = account ? AutoSignIn::start(*account, password) : nullptr;
    int result = 0;
    if (windowed) {
        result = platform::WindowLibrary::run(argc, argv, std::make_shared<AppDelegate>(),
                                              [recorder] { recorder->check(); });
    } else {
        result = platform::ApplicationMain(argc, argv, std::make_shared<AppDelegate>());
    }
    signIn.reset();
    recorder.reset();
    return result;
}
