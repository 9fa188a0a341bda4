/*
 * Tests the device side of soft-AP provisioning. The static parser must accept only a complete
 * configuration message addressed to this device id. In the live test, the listener sends its
 * identity line over loopback TCP, waits for the phone's message up to the "!", answers "OK", and
 * calls the callback exactly once.
 */
#include <gtest/gtest.h>

#include <thread>

#include "localcloud/simulator/SoftApListener.h"

using localcloud::SoftApListener;

namespace {

constexpr const char* kId = "105B000000000001";

TEST(SoftApListener, ReadsTheConfigurationMessage) {
    struct Case {
        const char* text;
        bool ok;
        const char* ssid;
        const char* password;
    } cases[] = {
        {"/105B000000000001/S99/1/Home,secret!", true, "Home", "secret"},
        {"/105B000000000001/S99/1/Home,!", true, "Home", ""},        // empty password
        {"/105B000000000001/S99/1/Home,a,b!", true, "Home", "a,b"},  // first comma ends the name
        {"/105B000000000001/S99/1/Home,secret", false, "", ""},      // not complete yet
        {"/105B000000000002/S99/1/Home,secret!", false, "", ""},     // another device
        {"/105B000000000001/S98/1/Home,secret!", false, "", ""},
        {"/105B000000000001/S99/1/,secret!", false, "", ""},
    };
    for (const auto& c : cases) {
        std::string ssid, password;
        // The name and password are compared only for messages that parse; on failure their
        // contents are not checked.
        EXPECT_EQ(SoftApListener::parseConfiguration(c.text, kId, ssid, password), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(ssid, c.ssid);
            EXPECT_EQ(password, c.password);
        }
    }
}

TEST(SoftApListener, SpeaksTheDeviceSideOfTheExchange) {
    asio::io_context io;
    std::string gotSsid, gotPassword;
    int configured = 0;
    // Port 0 lets the system choose a free port, which listener.port() then reports to the phone.
    SoftApListener listener(io, "127.0.0.1", 0, kId, "1", [&](const std::string& s, const std::string& p) {
        gotSsid = s;
        gotPassword = p;
        ++configured;
    });
    // The server thread runs for at most five seconds, so a stalled exchange ends the test instead
    // of hanging it.
    std::thread server([&io] { io.run_for(std::chrono::seconds(5)); });

    asio::io_context clientIo;
    asio::ip::tcp::socket phone(clientIo);
    phone.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(listener.port())});
    std::string identity;
    asio::read_until(phone, asio::dynamic_buffer(identity), '\n');
    EXPECT_EQ(identity, "/105B000000000001/SAP/1/1\n");

    // The phone writes the message in two pieces; the device waits for the "!".
    asio::write(phone, asio::buffer(std::string("/105B000000000001/S99/1/Ho")));
    asio::write(phone, asio::buffer(std::string("me,pa ss!")));
    std::string reply;
    // Exactly two bytes are read, so the test does not wait for the connection to close.
    asio::read(phone, asio::dynamic_buffer(reply), asio::transfer_exactly(2));
    EXPECT_EQ(reply, "OK");
    phone.close();
    // Stopping io lets the server thread return now instead of after its five seconds.
    io.stop();
    server.join();
    EXPECT_EQ(configured, 1);
    EXPECT_EQ(gotSsid, "Home");
    EXPECT_EQ(gotPassword, "pa ss");
}

}  // namespace
