// localcloud: the local stand-in for the vendor's cloud. Options: see --help.
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "localcloud/cloud/CloudServer.h"
#include "localcloud/cloud/DemoAccount.h"
#include "localcloud/cloud/DeviceBridge.h"
#include "localcloud/cloud/RequestSignature.h"
#include "localcloud/cloud/Store.h"
#include "localcloud/common/Options.h"

using localcloud::Options;

int main(int argc, char** argv) {
    // Each entry gives an option name, its environment variable, its default and its help text.
    // The defaults apply when neither the option nor the variable is given.
    Options options(
        "localcloud",
        {
            {"state", "LOCALCLOUD_STATE", "localcloud-state", "state folder: store, CA and certificates"},
            {"host", "LOCALCLOUD_HOST", "127.0.0.1", "HTTPS listen address"},
            {"port", "LOCALCLOUD_PORT", "8443", "HTTPS listen port"},
            {"prefix", "LOCALCLOUD_PATH_PREFIX", "/v2.0", "path in front of every API path"},
            {"workers", "LOCALCLOUD_WORKERS", "512",
             "most HTTPS connections served at once (a thread each, while its client sends or takes something)"},
            {"read-timeout", "LOCALCLOUD_READ_TIMEOUT", "5",
             "seconds a TLS handshake, or each read of a begun request, may wait for the client"},
            {"head-timeout", "LOCALCLOUD_HEAD_TIMEOUT", "10",
             "seconds a request's head may take from its first byte, however its bytes come"},
            {"body-rate", "LOCALCLOUD_BODY_RATE", "1024",
             "least pace of a request body in bytes per second: it may take the read time-out and a second "
             "more per this many bytes"},
            {"max-body", "LOCALCLOUD_MAX_BODY", "1048576", "largest request body in bytes; larger ones are refused"},
            {"max-connections", "LOCALCLOUD_MAX_CONNECTIONS", "4096",
             "most connections open at once (less, when the descriptor limit is lower); past it the one "
             "that has kept the cloud waiting longest is closed"},
            {"max-connections-per-address", "LOCALCLOUD_MAX_CONNECTIONS_PER_ADDRESS", "1024",
             "the same for the connections from one address"},
            {"broker-host", "LOCALCLOUD_BROKER_HOST", "127.0.0.1", "push broker address"},
            {"broker-port", "LOCALCLOUD_BROKER_PORT", "1886", "push broker port"},
            {"app-keys", "LOCALCLOUD_APP_KEYS", localcloud::kDefaultAppKeys,
             "accepted key:secret pairs, comma separated"},
            {"token-lifetime", "LOCALCLOUD_TOKEN_LIFETIME", "7200", "access token lifetime in seconds"},
            {"refresh-window", "LOCALCLOUD_REFRESH_WINDOW", "2592000",
             "seconds after expiry a token may still be refreshed"},
            {"sms-interval", "LOCALCLOUD_SMS_INTERVAL", "60", "seconds between two SMS codes for one number"},
            {"test-endpoints", "LOCALCLOUD_TEST_ENDPOINTS", "0", "1 enables the local-only /local/... helpers"},
            {"weather-city", "LOCALCLOUD_WEATHER_CITY", "深圳", "city name of the weather reply"},
            {"weather-city-code", "LOCALCLOUD_WEATHER_CITY_CODE", "Shenzhen", "city code of the weather reply"},
            {"weather", "LOCALCLOUD_WEATHER", "晴", "weather text of the weather reply"},
            {"temperature", "LOCALCLOUD_TEMPERATURE", "26", "outdoor temperature of the weather reply"},
            {"connectpre-first", "LOCALCLOUD_CONNECTPRE_FIRST", "1",
             "first SMNT parameter of /connectpre.json (empty: left out)"},
            {"connectpre-second", "LOCALCLOUD_CONNECTPRE_SECOND", "1",
             "second SMNT parameter of /connectpre.json (empty: left out)"},
            {"store-version", "LOCALCLOUD_STORE_VERSION", "", "version the app-store lookup publishes (empty: none)"},
            {"store-bundle-id", "LOCALCLOUD_STORE_BUNDLE_ID", "com.tolvane.aircleaner",
             "program the app-store lookup knows"},
            {"store-notes", "LOCALCLOUD_STORE_NOTES", "Faster start-up and a smoother fan control.",
             "release notes of the published version"},
            {"market-text", "LOCALCLOUD_MARKET_TEXT", "This week: replacement filters 20% off.",
             "the market request's text"},
            {"demo-mobile", "LOCALCLOUD_DEMO_MOBILE", "", "make this demo account at start (with the next three)"},
            {"demo-password", "LOCALCLOUD_DEMO_PASSWORD", "", "the demo account's password (prefer the variable)"},
            {"demo-device-id", "LOCALCLOUD_DEMO_DEVICE_ID", "", "the demo account's air cleaner"},
            {"demo-device-key", "LOCALCLOUD_DEMO_DEVICE_KEY", "", "its broker password (prefer the variable)"},
            {"demo-device-type", "LOCALCLOUD_DEMO_DEVICE_TYPE", "1",
             "its model type (\"1\": five fan levels, UV and anion; \"5\": every function)"},
            {"spare-device-id", "LOCALCLOUD_SPARE_DEVICE_ID", "", "an unbound air cleaner to add through soft-AP"},
            {"spare-device-key", "LOCALCLOUD_SPARE_DEVICE_KEY", "", "its broker password (prefer the variable)"},
        });
    localcloud::CloudConfig config;
    try {
        // A false return from parse ends the program with status 0 before anything is opened or
        // started.
        if (!options.parse(argc, argv)) return 0;
        // Every open connection is a descriptor, idle ones included: allow as many as the system lets.
        rlimit files{};
        // The soft limit is raised to the hard limit, and only when it is lower. For example, soft
        // 1024 and hard 524288 become 524288. A failing setrlimit is ignored, and the lower limit
        // then stays in force.
        if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
            files.rlim_cur = files.rlim_max;
            ::setrlimit(RLIMIT_NOFILE, &files);
        }
        config.stateDir = options.get("state");
        config.host = options.get("host");
        config.port = options.getInt("port");
        config.pathPrefix = options.get("prefix");
        // Zero or negative counts are clamped to 1, so a zero-sized pool or time-out cannot be
        // configured. For example, --workers 0 runs one worker.
        config.transport.maxWorkers = static_cast<std::size_t>(std::max(1, options.getInt("workers")));
        config.transport.readTimeout = std::max(1, options.getInt("read-timeout"));
        config.transport.headTimeout = std::max(1, options.getInt("head-timeout"));
        config.transport.bodyRate = static_cast<std::size_t>(std::max(1, options.getInt("body-rate")));
        // Unlike the settings above, the body limit may be 0; only negative values are clamped.
        config.transport.maxBody = static_cast<std::size_t>(std::max(0, options.getInt("max-body")));
        config.transport.maxConnections = static_cast<std::size_t>(std::max(1, options.getInt("max-connections")));
        config.transport.maxConnectionsPerAddress =
            static_cast<std::size_t>(std::max(1, options.getInt("max-connections-per-address")));
        config.brokerHost = options.get("broker-host");
        config.brokerPort = options.getInt("broker-port");
        config.appKeys = options.get("app-keys");
        // Token lifetime, refresh window and SMS interval are taken as given, with no clamping.
        config.tokenLifetime = options.getInt("token-lifetime");
        config.refreshWindow = options.getInt("refresh-window");
        config.smsInterval = options.getInt("sms-interval");
        config.testEndpoints = options.getFlag("test-endpoints");
        config.weatherCity = options.get("weather-city");
        config.weatherCityCode = options.get("weather-city-code");
        config.weatherText = options.get("weather");
        config.weatherTemperature = options.get("temperature");
        config.connectpreFirst = options.get("connectpre-first");
        config.connectpreSecond = options.get("connectpre-second");
        config.storeVersion = options.get("store-version");
        config.storeBundleId = options.get("store-bundle-id");
        config.storeReleaseNotes = options.get("store-notes");
        config.marketText = options.get("market-text");
        // Parsing the key list here turns an empty or unusable list into a start-up error, instead
        // of a cloud that refuses every request.
        localcloud::AppKeys check(config.appKeys);
        if (check.size() == 0) throw std::invalid_argument("no application keys");
    } catch (const std::exception& e) {
        // Option and configuration errors print the message followed by the usage text and exit
        // with 2. Runtime failures below exit with 1.
        std::fprintf(stderr, "localcloud: %s\n%s", e.what(), options.usage().c_str());
        return 2;
    }

    // Signals are taken by one thread with sigwait, so the server is stopped outside a handler.
    sigset_t signals;
    // The mask is set before the store, bridge or server start any thread. New threads inherit it,
    // so SIGINT and SIGTERM reach only the waiter's sigwait and never kill the process at an
    // arbitrary point.
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    try {
        std::filesystem::create_directories(config.stateDir);
        // permissions replaces the folder's mode with owner read, write and execute only, since
        // the folder holds the store and the certificates.
        std::filesystem::permissions(config.stateDir, std::filesystem::perms::owner_all);
        // The store is declared before the bridge and the server, so it is destroyed after both of
        // them.
        localcloud::Store store(config.stateDir + "/cloud.sqlite");
        // The demo account is made only when a demo number is given. A refusal becomes an
        // exception and ends the program with status 1.
        if (!options.get("demo-mobile").empty()) {
            localcloud::DemoAccount demo;
            demo.mobile = options.get("demo-mobile");
            demo.password = options.get("demo-password");
            demo.deviceId = options.get("demo-device-id");
            demo.deviceKey = options.get("demo-device-key");
            demo.deviceType = options.get("demo-device-type");
            if (auto refused = localcloud::ensureDemoAccount(store, demo)) throw std::invalid_argument(*refused);
        }
        if (!options.get("spare-device-id").empty()) {
            // The spare device is registered as type "1" with no owner, ready to be bound later.
            if (auto refused = localcloud::registerDevice(store, options.get("spare-device-id"),
                                                          options.get("spare-device-key"), "1")) {
                throw std::invalid_argument(*refused);
            }
        }
        localcloud::DeviceBridge bridge(store, config.brokerHost, config.brokerPort);
        // The bridge is started before the server is built and listening.
        bridge.start();
        localcloud::CloudServer server(config, store, bridge);

        // The waiter copies the signal set and holds the server by reference. server.stop() is
        // what makes listen() return on a signal.
        std::thread waiter([&server, signals] {
            int received = 0;
            sigwait(&signals, &received);
            server.stop();
        });
        // Prints where the cloud answers and where its CA file, store and broker are.
        std::printf("localcloud: https://%s:%d%s, CA file %s/ca.pem, store %s/cloud.sqlite, broker %s:%d\n",
                    config.host.c_str(), config.port, config.pathPrefix.c_str(), config.stateDir.c_str(),
                    config.stateDir.c_str(), config.brokerHost.c_str(), config.brokerPort);
        // Flushed so the line appears at once even when stdout is a pipe and therefore fully
        // buffered.
        std::fflush(stdout);
        bool ok = false;
        try {
            // listen() blocks until stop() is called; a false return means the address could not
            // be bound.
            ok = server.listen();
            if (!ok) std::fprintf(stderr, "localcloud: cannot listen on %s:%d\n", config.host.c_str(), config.port);
        } catch (const std::exception& e) {
            // The waiter must still be ended and joined: a thread left joinable aborts the process.
            std::fprintf(stderr, "localcloud: %s\n", e.what());
        }
        // When listen failed or threw, the waiter is still blocked in sigwait. SIGTERM stays
        // blocked in that thread, so it becomes pending and sigwait returns it. The waiter then
        // calls stop and ends, which lets join finish.
        if (!ok) pthread_kill(waiter.native_handle(), SIGTERM);
        waiter.join();
        // Status 0 only when the server listened and was later stopped by a signal.
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        // Failures while creating the folder, opening the store, setting up the demo or spare
        // device, or constructing the bridge or server end here with status 1.
        std::fprintf(stderr, "localcloud: %s\n", e.what());
        return 1;
    }
}
