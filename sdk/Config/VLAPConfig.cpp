/*
 * Runs the soft-AP exchange on the object's serial queue. Public calls sync onto that queue, and
 * probe() and send() start repeating timers whose ticks reconnect the socket and read with a tag.
 * received() turns what the device sends into delegate reports, a filtered send, or the end of a
 * run. Each tick handler first checks that its timer is still set, so a tick already queued when
 * its timer was canceled does nothing. Reports go through report(), which compares a stop count,
 * so a call queued on the main queue before stop() or destruction is dropped.
 */
#include "sdk/Config/VLAPConfig.h"

#include <mutex>

#include "platform/DispatchTimer.h"
#include "platform/Log.h"
#include "sdk/API/VLLog+Remote.h"
#include "sdk/Config/VLReplyFilter.h"
#include "sdk/Config/VLServerSettings.h"
#include "sdk/Model/VLTextComponents.h"
#include "sdk/Tool/VLAsyncSocket.h"

// The socket's events, handed to the configuration on its queue while it lives.
class VLAPConfig::SocketEvents : public VLAsyncSocketDelegate {
public:
    explicit SocketEvents(std::weak_ptr<VLAPConfig> owner) : owner_(std::move(owner)) {}
    void socketDidReadData(const std::shared_ptr<VLAsyncSocket>&, const std::vector<uint8_t>& data, long tag) override {
        // The configuration is held weakly: a read that completes after the object is gone is
        // dropped.
        if (auto owner = owner_.lock()) owner->received(data, tag);
    }

private:
    std::weak_ptr<VLAPConfig> owner_;
};

// Everything here is touched on the object's queue only, except `reporting`, which has its own lock.
struct VLAPConfig::State {
    std::shared_ptr<SocketEvents> events;
    std::shared_ptr<VLAsyncSocket> tcpSocket;
    std::shared_ptr<platform::DispatchTimer> timer, timer2;
    // The filtering form's time limit, when it was given one.
    std::shared_ptr<platform::DispatchTimer> limit;
    // Ticks of the probe timer and the send timer, reset at the start of each run.
    long long count1 = 0, count2 = 0;
    // Writes of the configuration message in the current send run.
    int sendCount = 0;
    std::vector<uint8_t> message;
    std::optional<std::string> companyID;
    std::optional<std::vector<nlohmann::json>> types;
    std::optional<std::string> ssid, password;
    std::optional<std::string> deviceID, type;

    // The delegate and the count of stops: a report made before a stop is not delivered after it.
    struct Reporting {
        std::mutex mutex;
        std::weak_ptr<VLAPConfigDelegate> delegate;
        unsigned long stops = 0;
    };
    // Shared, so a report's main-queue task can still check the stop count after the object is
    // gone.
    std::shared_ptr<Reporting> reporting = std::make_shared<Reporting>();
};

VLAPConfig::VLAPConfig() : queue_(platform::Queue::serial("VLAPConfig")), state_(std::make_unique<State>()) {}

VLAPConfig::~VLAPConfig() {
    {
        std::lock_guard lock(state_->reporting->mutex);
        // The count is raised first, so reports already queued on the main queue are dropped.
        ++state_->reporting->stops;
    }
    // No task of this object runs now: each holds the object while it runs.
    cancelTimers();
    cancelLimit();
    state_->tcpSocket.reset();
}

void VLAPConfig::setDelegate(std::weak_ptr<VLAPConfigDelegate> delegate) {
    std::lock_guard lock(state_->reporting->mutex);
    state_->reporting->delegate = std::move(delegate);
}

std::shared_ptr<VLAPConfigDelegate> VLAPConfig::delegate() const {
    std::lock_guard lock(state_->reporting->mutex);
    return state_->reporting->delegate.lock();
}

