/*
 * Drives the multicast library for VL7681Sender. Each start, run on the serial queue, ends the
 * previous context and builds a new one loaded with the auth mode, the SSID and the password.
 * stop() raises a generation counter, so starts queued before it do nothing. A process-wide sink,
 * guarded by its own mutex, lets every new context send through a test hook instead of the default
 * socket.
 */
#include "sdk/Config/VL7681Sender.h"

#include <mutex>

#include "sdk/Config/VLServerSettings.h"

namespace {

// Guards the sink: tests set it while runs start on the sender's queue.
std::mutex& sinkMutex() {
    // Allocated once and never freed, so no static destructor ends it.
    static auto* m = new std::mutex();
    return *m;
}

elianDatagramSink& sharedSink() {
    static auto* s = new elianDatagramSink();
    return *s;
}

}  // namespace

VL7681Sender::VL7681Sender() : queue_(platform::Queue::serial("SmartLink7681")) {}

VL7681Sender::~VL7681Sender() { stop(); }

bool VL7681Sender::hasKey() { return VLServerSettings::multicastKey().has_value(); }

void VL7681Sender::setDatagramSink(elianDatagramSink sink) {
    std::lock_guard lock(sinkMutex());
    sharedSink() = std::move(sink);
}

void VL7681Sender::startWithSSID(const std::string& ssid, const std::string& password) {
    // Read at call time: a stop() between this call and the task raises generation_, and the task
    // returns.
    unsigned long generation = generation_;
    queue_->async([this, generation, ssid, password] {
        // A stop came after this start was asked for.
        if (generation != generation_) return;
        // The previous context is ended first, so only one run sends at a time.
        endRun();
        static const unsigned char kEveryDevice[6] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
        context = elianNew(nullptr, 0, kEveryDevice, ELIAN_SEND_V1);
        // When the library makes no context, context stays null and the next endRun does nothing.
        if (!context) return;
        elianDatagramSink sink;
        {
            std::lock_guard lock(sinkMutex());
            // Copied under the lock and used outside it, so a setDatagramSink call during the run
            // does not change this context.
            sink = sharedSink();
        }
        if (sink) elianSetSink(context, sink, VLServerSettings::multicastPort());
        const char auth = static_cast<char>(kAuthMode);
        elianPut(context, TYPE_ID_AM, &auth, 1);
        elianPut(context, TYPE_ID_SSID, ssid.data(), static_cast<int>(ssid.size()));
        elianPut(context, TYPE_ID_PWD, password.data(), static_cast<int>(password.size()));
        elianStart(context);
    });
}

void VL7681Sender::stop() {
    ++generation_;
    // The queue holds `this` only in tasks that end before this returns.
    queue_->sync([this] { endRun(); });
}

void VL7681Sender::endRun() {
    // The null check lets stop() and the destructor run after failed or already ended runs.
    if (!context) return;
    elianStop(context);
    elianDestroy(context);
    context = nullptr;
}
