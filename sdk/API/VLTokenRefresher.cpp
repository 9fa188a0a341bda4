#include "sdk/API/VLTokenRefresher.h"

#include <mutex>
#include <vector>

#include "sdk/API/VLIOTTool.h"
#include "sdk/Account/VLToken.h"
#include "sdk/Config/VLAPIManager.h"

namespace VLTokenRefresher {

namespace {

struct Waiter {
    std::function<void()> success;
    VLErrorBlock failure;
};

struct State {
    // Guards the fields: refreshes are asked for from request-building threads and the push
    // channel's queue, and finish on the main queue.
    std::mutex mutex;
    bool running = false;
    std::vector<Waiter> waiters;
};

State& state() {
    static auto* s = new State();  // never destroyed: a reply may arrive during exit
    return *s;
}

void finish(const std::optional<platform::Error>& error) {
    std::vector<Waiter> waiters;
    {
        std::lock_guard lock(state().mutex);
        waiters.swap(state().waiters);
        state().running = false;
    }
    for (auto& waiter : waiters) {
        if (error) {
            if (waiter.failure) waiter.failure(*error);
        } else if (waiter.success) {
            waiter.success();
        }
    }
}

}  // namespace

bool isRefreshing() {
    std::lock_guard lock(state().mutex);
    return state().running;
}

void refresh(std::function<void()> success, VLErrorBlock failure) {
    {
        std::lock_guard lock(state().mutex);
        state().waiters.push_back({std::move(success), std::move(failure)});
        if (state().running) return;
        state().running = true;
    }
    auto manager = VLAPIManager::shareAPIManager();
    auto heldToken = manager->token();
    VLIOTTool::postWithURL(
        "/user/refresh_token", VLParameters{{"token", ""}},
        [heldToken](const std::shared_ptr<VLResult>& result) {
            auto manager = VLAPIManager::shareAPIManager();
            // A reply without an access token failed before this (requireAccessToken): the stored
            // token is never replaced with nothing.
            auto fresh = VLToken::fromJSON(result->result_data);
            if (manager->token() != heldToken) {
                // A sign-in replaced the token while this refresh ran; its token is newer.
                finish(std::nullopt);
                return;
            }
            auto stored = VLToken::loadToken();
            fresh->password = stored ? stored->password : std::nullopt;
            VLToken::saveAsRefreshedToken(fresh);
            finish(std::nullopt);
        },
        [](const platform::Error& error) { finish(error); }, VLIOTTool::requireAccessToken);
}

}  // namespace VLTokenRefresher
