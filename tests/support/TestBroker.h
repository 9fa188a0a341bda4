#pragma once
// A real mosquitto broker for a test: listens on a free loopback port, logs everything (connection
// lines included) to a file per run, and can be stopped and started again on the same port.
#include <memory>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace testsupport {

class TestBroker {
public:
    using Users = std::vector<std::pair<std::string, std::string>>;

    // Anyone may connect, unless `users` (user name, password) are given: then only they may.
    // `logMessages` false keeps the per-message lines out of the log (for measurements).
    explicit TestBroker(Users users = {}, bool logMessages = true);
    ~TestBroker();
    TestBroker(const TestBroker&) = delete;
    TestBroker& operator=(const TestBroker&) = delete;

    const std::string host() const { return "127.0.0.1"; }
    int port() const { return port_; }
    // The current run's process id; -1 when it is stopped.
    int pid() const { return process_ ? process_->pid() : -1; }
    // A folder that lives as long as the broker, for files the configuration names.
    const std::string& dir() const { return dir_.path(); }

    // Starts a new run (and a new log) and waits until it accepts connections.
    void start();
    void stop();
    bool running();

    // The log of the current run.
    std::string log() const;
    size_t countInLog(const std::string& fragment) const;
    // Waits until the current run's log holds `fragment` at least `times` times.
    bool waitForLog(const std::string& fragment, double seconds = 5.0, size_t times = 1) const;

private:
    TempDir dir_;
    int port_;
    std::string passwordFile_;
    bool logMessages_;

    void writePasswordFile(const Users& users);
    std::unique_ptr<ChildProcess> process_;
    int runs_ = 0;
    std::string logPath_;
};

}  // namespace testsupport
