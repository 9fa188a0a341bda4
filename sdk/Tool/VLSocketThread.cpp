/*
 * Makes, on first use, one io_context run on a detached thread; the work guard keeps run() from
 * returning while idle.
 */
#include "sdk/Tool/VLSocketThread.h"

#include <future>
#include <thread>

namespace VLSocketThread {

asio::io_context& context() {
    static auto* io = [] {
        auto* context = new asio::io_context();
        std::thread([context] {
            auto guard = asio::make_work_guard(*context);
            context->run();
        }).detach();
        return context;
    }();
    return *io;
}

void run(const std::function<void()>& work) {
    auto& io = context();
    // Work already on the network thread runs inline, since waiting for itself would never end.
    if (io.get_executor().running_in_this_thread()) return work();
    std::promise<void> done;
    asio::post(io, [&] {
        work();
        done.set_value();
    });
    done.get_future().wait();
}

}  // namespace VLSocketThread
