// aircleaner-sim: a simulated air cleaner for the local cloud. Options: see --help.
#include <csignal>
#include <cstdio>

#include <asio.hpp>

#include "localcloud/common/DevicePath.h"
#include "localcloud/common/Options.h"
#include "localcloud/simulator/AirCleanerState.h"
#include "localcloud/simulator/DeviceClient.h"
#include "localcloud/simulator/LanLinkListener.h"
#include "localcloud/simulator/LengthChannelReceiver.h"
#include "localcloud/simulator/MulticastSniffer.h"
#include "localcloud/simulator/NetworkJoin.h"
#include "localcloud/simulator/SmntResponder.h"
#include "localcloud/simulator/SoftApListener.h"

namespace {
// Prints the port actually bound, which differs from the option when port 0 lets the system
// choose; stdout is flushed so a test reading the pipe sees the line at once.
void announce(const std::string& deviceId, const std::string& what, const std::string& host, int port) {
    std::printf("aircleaner-sim: %s %s on %s:%d\n", deviceId.c_str(), what.c_str(), host.c_str(), port);
    std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv) {
    // Each entry gives the option's name, its environment variable, its default and its help text.
    localcloud::Options options(
        "aircleaner-sim",
        {
            {"device-id", "AIRCLEANER_DEVICE_ID", "", "16-character device id beginning with 105B"},
            {"device-key", "AIRCLEANER_DEVICE_KEY", "", "the device's broker password"},
            {"type", "AIRCLEANER_TYPE", "1",
             "device type reported in the soft-AP, SMNT and LAN identities; \"1\" has fan levels 1-5, others 1-3"},
            {"broker-host", "AIRCLEANER_BROKER_HOST", "127.0.0.1", "push broker address"},
            {"broker-port", "AIRCLEANER_BROKER_PORT", "1886", "push broker port"},
            {"softap-host", "AIRCLEANER_SOFTAP_HOST", "127.0.0.1", "soft-AP listen address"},
            {"softap-port", "AIRCLEANER_SOFTAP_PORT", "2000", "soft-AP listen port (0: none)"},
            {"provisioning", "AIRCLEANER_PROVISIONING", "0",
             "1: wait for a network from any provisioning method before joining"},
            {"smnt", "AIRCLEANER_SMNT", "0", "1: answer SMNT discovery once joined"},
            {"smnt-host", "AIRCLEANER_SMNT_HOST", "127.0.0.1", "SMNT listen address (0.0.0.0 hears broadcasts)"},
            {"smnt-port", "AIRCLEANER_SMNT_PORT", "4000", "SMNT listen port"},
            {"length-channel", "AIRCLEANER_LENGTH_CHANNEL", "0", "1: decode AirKiss and SmartLink 600 from lengths"},
            {"length-host", "AIRCLEANER_LENGTH_HOST", "127.0.0.1",
             "length-channel listen address (0.0.0.0 hears broadcasts)"},
            {"length-port", "AIRCLEANER_LENGTH_PORT", "8300", "length-channel listen port"},
            {"echo-port", "AIRCLEANER_ECHO_PORT", "10000", "the phone's port for the AirKiss echo"},
            {"smartlink-key", "AIRCLEANER_SMARTLINK_KEY", "Qvj", "key of the SmartLink 600 keystream"},
            {"multicast-interface", "AIRCLEANER_MULTICAST_INTERFACE", "",
             "interface sniffed for multicast provisioning (empty: none; needs CAP_NET_RAW)"},
            {"multicast-port", "AIRCLEANER_MULTICAST_PORT", "8888", "UDP port of the multicast frames (0: any)"},
            {"multicast-key", "AIRCLEANER_MULTICAST_KEY", "",
             "AES key of the multicast frames, its first 16 bytes (required with an interface; prefer the variable)"},
            {"lan-host", "AIRCLEANER_LAN_HOST", "127.0.0.1", "LAN link listen address"},
            {"lan-port", "AIRCLEANER_LAN_PORT", "0", "LAN link listen port (0: none)"},
            {"report-interval", "AIRCLEANER_REPORT_INTERVAL", "10", "seconds between drifting status reports"},
            {"seed", "AIRCLEANER_SEED", "1", "seed of the drifting air values"},
            {"time-scale", "AIRCLEANER_TIME_SCALE", "1",
             "seconds of the switch-off timer that pass in one real second (60: a 0:01 timer runs out in 1 s)"},
        });
    try {
        // A false parse ends with status 0 before any validation or socket is set up.
        if (!options.parse(argc, argv)) return 0;
        std::string deviceId = options.get("device-id");
        std::string type = options.get("type");
        if (!localcloud::isDeviceId(deviceId)) throw std::invalid_argument("bad --device-id " + deviceId);
        if (options.get("device-key").empty()) throw std::invalid_argument("--device-key is missing");
        // A report interval below 1 second is raised to 1, whereas a time scale below 1 is an
        // error.
        int interval = std::max(1, options.getInt("report-interval"));
        int timeScale = options.getInt("time-scale");
        if (timeScale < 1) throw std::invalid_argument("--time-scale must be a whole number of at least 1");

        // The fan level count comes from the type string, so type "1" and any other value build
        // different devices.
        localcloud::DeviceClient device(
            deviceId, options.get("device-key"), options.get("broker-host"), options.getInt("broker-port"),
            static_cast<std::uint32_t>(options.getInt("seed")), localcloud::AirCleanerState::fanLevelsForType(type));
        bool provisioning = options.getFlag("provisioning");
        // Without provisioning the device counts as joined from the start. The join lambda holds
        // device by reference; both objects live in this block until main returns.
        localcloud::NetworkJoin network(deviceId, !provisioning, [&device] { device.join(); });
        // Every provisioning receiver reports through this one lambda with its method name, so all
        // of them feed the same NetworkJoin.
        auto configured = [&network](const std::string& method, const std::string& ssid, const std::string& password) {
            network.configured(method, ssid, password);
        };

        asio::io_context io;
        std::unique_ptr<localcloud::SoftApListener> softAp;
        // A soft-AP port of 0 or below creates no listener, while SMNT and the length channel are
        // switched by their own flags.
        if (options.getInt("softap-port") > 0) {
            softAp = std::make_unique<localcloud::SoftApListener>(
                io, options.get("softap-host"), options.getInt("softap-port"), deviceId, type,
                [&configured](const std::string& ssid, const std::string& password) {
                    configured("softap", ssid, password);
                });
            announce(deviceId, "soft-AP", options.get("softap-host"), softAp->port());
        }
        std::unique_ptr<localcloud::SmntResponder> smnt;
        // With the SMNT flag off, no SMNT socket is bound at all.
        if (options.getFlag("smnt")) {
            smnt =
                std::make_unique<localcloud::SmntResponder>(io, options.get("smnt-host"), options.getInt("smnt-port"),
                                                            deviceId, type, [&network] { return network.joined(); });
            announce(deviceId, "SMNT", options.get("smnt-host"), smnt->port());
        }
        std::unique_ptr<localcloud::LengthChannelReceiver> lengths;
        if (options.getFlag("length-channel")) {
            lengths = std::make_unique<localcloud::LengthChannelReceiver>(
                io, options.get("length-host"), options.getInt("length-port"), options.getInt("echo-port"),
                options.get("smartlink-key"), configured);
            announce(deviceId, "length channel", options.get("length-host"), lengths->port());
        }
        std::unique_ptr<localcloud::MulticastSniffer> multicast;
        if (!options.get("multicast-interface").empty()) {
            std::string key = options.get("multicast-key");
            // The key length is checked here, so a short key fails with a message naming the
            // option and the usage text.
            if (key.size() < localcloud::ElianFrameDecoder::kKeyBytes) {
                throw std::invalid_argument("--multicast-key needs 16 bytes (it has no default)");
            }
            multicast = std::make_unique<localcloud::MulticastSniffer>(
                io, options.get("multicast-interface"), options.getInt("multicast-port"), key, configured);
            std::printf("aircleaner-sim: %s multicast receiver on %s\n", deviceId.c_str(),
                        options.get("multicast-interface").c_str());
        }
        std::unique_ptr<localcloud::LanLinkListener> lan;
        if (options.getInt("lan-port") > 0) {
            lan = std::make_unique<localcloud::LanLinkListener>(
                io, options.get("lan-host"), options.getInt("lan-port"), deviceId, type,
                [&device](const std::string& sensor, const std::string& value) {
                    // LAN control requests go straight to the device client whatever the network
                    // state.
                    return device.control(sensor, value);
                });
            announce(deviceId, "LAN link", options.get("lan-host"), lan->port());
        }
        // Joining happens only after every receiver is bound, so a bind failure throws before the
        // device connects to the broker.
        if (!provisioning) device.join();

        asio::signal_set signals(io, SIGINT, SIGTERM);
        // SIGINT or SIGTERM stops the event loop; io.run then returns and main exits with 0.
        signals.async_wait([&io](std::error_code, int) { io.stop(); });
        // SIGUSR1: the device loses its network and leaves the broker ("offline"); SIGUSR2: it is
        // back ("online" and its status). Its state stays as it was. Each is acknowledged once
        // done: two signals sent back to back may reach two threads and be seen in either order,
        // so a sender that cares about order waits for the acknowledgement before the next.
        asio::signal_set networkSignals(io, SIGUSR1, SIGUSR2);
        // One async_wait handles one signal, so the handler rearms itself. It captures locals by
        // reference, and all of them live until io.run returns.
        std::function<void()> awaitNetwork = [&] {
            networkSignals.async_wait([&](std::error_code error, int signal) {
                // An error, such as cancellation when the loop stops, ends the wait chain.
                if (error) return;
                signal == SIGUSR1 ? device.leave() : device.rejoin();
                std::printf("aircleaner-sim: %s took %s\n", deviceId.c_str(),
                            signal == SIGUSR1 ? "SIGUSR1" : "SIGUSR2");
                std::fflush(stdout);
                awaitNetwork();
            });
        };
        awaitNetwork();
        asio::steady_timer reports(io);
        // Each report waits the full interval after the previous one. With the default of 10, the
        // first report comes 10 seconds after start.
        std::function<void()> scheduleReport = [&] {
            reports.expires_after(std::chrono::seconds(interval));
            reports.async_wait([&](std::error_code error) {
                if (error) return;
                device.report();
                scheduleReport();
            });
        };
        scheduleReport();
        // The switch-off timer runs by the second, faster under a time scale.
        asio::steady_timer clock(io);
        std::function<void()> scheduleSecond = [&] {
            clock.expires_after(std::chrono::seconds(1));
            clock.async_wait([&](std::error_code error) {
                if (error) return;
                // Each real second advances the switch-off timer by timeScale seconds; at 60, a
                // one-minute timer ends after one tick.
                device.runTimer(timeScale);
                scheduleSecond();
            });
        };
        scheduleSecond();
        // Printed only after every listener is bound and every wait is armed.
        std::printf("aircleaner-sim: %s ready%s\n", deviceId.c_str(), provisioning ? ", waiting for a network" : "");
        std::fflush(stdout);
        // Blocks until a stop signal; all handlers, including the receivers' callbacks, run on
        // this thread.
        io.run();
        return 0;
    } catch (const std::exception& e) {
        // Any exception, from bad options or a failed bind, prints its message with the usage text
        // and exits with 2.
        std::fprintf(stderr, "aircleaner-sim: %s\n%s", e.what(), options.usage().c_str());
        return 2;
    }
}
