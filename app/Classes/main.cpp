// The program's entry point. Until the program's own delegate exists, the application loop runs
// with the platform's default delegate.
#include <memory>

#include "platform/Application.h"
#include "platform/Bundle.h"

int main(int argc, char** argv) {
    platform::Bundle::setMainBundlePath(TOLVANE_RESOURCES_DIR);
    return platform::ApplicationMain(argc, argv, std::make_shared<platform::ApplicationDelegate>());
}
