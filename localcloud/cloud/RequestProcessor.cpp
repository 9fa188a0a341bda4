#include "localcloud/cloud/RequestProcessor.h"

#include <algorithm>
#include <cstring>

namespace localcloud {

namespace {

// A request that is all here, and the answer collected for the connection to send.
class BufferStream : public httplib::Stream {
public:
    BufferStream(std::string_view request, const PeerAddresses& peer) : request_(request), peer_(peer) {}

    bool is_readable() const override { return read_ < request_.size(); }
    bool is_writable() const override { return true; }
    // Past the request's end the stream is at its end: the library never waits here.
    ssize_t read(char* ptr, size_t size) override {
        size_t n = std::min(size, request_.size() - read_);
        std::memcpy(ptr, request_.data() + read_, n);
        read_ += n;
        return static_cast<ssize_t>(n);
    }
    ssize_t write(const char* ptr, size_t size) override {
        written_.append(ptr, size);
        return static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = peer_.remoteAddress;
        port = peer_.remotePort;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = peer_.localAddress;
        port = peer_.localPort;
    }
    // No descriptor: nothing may be waited on.
    socket_t socket() const override { return INVALID_SOCKET; }

    std::string takeWritten() { return std::move(written_); }

private:
    std::string_view request_;
    size_t read_ = 0;
    const PeerAddresses& peer_;
    std::string written_;
};

}  // namespace

RequestProcessor::Answer RequestProcessor::answer(std::string_view request, bool last, const PeerAddresses& peer) {
    BufferStream stream(request, peer);
    bool closed = false;
    bool answered = process_request(stream, last, closed, [](httplib::Request&) {});
    Answer result;
    result.bytes = stream.takeWritten();
    result.close = !answered || closed || last || result.bytes.empty();
    return result;
}

RequestProcessor::Answer RequestProcessor::refuse(int status, const PeerAddresses& peer) {
    // A request the library refuses with that status: a body above its limit, a target above its
    // own, no request line at all.
    std::string refused;
    switch (status) {
    case 413:
        refused = "POST / HTTP/1.1\r\nContent-Length: " + std::to_string(payload_max_length_ + 1) + "\r\n\r\n";
        break;
    case 414: refused = "GET /" + std::string(CPPHTTPLIB_REQUEST_URI_MAX_LENGTH, 'a') + " HTTP/1.1\r\n\r\n"; break;
    default: refused = "\r\n"; break;
    }
    return answer(refused, true, peer);
}

}  // namespace localcloud
