/*
 * Dispatches a provisioning request to one of six methods by mode number and reports its outcome
 * through the caller's blocks. The one live dispatcher is held by the configuration object as its
 * deviceConfig; configWithMode reuses or makes it, and attempDealloc releases it by clearing that
 * slot. The running method is held in configObject_ and stopped through stopConfigObject_. Methods
 * answer through a Delegates forwarder or through blocks, both reaching the dispatcher weakly.
 * succeed and fail use the runs_ counter to tell whether a report's block started a new run.
 */
#include "sdk/Config/VLDeviceConfig.h"

#include "platform/Log.h"
#include "sdk/Config/VLAPConfig.h"
#include "sdk/Config/VLAPIManager.h"
#include "sdk/Config/VLAirKissConfig.h"
#include "sdk/Config/VLSMNTStep.h"
#include "sdk/Config/VLSmartLink601.h"
#include "sdk/Config/VLSmartLink7681.h"
#include "sdk/Config/VLSmartLinkAirKissMix7681.h"

// The methods' delegate protocols, answered for the dispatcher while it lives.
struct VLDeviceConfig::Delegates : VLAPConfigDelegate,
                                   VLSmartLink601Delegate,
                                   VLSmartLinkAirKissMix7681Delegate,
                                   VLAirKissConfigDelegate {
    // Holds its owner weakly: the dispatcher owns this forwarder, so a strong link back would keep
    // both alive.
    explicit Delegates(std::weak_ptr<VLDeviceConfig> owner) : owner(std::move(owner)) {}
    std::weak_ptr<VLDeviceConfig> owner;

    void APConfigSuccessWithDeviceID(const std::optional<std::string>& id,
                                     const std::optional<std::string>& type) override {
        if (auto o = owner.lock()) o->APConfigSuccessWithDeviceID(id, type);
    }
    void APConfigFailureWithError(const platform::Error& error) override {
        if (auto o = owner.lock()) o->APConfigFailureWithError(error);
    }
    void smartLink601SuccessWithDeviceID(const std::optional<std::string>& id, const std::string& type) override {
        if (auto o = owner.lock()) o->smartLink601SuccessWithDeviceID(id, type);
    }
    void smartLink601FailureWithError(const platform::Error& error) override {
        if (auto o = owner.lock()) o->smartLink601FailureWithError(error);
    }
    void smartLinkSuccessWithDeviceID(const std::optional<std::string>& id, const std::string& type) override {
        if (auto o = owner.lock()) o->smartLinkSuccessWithDeviceID(id, type);
    }
    void smartLinkFailureWithError(const platform::Error& error) override {
        if (auto o = owner.lock()) o->smartLinkFailureWithError(error);
    }
    void airKissConfigSuccessWithDeviceID(const std::optional<std::string>& id, const std::string& type) override {
        if (auto o = owner.lock()) o->airKissConfigSuccessWithDeviceID(id, type);
    }
    void airKissConfigFailureWithError(const platform::Error& error) override {
        if (auto o = owner.lock()) o->airKissConfigFailureWithError(error);
    }
};

VLDeviceConfig::VLDeviceConfig() = default;

VLDeviceConfig::~VLDeviceConfig() = default;

// The dispatcher of the running request, or null when none is held; the configuration stores it
// untyped, so it is cast back here.
std::shared_ptr<VLDeviceConfig> VLDeviceConfig::live() {
    return std::static_pointer_cast<VLDeviceConfig>(VLAPIManager::shareAPIManager()->deviceConfig());
}

void VLDeviceConfig::configWithMode(int32_t mode, const std::optional<std::string>& SSID,
                                    const std::optional<std::string>& password,
                                    const std::optional<std::string>& companyID, const Types& types, long timeout,
                                    Success success, Failure failure) {
    // A timeout below 1, such as 0, takes kDefaultTimeout; 45 stays 45.
    long limit = timeout < 1 ? kDefaultTimeout : timeout;
    auto dispatcher = live();
    if (!dispatcher) {
        dispatcher = std::make_shared<VLDeviceConfig>();
        // Held by the dispatcher for its lifetime; the AirKiss method keeps only a weak reference
        // to its delegate, so this field is what keeps the forwarder alive.
        dispatcher->delegates_ = std::make_shared<Delegates>(dispatcher);
        VLAPIManager::shareAPIManager()->setDeviceConfig(dispatcher);
    } else {
        // A request made while another runs first stops that run's method; its blocks are replaced
        // below.
        stop();
    }
    dispatcher->configSuccess = std::move(success);
    dispatcher->configFailure = std::move(failure);
    dispatcher->start(mode, SSID, password, companyID, types, limit);
}

