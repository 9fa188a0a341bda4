#pragma once
// The SDK of this process against the local peers (once their environment is exported): started
// with the local cloud's app key and secret as the test-server pair and company "105B", and a
// sign-in that waits.
// Header only: it is for the tests and benchmarks that link the SDK, which the peers themselves do not.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/RunLoop.h"
#include "sdk/API/VLAPI.h"
#include "tests/support/LocalCloudPeers.h"

namespace localcloudtest {

// The SDK's start-up, as the program makes it, with the local cloud's keys and no location.
inline void useLocalCloudKeys() {
    VLAPI::initWithIsFormalServer(false, std::string("105B"), std::string(kAppKey), std::string(kAppSecret),
                                  std::nullopt, std::nullopt, false);
}

// Signs in with the local cloud's keys; whether it succeeded within `seconds`, the main queue
// running meanwhile. A failure's code is printed.
inline bool signInSdk(const std::string& mobile, const std::string& password, double seconds = 20.0) {
    useLocalCloudKeys();
    // Shared: an answer after the wait gave up still has somewhere to go.
    auto signedIn = std::make_shared<bool>(false);
    VLAPI::userLoginWithAccount(
        mobile, password, std::string("86"), [signedIn] { *signedIn = true; },
        [](const platform::Error& error) {
            std::fprintf(stderr, "sign-in failed: %lld %s\n", error.code, error.localizedDescription().c_str());
        });
    return platform::RunLoop::runUntil([signedIn] { return *signedIn; }, seconds);
}

}  // namespace localcloudtest
