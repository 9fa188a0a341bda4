/*
 * Sends a network name and password as broadcast UDP datagrams of zero bytes, whose lengths are
 * the values JMAirKissEncoder produces, and listens on the echo port for a one-byte reply. Every
 * send first calls beginRun, which stops any earlier run and creates the client and server sockets
 * when they are missing. Sending stops when the run's flag is raised by a matching echo, endRun or
 * closeConnection. connectAirKissWithSSID repeats the list on a serial queue until the run stops;
 * the other senders send it once. A mutex guards the blocks, sockets and run, and closed_ keeps a
 * closed connection from starting a new run.
 */
#include "sdk/Config/JMAirKissConnection.h"

#include "platform/Log.h"
#include "platform/Queue.h"
#include "sdk/Config/JMAirKissEncoder.h"
#include "sdk/Config/VLServerSettings.h"

namespace {

// Datagrams with a first byte other than 0 that reached any connection's echo port.
std::atomic<int> foreignEchoes{0};

}  // namespace

std::shared_ptr<JMAirKissConnection> JMAirKissConnection::make() { return std::make_shared<JMAirKissConnection>(); }

JMAirKissConnection::JMAirKissConnection() : airKissEncoder(std::make_unique<JMAirKissEncoder>()) {}

JMAirKissConnection::~JMAirKissConnection() {
    // The run flag is not raised here: a pass holds only a weak pointer while it waits and ends
    // once it can no longer lock it.
    closed_.raise();
    if (clientUdpSocket) clientUdpSocket->close();
    if (serverUdpSocket) serverUdpSocket->close();
}

void JMAirKissConnection::setConnectionSuccess(SuccessBlock block) {
    std::lock_guard lock(mutex_);
    connectionSuccess = std::move(block);
}

void JMAirKissConnection::setConnectionFailure(std::function<void()> block) {
    std::lock_guard lock(mutex_);
    connectionFailure = std::move(block);
}

bool JMAirKissConnection::connectionDone() const {
    std::lock_guard lock(mutex_);
    // This is true once the current run has stopped, by an echo, endRun or closeConnection; before
    // any run it is false.
    return run_ && run_->isRaised();
}

std::shared_ptr<platform::StopFlag> JMAirKissConnection::beginRun() {
    std::lock_guard lock(mutex_);
    // After closeConnection or destruction no run starts, so the callers send nothing.
    if (closed_.isRaised()) return nullptr;
    // Raising the previous run stops its sending, so only the newest run sends and accepts echoes.
    if (run_) run_->raise();
    run_ = std::make_shared<platform::StopFlag>();
    // The datagram tag and the echo count restart with each run, so each run can report success
    // once.
    tag_ = 0;
    returnRandomNum_ = 0;
    std::weak_ptr<VLAsyncUdpSocketDelegate> self = weak_from_this();
    if (!clientUdpSocket) {
        clientUdpSocket = VLAsyncUdpSocket::make(self);
        // Port 0 lets the system choose the sending port, and broadcast must be enabled to reach
        // the broadcast host.
        clientUdpSocket->bindToPort(0);
        clientUdpSocket->enableBroadcast(true);
    }
    if (!serverUdpSocket) {
        serverUdpSocket = VLAsyncUdpSocket::make(self);
        platform::Error error;
        if (!serverUdpSocket->bindToPort(VLServerSettings::airKissEchoPort(), &error)) {
            // No echo can arrive: the method's own time limit ends the run.
            platform::Log::write("AirKiss echo port: " + error.domain + " " + std::to_string(error.code));
        }
        serverUdpSocket->beginReceiving();
    }
    return run_;
}

void JMAirKissConnection::endRun() {
    std::lock_guard lock(mutex_);
    if (run_) run_->raise();
}

void JMAirKissConnection::sendList(const std::vector<uint16_t>& lengths,
                                   const std::shared_ptr<platform::StopFlag>& run) {
    std::shared_ptr<VLAsyncUdpSocket> socket;
    {
        std::lock_guard lock(mutex_);
        socket = clientUdpSocket;
    }
    // With no client socket, closeConnection has already run.
    if (!socket) return;
    std::string host = VLServerSettings::broadcastHost();
    uint16_t port = VLServerSettings::lengthChannelPort();
    for (uint16_t length : lengths) {
        // The flag is checked before each datagram, so an echo stops the list within one send.
        if (run->isRaised()) return;
        long tag = tag_;
        socket->sendData(std::vector<uint8_t>(length, 0), host, port, -1, tag);
        tag_ = tag + 1;
        // After every kPauseEvery datagrams the sending waits kPause, and when that pause returns
        // false the list stops there.
        if ((tag + 1) % kPauseEvery == 0 && !run->pause(kPause)) return;
    }
}

