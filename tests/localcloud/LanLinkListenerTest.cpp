/*
 * Tests LanLinkListener, the simulated device's end of a LAN link. answer maps one message to its
 * reply through a Control callback that drives an AirCleanerState. A real TCP exchange then checks
 * the greeting sent on connect and the handling of messages that arrive glued together.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <thread>

#include "localcloud/simulator/AirCleanerState.h"
#include "localcloud/simulator/LanLinkListener.h"

using localcloud::AirCleanerState;
using localcloud::LanLinkListener;

namespace {

constexpr const char* kId = "105B000000000001";

class LanLinkListenerTest : public ::testing::Test {
protected:
    // Applies a control to the shared state and returns the new status fields, or nothing when the
    // state ignores it, which makes the listener answer with an empty string.
    LanLinkListener::Control control = [this](const std::string& sensor,
                                              const std::string& value) -> std::optional<std::string> {
        if (state.apply(sensor, value) == AirCleanerState::Outcome::Ignored) return std::nullopt;
        return state.statusFields();
    };
    asio::io_context io;
    AirCleanerState state;
};

TEST_F(LanLinkListenerTest, AnswersControlsStatusRequestsAndHeartbeats) {
    // Port 0 lets the system choose a free port, read back through port().
    LanLinkListener listener(io, "127.0.0.1", 0, kId, "7", control);
    // S01 with value 1 switches power on and is answered with an S00 status line that keeps the
    // number 7 and ends with a line end.
    std::string on = listener.answer("/105B000000000001/S01/7/1");
    EXPECT_TRUE(state.power);
    EXPECT_EQ(on, "/105B000000000001/S00/7/" + state.statusFields() + "\n");
    // S00 with -1 asks for status and gets the same line as the control did.
    EXPECT_EQ(listener.answer("/105B000000000001/S00/7/-1"), on);
    // A heartbeat is echoed back with a line end added.
    EXPECT_EQ(listener.answer("/105B000000000001/SPOLL/7/1"), "/105B000000000001/SPOLL/7/1\n");
    // Another device's id, a value the state ignores, text that is no path, and an empty string
    // all get no answer.
    for (const char* ignored : {"/105B000000000002/S01/7/0", "/105B000000000001/S01/7/9", "garbage", ""}) {
        EXPECT_EQ(listener.answer(ignored), "") << ignored;
    }
    EXPECT_TRUE(state.power);  // the other device's "off" was not applied
}

TEST_F(LanLinkListenerTest, SpeaksTheDeviceSideOfTheLink) {
    LanLinkListener listener(io, "127.0.0.1", 0, kId, "7", control);
    // The listener runs on io in its own thread for at most five seconds, while the test plays the
    // phone on a second io_context.
    std::thread device([this] { io.run_for(std::chrono::seconds(5)); });

    asio::io_context clientIo;
    asio::ip::tcp::socket phone(clientIo);
    phone.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(listener.port())});
    std::string received;
    asio::read_until(phone, asio::dynamic_buffer(received), '\n');
    // On connect the device speaks first, with its type line.
    EXPECT_EQ(received, "/105B000000000001/type/1/7\n");
    received.clear();

    // A heartbeat without line end, a control glued to it, as the phone's writes may arrive.
    asio::write(phone, asio::buffer(std::string("/105B000000000001/SPOLL/7/1/105B000000000001/S01/7/1\n")));
    std::array<char, 256> buffer{};
    // Keeps reading until two line ends have arrived, since the replies may come in any number of
    // pieces.
    while (std::count(received.begin(), received.end(), '\n') < 2) {
        received.append(buffer.data(), phone.read_some(asio::buffer(buffer)));
    }
    auto firstEnd = received.find('\n') + 1;
    EXPECT_EQ(received.substr(0, firstEnd), "/105B000000000001/SPOLL/7/1\n");
    // The first 29 characters cover the path and the first three status fields; anything after
    // them is not checked.
    EXPECT_EQ(received.substr(firstEnd, 29), "/105B000000000001/S00/7/1,2,0");
    phone.close();
    // Stopping io ends run_for early, so the join need not wait out the five seconds.
    io.stop();
    device.join();
}

}  // namespace
