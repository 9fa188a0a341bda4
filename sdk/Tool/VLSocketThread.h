#pragma once
// The one network thread of the SDK's TCP and UDP sockets: every system socket is opened, used
// and closed there, so no other thread ever touches one. It lives as long as the process.
#include <functional>

#include <asio.hpp>

namespace VLSocketThread {

asio::io_context& context();
// Runs `work` on the network thread and waits for it (at once when already there).
void run(const std::function<void()>& work);

}  // namespace VLSocketThread