void JMAirKissConnection::connectAirKissWithSSID(const std::optional<std::string>& ssid,
                                                 const std::optional<std::string>& password) {
    std::weak_ptr<JMAirKissConnection> weak = weak_from_this();
    std::string name = ssid.value_or(""), secret = password.value_or("");
    // The work runs on a serial queue and keeps only a weak pointer between passes, so releasing
    // the last owner ends the loop.
    platform::Queue::serial("AirKiss")->async([weak, name, secret] {
        std::shared_ptr<platform::StopFlag> run;
        std::vector<uint16_t> lengths;
        if (auto self = weak.lock()) {
            lengths = self->airKissEncoder->createAirKissEncorderWithSSID(name, secret);
            // randomChar_ is read right after encoding, so the echo that is awaited matches this
            // list.
            self->randomChar_ = self->airKissEncoder->randomChar();
            run = self->beginRun();
        }
        if (!run) return;
        // One run for all passes: an echo between two passes ends it as well as one during a pass.
        for (;;) {
            auto self = weak.lock();
            if (!self) return;
            self->sendList(lengths, run);
            // A raised run after a pass means an echo, endRun or closeConnection stopped it, so
            // the sockets are closed and the loop ends.
            if (run->isRaised()) {
                self->closeConnection();
                return;
            }
            // The strong reference is released for the wait between passes, so the connection can
            // be destroyed in the meantime.
            self.reset();
            if (!run->pause(kPassInterval)) {
                if (auto self = weak.lock()) self->closeConnection();
                return;
            }
        }
    });
}

// Sends the list once, on the caller's thread, in a fresh run; it neither repeats the list nor
// closes the sockets afterwards.
void JMAirKissConnection::sendMagicCodeWithSSID(const std::string& ssid, const std::string& password) {
    auto lengths = airKissEncoder->createMagicCodeEncorderWithSSID(ssid, password);
    randomChar_ = airKissEncoder->randomChar();
    if (auto run = beginRun()) sendList(lengths, run);
}

void JMAirKissConnection::sendAirKissLeadingPart() {
    auto lengths = airKissEncoder->createLeadingPartEncorder();
    randomChar_ = airKissEncoder->randomChar();
    if (auto run = beginRun()) sendList(lengths, run);
}

void JMAirKissConnection::closeConnection() {
    closed_.raise();
    std::shared_ptr<VLAsyncUdpSocket> client, server;
    {
        std::lock_guard lock(mutex_);
        // The sockets are moved out under the lock and closed after it is released.
        if (run_) run_->raise();
        client = std::move(clientUdpSocket);
        server = std::move(serverUdpSocket);
    }
    if (client) client->close();
    if (server) server->close();
}

// A failure only stops the current run; the sockets stay open for a later send.
void JMAirKissConnection::connectFailure() { endRun(); }

void JMAirKissConnection::udpSocketDidReceiveData(const std::shared_ptr<VLAsyncUdpSocket>& socket,
                                                  const std::vector<uint8_t>& data,
                                                  const std::vector<uint8_t>& address) {
    SuccessBlock success;
    {
        std::lock_guard lock(mutex_);
        // Only data on the echo socket counts, and only while a run is active.
        if (socket != serverUdpSocket || !run_ || run_->isRaised() || data.empty()) return;
        uint8_t want = randomChar_;
        if (data[0] != 0) {
            platform::Log::writef("withFilterContext:: length=%ld data=%d want=%d ncount=%d\n",
                                  static_cast<long>(data.size()), data[0], want, ++foreignEchoes);
        }
        // A valid echo is exactly one byte, equal to the random byte of the last list that was
        // encoded.
        if (data.size() != 1 || data[0] != want) return;
        // Only the first matching echo of a run succeeds; repeated echoes are ignored.
        if (++returnRandomNum_ != 1) return;
        run_->raise();
        success = connectionSuccess;
    }
    // The block is called outside the lock with the sender's address, so it may call back into the
    // connection.
    if (success) success(address);
}