void VLDeviceConfig::start(int32_t mode, const std::optional<std::string>& SSID,
                           const std::optional<std::string>& password, const std::optional<std::string>& companyID,
                           const Types& types, long timeout) {
    // The previous method is dropped before the new one is made, so only one method object is held
    // at a time.
    configObject_.reset();
    stopConfigObject_ = nullptr;
    // Each start advances runs_, which succeed, fail and the mode 5 block compare to notice a run
    // started from inside a report.
    ++runs_;
    std::weak_ptr<VLDeviceConfig> weak = weak_from_this();
    // The object runs while it is held here; it is told to stop through stopConfigObject_.
    auto hold = [this](auto object) {
        configObject_ = object;
        stopConfigObject_ = [object] { object->stop(); };
    };
    switch (static_cast<uint32_t>(mode)) {
    case 0: {
        auto config = std::make_shared<VLAPConfig>();
        hold(config);
        config->setDelegate(delegates_);
        config->configWithSSID(SSID, password, companyID, types, timeout);
        break;
    }
    case 1: {
        auto config = std::make_shared<VLSmartLink7681>();
        hold(config);
        // Mode 1 reports through blocks instead of a delegate; they reach the dispatcher weakly
        // and do nothing once it is released.
        config->configWithPassword(
            password, companyID, types, timeout,
            [weak](const std::optional<std::string>& id, const std::string& type) {
                if (auto self = weak.lock()) self->succeed(id, type);
            },
            [weak](const platform::Error& error) {
                if (auto self = weak.lock()) self->fail(error);
            });
        break;
    }
    case 2: {
        auto config = std::make_shared<VLSmartLink601>();
        hold(config);
        config->setDelegate(delegates_);
        config->configWithPassword(password, companyID, types, timeout);
        break;
    }
    case 3: {
        auto config = std::make_shared<VLSmartLinkAirKissMix7681>();
        hold(config);
        config->setDelegate(delegates_);
        config->configWithPassword(password, companyID, types, timeout);
        break;
    }
    case 4: {
        auto config = std::make_shared<VLAirKissConfig>();
        hold(config);
        config->setDelegate(delegates_);
        config->configWithPassword(password, companyID, types, timeout);
        break;
    }
    case 5: {
        // Discovery alone: no limit, no failure; the first accepted reply ends it.
        auto step = VLSMNTStep::make(companyID, types);
        hold(step);
        step->start([weak](const std::optional<std::string>& id, const std::string& type) {
            auto self = weak.lock();
            if (!self) return;
            // Holds the dispatcher so it outlives the success block, even if that block clears the
            // configuration's slot.
            auto keep = self;
            auto run = self->runs_;
            if (auto success = self->configSuccess) success(id, type);
            // Ends discovery and releases the dispatcher unless the block started another run, for
            // example when runs_ goes from 2 to 3 because the block called configWithMode again.
            if (run == self->runs_) stopConfig();
        });
        break;
    }
    default:
        // An unknown mode only logs: no method runs and neither block is called.
        platform::Log::write(kNotIntegrated);
        platform::Log::write(kNotIntegrated);
        break;
    }
}

void VLDeviceConfig::stopObject() {
    // Copied first so a stop that clears or replaces the field cannot destroy the callable while
    // it runs.
    if (auto stopping = stopConfigObject_) stopping();
}

void VLDeviceConfig::stop() {
    // Stops the method of whichever dispatcher is live; with none held it does nothing.
    if (auto dispatcher = live()) dispatcher->stopObject();
}

void VLDeviceConfig::stopConfig() {
    stop();
    attempDealloc();
}

// Releases the dispatcher by clearing the configuration's slot; local holders such as keep in
// succeed let the current call finish first.
void VLDeviceConfig::attempDealloc() { VLAPIManager::shareAPIManager()->setDeviceConfig(nullptr); }

void VLDeviceConfig::succeed(const std::optional<std::string>& deviceID, const std::optional<std::string>& type) {
    // The block may start another run: this dispatcher stays alive until it returns.
    auto keep = shared_from_this();
    auto run = runs_;
    if (auto success = configSuccess) success(deviceID, type);
    // Unless the block started the next run on this same dispatcher.
    if (run == runs_ && live() == keep) attempDealloc();
}

void VLDeviceConfig::fail(const platform::Error& error) {
    auto keep = shared_from_this();
    auto run = runs_;
    // Same rule as succeed: the failure block runs before release, and a run it starts keeps the
    // dispatcher.
    if (auto failure = configFailure) failure(error);
    if (run == runs_ && live() == keep) attempDealloc();
}

void VLDeviceConfig::APConfigSuccessWithDeviceID(const std::optional<std::string>& deviceID,
                                                 const std::optional<std::string>& type) {
    // Every method's delegate entries funnel into succeed or fail, so every result takes the same
    // release path.
    succeed(deviceID, type);
}

void VLDeviceConfig::APConfigFailureWithError(const platform::Error& error) { fail(error); }

void VLDeviceConfig::smartLink601SuccessWithDeviceID(const std::optional<std::string>& deviceID,
                                                     const std::string& type) {
    succeed(deviceID, type);
}

void VLDeviceConfig::smartLink601FailureWithError(const platform::Error& error) { fail(error); }

void VLDeviceConfig::smartLinkSuccessWithDeviceID(const std::optional<std::string>& deviceID, const std::string& type) {
    succeed(deviceID, type);
}

void VLDeviceConfig::smartLinkFailureWithError(const platform::Error& error) { fail(error); }

void VLDeviceConfig::airKissConfigSuccessWithDeviceID(const std::optional<std::string>& deviceID,
                                                      const std::string& type) {
    succeed(deviceID, type);
}

void VLDeviceConfig::airKissConfigFailureWithError(const platform::Error& error) { fail(error); }
