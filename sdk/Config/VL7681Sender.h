#pragma once
// Owns one run of the multicast library: every start makes a new context (the configured key,
// every device as target, V1 frames, auth mode 9, the network's name and password as UTF-8 bytes)
// after ending the previous run. Starts and stops are done in order on the sender's one serial
// queue "SmartLink7681"; a start that was asked for before a stop does nothing, and when stop()
// returns no sender thread runs.
//
// Threads: any; stop() waits for the queue.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Queue.h"
#include "sdk/elian/elian.h"

struct elianContext;

class VL7681Sender {
public:
    static constexpr uint8_t kAuthMode = 9;

    VL7681Sender();
    ~VL7681Sender();
    VL7681Sender(const VL7681Sender&) = delete;
    VL7681Sender& operator=(const VL7681Sender&) = delete;

    void startWithSSID(const std::string& ssid, const std::string& password);
    void stop();
    // Whether a run can be made at all: a 16-byte multicast key is configured.
    static bool hasKey();
    // Tests: every context made from now on sends to `sink` (none: the system's socket).
    static void setDatagramSink(elianDatagramSink sink);

private:
    void endRun();  // on the queue

    std::shared_ptr<platform::Queue> queue_;
    std::atomic<unsigned long> generation_{0};
    elianContext* context = nullptr;  // touched on the queue only
};
