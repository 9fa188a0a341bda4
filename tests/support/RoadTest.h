#pragma once
// The fixture of a test that walks the road in this process against the local cloud's peers: the
// peers themselves (a test starts the broker, the cloud, its accounts and devices, or startRoad for
// all of them), English texts, a reachable network and the phone on the home Wi-Fi ("HomeNet"),
// both fakes the test may change; optionally the identity of the program whose screens it drives.
// The push channel is closed and the fakes are taken away afterwards.
// Header only: it is for the tests that link the SDK, which the peers themselves do not.
#include <memory>
#include <optional>
#include <string>

#include "platform/CaptiveNetwork.h"
#include "platform/Locale.h"
#include "platform/ProgramIdentity.h"
#include "platform/Reachability.h"
#include "sdk/Tool/VLMqtt.h"
#include "tests/support/LocalCloudPeers.h"
#include "tests/support/TestSupport.h"

namespace localcloudtest {

// `Harness` is the fixture underneath: testsupport::PlatformTest, or the screen harness.
template <class Harness = testsupport::PlatformTest>
class RoadTest : public Harness {
protected:
    RoadTest() = default;
    // Runs under `identity` (the program's, for its own screens) instead of the test identity.
    explicit RoadTest(platform::ProgramIdentity identity) : identity_(std::move(identity)) {}

    void SetUp() override {
        Harness::SetUp();
        if (identity_) platform::ProgramIdentity::set(*identity_);
        platform::Locale::setPreferredLanguages({"en-GB"});
        platform::Reachability::setProvider(reachability);
        platform::CaptiveNetwork::setProvider(wifi);
    }
    void TearDown() override {
        VLMqtt::disconnect();
        Harness::TearDown();
        platform::CaptiveNetwork::setProvider(nullptr);
        platform::Reachability::setProvider(nullptr);
    }

    Peers peers;
    std::shared_ptr<platform::FakeReachability> reachability = std::make_shared<platform::FakeReachability>();
    std::shared_ptr<platform::FakeCaptiveNetwork> wifi =
        std::make_shared<platform::FakeCaptiveNetwork>(std::string("HomeNet"));

private:
    std::optional<platform::ProgramIdentity> identity_;
};

}  // namespace localcloudtest
