/*
 * Runs mosquitto as a child process in a temporary folder, writing a fresh configuration and log
 * path on each start and then waiting until the port accepts connections. The port is picked once,
 * at construction, so every restart listens on the same one. Given users, a password file is built
 * once with mosquitto_passwd before the first start, which turns anonymous access off. Log queries
 * reread the current run's file on each call.
 */
#include "tests/support/TestBroker.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <pwd.h>
#include <unistd.h>

namespace testsupport {

TestBroker::TestBroker(Users users, bool logMessages)
    : dir_("velmora-broker"), port_(freeLoopbackPort()), logMessages_(logMessages) {
    if (!users.empty()) writePasswordFile(users);
    start();
}

TestBroker::~TestBroker() { stop(); }

void TestBroker::start() {
    // A running broker is stopped first, so start() also serves as a restart.
    stop();
    const std::string conf = dir_.path() + "/mosquitto.conf";
    // Each run gets its own log, so queries see only this run's lines: the first start writes
    // run-1.log, a restart run-2.log.
    logPath_ = dir_.path() + "/run-" + std::to_string(++runs_) + ".log";
    {
        // Run as ourselves: the broker would otherwise drop to a user that cannot read our folder.
        const passwd* self = ::getpwuid(::getuid());
        std::ofstream out(conf, std::ios::trunc);
        out << "listener " << port_ << " 127.0.0.1\n"
            << "allow_anonymous " << (passwordFile_.empty() ? "true" : "false") << "\n"
            << (logMessages_ ? "log_type all\n" : "log_type error\nlog_type warning\nlog_type notice\n")
            << "connection_messages true\n"
            << "log_dest file " << logPath_ << "\n"
            << "persistence false\n";
        // When the lookup fails, no user line is written.
        if (self) out << "user " << self->pw_name << "\n";
        if (!passwordFile_.empty()) out << "password_file " << passwordFile_ << "\n";
    }
    process_ = std::make_unique<ChildProcess>(std::vector<std::string>{VELMORA_MOSQUITTO, "-c", conf},
                                              dir_.path() + "/console.log");
    // The run's log goes into the exception, so the test output shows why it failed.
    if (!waitForPort(port_, 10.0)) throw std::runtime_error("mosquitto did not start:\n" + log());
}

void TestBroker::stop() {
    if (process_) process_->stop();
    process_.reset();
}

bool TestBroker::running() { return process_ && process_->running(); }

std::string TestBroker::log() const {
    std::ifstream in(logPath_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t TestBroker::countInLog(const std::string& fragment) const { return testsupport::occurrences(log(), fragment); }

// Rereads the whole log every 20 ms; `times` counts occurrences, so a wait for a second connection
// line passes 2.
bool TestBroker::waitForLog(const std::string& fragment, double seconds, size_t times) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (countInLog(fragment) < times) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

void TestBroker::writePasswordFile(const Users& users) {
    const std::string path = dir_.path() + "/passwords";
    { std::ofstream(path, std::ios::trunc); }
    for (const auto& [user, password] : users) {
        ChildProcess tool({"mosquitto_passwd", "-b", path, user, password}, dir_.path() + "/passwd.log");
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Waits up to 10 seconds per user for the tool to finish before the next one.
        while (tool.running() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // Set only after all users are added; start() then writes allow_anonymous false and the
    // password_file line.
    passwordFile_ = path;
}

}  // namespace testsupport
