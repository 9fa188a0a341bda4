// aircleaner-sim: a simulated air cleaner for the local cloud. Options: see --help.
#include <csignal>
#include <cstdio>

#include <asio.hpp>

#include "localcloud/common/DevicePath.h"
#include "localcloud/common/Options.h"
#include "localcloud/simulator/DeviceClient.h"
#include "localcloud/simulator/SoftApListener.h"

int main(int argc, char** argv) {
    localcloud::Options options(
        "aircleaner-sim",
        {
            {"device-id", "AIRCLEANER_DEVICE_ID", "", "16-character device id beginning with 105B"},
            {"device-key", "AIRCLEANER_DEVICE_KEY", "", "the device's broker password"},
            {"type", "AIRCLEANER_TYPE", "1", "device type reported in the soft-AP identity"},
            {"broker-host", "AIRCLEANER_BROKER_HOST", "127.0.0.1", "push broker address"},
            {"broker-port", "AIRCLEANER_BROKER_PORT", "1886", "push broker port"},
            {"softap-host", "AIRCLEANER_SOFTAP_HOST", "127.0.0.1", "soft-AP listen address"},
            {"softap-port", "AIRCLEANER_SOFTAP_PORT", "2000", "soft-AP listen port (0: none)"},
            {"provisioning", "AIRCLEANER_PROVISIONING", "0", "1: wait for the soft-AP configuration before joining"},
            {"report-interval", "AIRCLEANER_REPORT_INTERVAL", "10", "seconds between drifting status reports"},
            {"seed", "AIRCLEANER_SEED", "1", "seed of the drifting air values"},
        });
    try {
        if (!options.parse(argc, argv)) return 0;
        std::string deviceId = options.get("device-id");
        if (!localcloud::isDeviceId(deviceId)) throw std::invalid_argument("bad --device-id " + deviceId);
        if (options.get("device-key").empty()) throw std::invalid_argument("--device-key is missing");
        int interval = std::max(1, options.getInt("report-interval"));

        localcloud::DeviceClient device(deviceId, options.get("device-key"), options.get("broker-host"),
                                        options.getInt("broker-port"),
                                        static_cast<std::uint32_t>(options.getInt("seed")));
        asio::io_context io;
        std::unique_ptr<localcloud::SoftApListener> softAp;
        if (options.getInt("softap-port") > 0) {
            softAp = std::make_unique<localcloud::SoftApListener>(
                io, options.get("softap-host"), options.getInt("softap-port"), deviceId, options.get("type"),
                [&device](const std::string&, const std::string&) { device.join(); });
            std::printf("aircleaner-sim: %s soft-AP on %s:%d\n", deviceId.c_str(), options.get("softap-host").c_str(),
                        softAp->port());
            std::fflush(stdout);
        }
        if (!options.getFlag("provisioning")) device.join();

        asio::signal_set signals(io, SIGINT, SIGTERM);
        signals.async_wait([&io](std::error_code, int) { io.stop(); });
        asio::steady_timer timer(io);
        std::function<void()> schedule = [&] {
            timer.expires_after(std::chrono::seconds(interval));
            timer.async_wait([&](std::error_code error) {
                if (error) return;
                device.tick(interval);
                schedule();
            });
        };
        schedule();
        io.run();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "aircleaner-sim: %s\n%s", e.what(), options.usage().c_str());
        return 2;
    }
}
