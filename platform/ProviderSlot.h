#pragma once
// The replaceable provider behind a system service: the system's own until a test puts another in,
// and the system's again when none is put in.
#include <memory>
#include <mutex>

namespace platform {

template <class Interface, class SystemProvider>
class ProviderSlot {
public:
    std::shared_ptr<Interface> get() {
        std::lock_guard lock(mutex_);
        if (!provider_) provider_ = std::make_shared<SystemProvider>();
        return provider_;
    }
    void set(std::shared_ptr<Interface> provider) {
        std::lock_guard lock(mutex_);
        provider_ = std::move(provider);
    }

private:
    std::mutex mutex_;  // services are asked from any thread
    std::shared_ptr<Interface> provider_;
};

}  // namespace platform
