// Opening an address with the system: the address reaches the opener as one argument, untouched by
// any shell; what cannot be an address is not handed on.
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/Bundle.h"
#include "platform/Files.h"
#include "platform/URLOpener.h"
#include "tests/support/TestSupport.h"

namespace {

// No members of its own; every test uses only what PlatformTest provides.
class URLOpenerTest : public testsupport::PlatformTest {};

TEST_F(URLOpenerTest, TheSystemOpenerGetsTheAddressAsItsOnlyArgument) {
    testsupport::TempDir dir("velmora-opener");
    std::string out = dir.path() + "/args";
    std::string marker = dir.path() + "/marker";
    std::string script = dir.path() + "/opener";
    // The script writes its argument count, then each argument on its own line, to a temporary
    // file, and then moves it into place, so the polling loop never reads a half-written file.
    // With one argument the result is "1\n" plus the address plus "\n".
    platform::Files::writeAtomically(
        script, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + out + ".tmp' && mv '" + out + ".tmp' '" + out + "'\n");
    // owner_all makes the script executable for its owner.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    ::setenv("VELMORA_TEST_URL_OPENER", script.c_str(), 1);
    platform::URLOpener::setProvider(nullptr);  // the system's

    // The address carries $(...), backticks, a semicolon and quotes; any shell that parsed it
    // would run touch and create the marker.
    std::string url = "https://store.example/app?id=1&x=$(touch " + marker + ");`touch " + marker + "` 'q'";
    ASSERT_TRUE(platform::URLOpener::openURL(url));
    // openURL can return before the script has written, so the test polls for up to 10 seconds.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(out) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    auto written = platform::Files::read(out);
    ASSERT_TRUE(written);
    // Exactly one argument, and it equals the address byte for byte.
    EXPECT_EQ(*written, "1\n" + url + "\n");
    EXPECT_FALSE(std::filesystem::exists(marker)) << "no shell ever read the address";
    ::unsetenv("VELMORA_TEST_URL_OPENER");
}

TEST_F(URLOpenerTest, AMissingOpenerIsReportedNotFatal) {
    ::setenv("VELMORA_TEST_URL_OPENER", "/nonexistent/velmora-opener", 1);
    platform::URLOpener::setProvider(nullptr);
    // The opener path does not exist; openURL returns false and the test process carries on.
    EXPECT_FALSE(platform::URLOpener::openURL("https://store.example/"));
    ::unsetenv("VELMORA_TEST_URL_OPENER");
}

TEST_F(URLOpenerTest, WhatCannotBeAnAddressIsNotHandedOn) {
    // Neither an empty string nor "--help" reaches the opener: opened() below lists only the https
    // address.
    EXPECT_FALSE(platform::URLOpener::openURL(""));
    EXPECT_FALSE(platform::URLOpener::openURL("--help"));
    EXPECT_TRUE(platform::URLOpener::openURL("https://store.example/"));
    // urlOpener is the fixture's recording opener; it shows what was really handed on, beyond the
    // returned bools.
    EXPECT_EQ(urlOpener->opened(), std::vector<std::string>{"https://store.example/"});
}

TEST_F(URLOpenerTest, TheBundleOfALoadedLibraryIsItsFolder) {
    // The address of openURL lies inside the platform library, so its bundle should be the folder
    // that holds libplatform.so.
    auto bundle =
        platform::Bundle::bundleContainingAddress(reinterpret_cast<const void*>(&platform::URLOpener::openURL));
    ASSERT_TRUE(bundle);
    EXPECT_TRUE(std::filesystem::exists(bundle->bundlePath() + "/libplatform.so")) << bundle->bundlePath();
    // A null address belongs to no loaded library, so there is no bundle.
    EXPECT_FALSE(platform::Bundle::bundleContainingAddress(nullptr));
}

}  // namespace