void VLAPConfig::report(std::function<void(VLAPConfigDelegate&)> call) {
    auto reporting = state_->reporting;
    unsigned long stops;
    {
        std::lock_guard lock(reporting->mutex);
        // With no delegate, nothing is queued at all.
        if (!reporting->delegate.lock()) return;
        // The count at the time of the report; a later stop() or the destructor changes it.
        stops = reporting->stops;
    }
    platform::Queue::main()->async([reporting, stops, call = std::move(call)] {
        std::shared_ptr<VLAPConfigDelegate> delegate;
        {
            std::lock_guard lock(reporting->mutex);
            // Delivered only when no stop came in between; the delegate is locked again because it
            // may have gone meanwhile.
            if (reporting->stops != stops) return;
            delegate = reporting->delegate.lock();
        }
        if (delegate) call(*delegate);
    });
}

// Cancels both repeating timers and clears them, so any later tick sees null and stops.
void VLAPConfig::cancelTimers() {
    if (state_->timer2) state_->timer2->cancel();
    if (state_->timer) state_->timer->cancel();
    state_->timer2.reset();
    state_->timer.reset();
}

void VLAPConfig::cancelLimit() {
    if (state_->limit) state_->limit->cancel();
    state_->limit.reset();
}

void VLAPConfig::giveUp() {
    cancelTimers();
    cancelLimit();
    if (state_->tcpSocket) state_->tcpSocket->disconnect();
    // Every failed run ends with this same failure: the probe ran out of ticks, the filtering form
    // had no network name, or the time limit passed.
    report([](VLAPConfigDelegate& d) { d.APConfigFailureWithError({kFailureDomain, 0, nullptr}); });
}

void VLAPConfig::connectAP() { connectAPWithTag(kTagReport); }

void VLAPConfig::connectAPWithTag(long tag) {
    auto self = shared_from_this();
    // Runs on the queue before returning, and drops the time limit of an earlier filtering call.
    queue_->sync([self, tag] {
        self->cancelLimit();
        self->probe(tag);
    });
}

void VLAPConfig::probe(long tag) {
    // The socket and its delegate are made once and kept for later runs.
    if (!state_->tcpSocket) {
        state_->events = std::make_shared<SocketEvents>(weak_from_this());
        state_->tcpSocket = VLAsyncSocket::make(state_->events, queue_);
    }
    // This also ends a send run in progress, so only one timer runs at a time.
    cancelTimers();
    state_->count1 = 0;
    auto timer = platform::DispatchTimer::make(queue_);
    std::weak_ptr<VLAPConfig> weak = weak_from_this();
    // The tag is captured, so every tick of this probe reads with it.
    timer->setEventHandler([weak, tag] {
        if (auto self = weak.lock()) self->probeTick(tag);
    });
    timer->schedule(0, 1.0);
    state_->timer = timer;
    timer->resume();
}

void VLAPConfig::probeTick(long tag) {
    auto& s = *state_;
    // A tick queued before its timer was canceled finds the timer null and stops.
    if (!s.timer) return;
    s.tcpSocket->disconnect();
    s.count1 += 1;
    // Ticks 1 to 59 reconnect and read, and tick 60 gives up, so there are 59 attempts.
    if (s.count1 < kProbeTicks) {
        // Each attempt disconnects and reconnects, so the device sends its identity line again on
        // the new connection.
        s.tcpSocket->connectToHost(VLServerSettings::softAPHost(), VLServerSettings::softAPPort());
        s.tcpSocket->readDataWithTimeout(-1, tag);
    } else {
        giveUp();
    }
}

void VLAPConfig::sendDeviceID(const std::optional<std::string>& deviceID, const std::optional<std::string>& SSID,
                              const std::optional<std::string>& password) {
    // With a missing or empty id or name, nothing starts and no report follows.
    if (!deviceID || deviceID->empty() || !SSID || SSID->empty()) return;
    auto self = shared_from_this();
    std::string id = *deviceID, ssid = *SSID, pw = password.value_or("");
    queue_->sync([self, id, ssid, pw] {
        self->cancelLimit();
        self->send(id, ssid, pw);
    });
}

