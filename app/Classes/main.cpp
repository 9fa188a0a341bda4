// The program's entry point: the application loop with AppDelegate as its delegate.
//   TolvaneAirCleaner [--snapshot-dir DIR]
// --snapshot-dir writes a PNG of the window each time the screen in front changes.
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "app/Classes/Other/AppDelegate.h"
#include "app/Classes/Other/LHScreenRecorder.h"
#include "platform/Application.h"
#include "platform/Bundle.h"

int main(int argc, char** argv) {
    std::optional<std::string> snapshotDir;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--snapshot-dir") == 0 && i + 1 < argc) {
            snapshotDir = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--snapshot-dir DIR]\n", argv[0]);
            return std::strcmp(argv[i], "--help") == 0 ? 0 : 2;
        }
    }
    platform::Bundle::setMainBundlePath(TOLVANE_RESOURCES_DIR);
    // Screen changes are logged always and pictured when asked; the recorder starts with the loop.
    auto recorder = LHScreenRecorder::start(snapshotDir);
    int result = platform::ApplicationMain(argc, argv, std::make_shared<AppDelegate>());
    recorder.reset();
    return result;
}
