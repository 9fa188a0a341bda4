// What the SDK sends for AirKiss, SmartLink 600, the mixed stream of mode 2 and the multicast
// frames, read back by the simulated air cleaner's own decoders (written from the protocol by
// someone else, linking nothing of the SDK), over a table of networks: ASCII, UTF-8, no password,
// the longest name with the longest password, punctuation.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "localcloud/simulator/provisioning/AirKissDecoder.h"
#include "localcloud/simulator/provisioning/ElianFrameDecoder.h"
#include "localcloud/simulator/provisioning/SmartLinkDecoder.h"
#include "sdk/Config/JMAirKissEncoder.h"
#include "sdk/Config/VLSmartLink600.h"
#include "sdk/elian/elian.h"
#include "tests/sdk_provisioning/ProvisioningFixture.h"
#include "tests/support/ProvisioningFrames.h"

namespace {

using namespace provisioningtest;

class EncodersThroughSimulator : public ProvisioningFixture {
protected:
    void TearDown() override {
        // The SmartLink settings a case sets end with it: run in one process, the mixed stream's
        // case decoded with the default key what had been sent with the last case's.
        ::unsetenv("VELMORA_SMARTLINK_KEY");
        ::unsetenv("VELMORA_SMARTLINK_INTERFACE");
        ProvisioningFixture::TearDown();
    }
    // Runs `work` on a thread of its own while virtual time moves, until it returns.
    void runWhileAdvancing(const std::function<void()>& work) {
        std::atomic<bool> done{false};
        std::thread thread([&] {
            work();
            done = true;
        });
        for (int i = 0; i < 100000 && !done; ++i) {
            settle(1);
            advance(0.05);
        }
        thread.join();
    }
    // Ends the run and waits (real time) until its loops have left their pauses: a loop told to stop
    // counts as pausing until its thread runs again, and the next run's settle() would count it in
    // place of the new loop, moving time before that loop had booked its first pause.
    static bool stopRun() {
        VLDeviceConfig::stopConfig();
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (platform::StopFlag::virtualPauses() > 0) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
};

template <class Decoder>
auto decode(Decoder& decoder, const std::vector<size_t>& lengths) {
    return provisioningtest::decodeAll(decoder, lengths);
}

TEST_F(EncodersThroughSimulator, AirKiss) {
    for (const auto& network : networks()) {
        JMAirKissEncoder encoder;
        auto list = encoder.createAirKissEncorderWithSSID(network.ssid, network.password);
        localcloud::AirKissDecoder decoder;
        auto results = decode(decoder, std::vector<size_t>(list.begin(), list.end()));
        ASSERT_FALSE(results.empty()) << network.label;
        EXPECT_EQ(results[0].ssid, network.ssid) << network.label;
        EXPECT_EQ(results[0].password, network.password) << network.label;
        EXPECT_EQ(results[0].randomChar, encoder.randomChar()) << network.label;
    }
}

TEST_F(EncodersThroughSimulator, SmartLink600) {
    ::setenv("VELMORA_SMARTLINK_INTERFACE", "lo", 1);
    for (const std::string key : {"Qvj", "Key"}) {
        ::setenv("VELMORA_SMARTLINK_KEY", key.c_str(), 1);
        for (const auto& network : networks()) {
            auto before = this->network->lengthsTo(kLength).size();
            auto socketsBefore = this->network->socketsMade();
            wifi->setSSID(network.ssid);
            auto link = VLSmartLink600::make();
            link->setPassword(network.password);
            runWhileAdvancing([&] { link->send601Data(); });
            auto all = this->network->lengthsTo(kLength);
            std::vector<size_t> cycle(all.begin() + static_cast<long>(before), all.end());
            // A pair of datagrams per position, each pair on a socket of its own, closed after it.
            size_t positions = 4 * 10 + 7 * 10 + (network.ssid.size() + network.password.size() + 1) * 5;
            EXPECT_EQ(cycle.size(), 2 * positions) << network.label;
            EXPECT_EQ(this->network->socketsMade() - socketsBefore, static_cast<int>(positions)) << network.label;
            EXPECT_EQ(this->network->socketsOpen(), 0) << network.label;
            localcloud::SmartLinkDecoder decoder(key);
            auto results = decode(decoder, cycle);
            ASSERT_FALSE(results.empty()) << network.label << " " << key;
            EXPECT_TRUE(decoder.markerSeen());
            EXPECT_EQ(results[0].ssid, network.ssid) << network.label;
            EXPECT_EQ(results[0].password, network.password) << network.label;
            EXPECT_EQ(results[0].phoneAddress, (std::array<uint8_t, 4>{127, 0, 0, 1})) << network.label;
        }
    }
}

TEST_F(EncodersThroughSimulator, SmartLink600SkipsANameTooLongForItsTables) {
    testsupport::LogCapture log;
    manager->setIsShowLog(true);
    wifi->setSSID(std::string(33, 'S'));
    auto link = VLSmartLink600::make();
    link->setPassword(std::string("secret12"));
    runWhileAdvancing([&] { link->send601Data(); });
    EXPECT_EQ(network->countTo(kLength), 0u);
    EXPECT_TRUE(log.contains("is not sent")) << log.joined();
}

// Mode 2 mixes AirKiss and SmartLink 600 in one stream: the simulator feeds every length to both.
TEST_F(EncodersThroughSimulator, ModeTwoStream) {
    for (const auto& network : networks()) {
        wifi->setSSID(network.ssid);
        auto before = this->network->lengthsTo(kLength).size();
        VLDeviceConfig::configWithMode(2, network.ssid, network.password, std::nullopt, std::nullopt, 60, nullptr,
                                       nullptr);
        ASSERT_TRUE(settle(1));
        // The longest pass: about 6 s of AirKiss and 12 s of SmartLink pairs.
        advance(20.0);
        ASSERT_TRUE(stopRun()) << network.label;
        auto all = this->network->lengthsTo(kLength);
        std::vector<size_t> stream(all.begin() + static_cast<long>(before), all.end());
        localcloud::AirKissDecoder airKiss;
        localcloud::SmartLinkDecoder smartLink("Qvj");
        auto kissed = decode(airKiss, stream);
        auto linked = decode(smartLink, stream);
        ASSERT_FALSE(kissed.empty()) << network.label;
        ASSERT_FALSE(linked.empty()) << network.label;
        EXPECT_EQ(kissed[0].ssid, network.ssid) << network.label;
        EXPECT_EQ(kissed[0].password, network.password) << network.label;
        EXPECT_EQ(linked[0].ssid, network.ssid) << network.label;
        EXPECT_EQ(linked[0].password, network.password) << network.label;
    }
}

TEST_F(EncodersThroughSimulator, MulticastFramesVersionOneAndTwo) {
    for (const auto& network : networks()) {
        auto* context = elianNew(kMulticastKey, 16, nullptr, ELIAN_SEND_V1 | ELIAN_SEND_V2);
        ASSERT_NE(context, nullptr);
        const char auth = 9;
        ASSERT_EQ(elianPut(context, TYPE_ID_AM, &auth, 1), 0);
        ASSERT_EQ(elianPut(context, TYPE_ID_SSID, network.ssid.data(), static_cast<int>(network.ssid.size())), 0);
        ASSERT_EQ(elianPut(context, TYPE_ID_PWD, network.password.data(), static_cast<int>(network.password.size())),
                  0);
        std::mutex mutex;
        std::vector<std::pair<uint32_t, size_t>> seen;
        elianSetSink(
            context,
            [&](uint32_t destination, uint16_t port, const std::vector<uint8_t>& payload) {
                EXPECT_EQ(port, 8888);
                std::lock_guard lock(mutex);
                seen.emplace_back(destination, payload.size());
            },
            8888);
        ASSERT_EQ(elianStart(context), 0);
        ASSERT_TRUE(settle(1));
        advance(2.0);
        elianDestroy(context);
        localcloud::ElianFrameDecoder decoder(kMulticastKey);
        std::vector<localcloud::MulticastResult> results;
        for (const auto& [destination, length] : seen) {
            if (auto result = decoder.feed(destination, length)) results.push_back(*result);
        }
        ASSERT_EQ(results.size(), 2u) << network.label;
        for (const auto& result : results) {
            EXPECT_EQ(result.ssid, network.ssid) << network.label << " V" << result.version;
            EXPECT_EQ(result.password, network.password) << network.label << " V" << result.version;
            EXPECT_EQ(result.authMode, std::optional<uint8_t>(9)) << network.label << " V" << result.version;
        }
    }
}

}  // namespace