void VLAPConfig::send(const std::string& deviceID, const std::string& ssid, const std::string& password) {
    auto& s = *state_;
    if (!s.tcpSocket) {
        s.events = std::make_shared<SocketEvents>(weak_from_this());
        s.tcpSocket = VLAsyncSocket::make(s.events, queue_);
    }
    cancelTimers();
    s.count2 = 0;
    s.sendCount = 0;
    std::string text = configurationMessage(deviceID, ssid, password);
    // Built once per run; the same bytes are written again on each writing tick.
    s.message.assign(text.begin(), text.end());
    auto timer = platform::DispatchTimer::make(queue_);
    std::weak_ptr<VLAPConfig> weak = weak_from_this();
    timer->setEventHandler([weak] {
        if (auto self = weak.lock()) self->sendTick();
    });
    timer->schedule(0, 1.0);
    s.timer2 = timer;
    timer->resume();
}

void VLAPConfig::sendTick() {
    auto& s = *state_;
    if (!s.timer2) return;
    s.count2 += 1;
    // While the socket stays connected, ticks 3 to 6 write (sendCount 1 to 4) and tick 7 ends the
    // run because sendCount is 4. Disconnections push this later, up to tick 60.
    if (s.count2 >= kSendTicks || s.sendCount > 3) {
        s.tcpSocket->disconnect();
        s.timer2->cancel();
        s.timer2.reset();
        cancelLimit();
        // A device that never said "OK" may still have taken the network: the caller goes on.
        auto id = s.deviceID, type = s.type;
        report([id, type](VLAPConfigDelegate& d) {
            d.APConfigReceiveOK();
            d.APConfigSuccessWithDeviceID(id, type);
        });
        return;
    }
    // A tick that finds the socket disconnected only reconnects; the write waits for a later tick.
    if (s.tcpSocket->isDisconnected()) {
        s.tcpSocket->connectToHost(VLServerSettings::softAPHost(), VLServerSettings::softAPPort());
        return;
    }
    // Ticks 1 and 2 write nothing, which leaves time for the connection to open.
    if (s.count2 >= 3) {
        s.tcpSocket->writeData(s.message, -1, 0);
        s.tcpSocket->readDataWithTimeout(-1, kTagAcknowledgement);
        s.sendCount += 1;
    }
}

void VLAPConfig::configWithSSID(const std::optional<std::string>& SSID, const std::optional<std::string>& password,
                                const std::optional<std::string>& companyID,
                                const std::optional<std::vector<nlohmann::json>>& types, long timeLimit) {
    auto self = shared_from_this();
    queue_->sync([self, SSID, password, companyID, types, timeLimit] {
        self->state_->ssid = SSID;
        self->state_->password = password;
        self->state_->companyID = companyID;
        self->state_->types = types;
        self->cancelLimit();
        // Probe reads carry tag 3, so an identity leads to filtering and sending.
        self->probe(kTagReportFilterSend);
        // Below 1 second no limit is set, and the run ends only through its own outcome.
        if (timeLimit < 1) return;
        auto limit = platform::DispatchTimer::make(self->queue_);
        std::weak_ptr<VLAPConfig> weak = self;
        limit->setEventHandler([weak] {
            auto config = weak.lock();
            // A limit canceled after this event was queued is null here, so the event does
            // nothing.
            if (config && config->state_->limit) config->giveUp();
        });
        limit->schedule(static_cast<double>(timeLimit), 0);
        self->state_->limit = limit;
        limit->resume();
    });
}

void VLAPConfig::stop() {
    auto self = shared_from_this();
    // Counted on the queue, where every report is made: a report made before this task, even after
    // stop() was called, carries the old count and is dropped; none can follow it, since the timers
    // and the socket end here too.
    queue_->sync([self] {
        {
            std::lock_guard lock(self->state_->reporting->mutex);
            ++self->state_->reporting->stops;
        }
        self->cancelTimers();
        self->cancelLimit();
        if (self->state_->tcpSocket) self->state_->tcpSocket->disconnect();
    });
}

void VLAPConfig::received(const std::vector<uint8_t>& data, long tag) {
    auto& s = *state_;
    auto text = VLTextComponents::decodeUTF8(data);
    // Only what the device sends is logged; the message with the password never is.
    std::string line = "APConfig socket receive:" + text.value_or("(null)");
    platform::Queue::main()->async([line] { VLLog::saveLog(line); });
    // Text that is not UTF-8 is logged as (null) and otherwise ignored.
    if (!text) return;

    if (tag == kTagReport || tag == kTagReportFilterSend) {
        auto identity = readIdentity(*text);
        // A line that is not an identity leaves the probe running.
        if (!identity) return;
        // An identity stops the probe timer; the socket stays connected for the send.
        if (s.timer) s.timer->cancel();
        s.timer.reset();
        // In both forms the identity is reported before any filtering.
        report([identity = *identity](VLAPConfigDelegate& d) {
            d.APConfigReceiceDeviceID(identity.deviceID, identity.companyID, identity.type);
        });
        // Tag 1 stops here, and the caller chooses whether to call sendDeviceID.
        if (tag != kTagReportFilterSend) return;
        if (accepts(s.companyID, s.types, *identity)) {
            // Kept for the success report and for the deviceID() and type() getters.
            s.deviceID = identity->deviceID;
            s.type = identity->type;
            // No network name: nothing to send, and the run ends here.
            if (s.ssid && !s.ssid->empty()) {
                send(identity->deviceID, *s.ssid, s.password.value_or(""));
            } else {
                giveUp();
            }
        } else {
            // A refusal ends the filtering form: the probe has already stopped, and only the
            // failure report follows.
            cancelLimit();
            platform::Log::write(kFilterErrorDomain);
            report([](VLAPConfigDelegate& d) { d.APConfigFailureWithError({kFilterErrorDomain, 0, nullptr}); });
        }
        return;
    }
    if (tag == kTagAcknowledgement && text->find("OK") != std::string::npos) {
        // With no send run, an OK that arrives after the run ended reports nothing, so success is
        // reported once per run.
        if (!s.timer2) return;
        s.timer2->cancel();
        s.timer2.reset();
        cancelLimit();
        s.tcpSocket->disconnect();
        auto id = s.deviceID, type = s.type;
        report([id, type](VLAPConfigDelegate& d) {
            d.APConfigReceiveOK();
            d.APConfigSuccessWithDeviceID(id, type);
        });
    }
}

std::optional<VLAPIdentity> VLAPConfig::readIdentity(const std::string& text) {
    auto parts = VLTextComponents::split(text, '/');
    if (parts.size() < 4) return std::nullopt;
    // A field 1 shorter than a device id is no identity: the probe goes on.
    auto deviceID = VLTextComponents::firstCharacters(parts[1], 16);
    if (!deviceID) return std::nullopt;
    VLAPIdentity identity;
    identity.deviceID = *deviceID;
    // The company id is the first 4 characters of the device id just read.
    identity.companyID = *VLTextComponents::firstCharacters(identity.deviceID, 4);
    // The type is the last field, with newlines removed.
    identity.type = VLTextComponents::removing(parts.back(), '\n');
    return identity;
}

bool VLAPConfig::accepts(const std::optional<std::string>& companyFilter,
                         const std::optional<std::vector<nlohmann::json>>& types, const VLAPIdentity& identity) {
    return VLReplyFilter::accepts(companyFilter, types, identity.companyID, identity.type);
}

std::string VLAPConfig::configurationMessage(const std::string& deviceID, const std::string& ssid,
                                             const std::string& password) {
    // For example id 0123456789abcdef, SSID Home and password pw give
    // /0123456789abcdef/S99/1/Home,pw!; an empty password leaves Home,!.
    return "/" + deviceID + "/S99/1/" + ssid + "," + password + "!";
}

std::optional<std::string> VLAPConfig::deviceID() const {
    std::optional<std::string> out;
    // Read on the object's queue, where the field is written.
    queue_->sync([&] { out = state_->deviceID; });
    return out;
}

std::optional<std::string> VLAPConfig::type() const {
    std::optional<std::string> out;
    queue_->sync([&] { out = state_->type; });
    return out;
}

long long VLAPConfig::count1() const {
    long long out = 0;
    queue_->sync([&] { out = state_->count1; });
    return out;
}

long long VLAPConfig::count2() const {
    long long out = 0;
    queue_->sync([&] { out = state_->count2; });
    return out;
}
