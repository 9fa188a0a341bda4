#pragma once
// Which connection speaks for each device, and whether the device has said it is online. What the
// owner's phones and the cloud hear about a device follows this: a device's own word on its own
// connection, and the end of that connection; never a CONNECT the broker refused, which raises the
// same disconnect event as any other. Connections are told apart by the broker's handle, which
// stays valid from the accepted CONNECT until the connection's disconnect event.
// Used from mosquitto's one thread only.
#include <map>
#include <set>
#include <string>
#include <vector>

namespace localcloud {

class DevicePresence {
public:
    using Connection = const void*;

    // The broker let this connection in with the device's key. It speaks for the device from now
    // on: a second login with the key takes the session over, and the broker drops the first.
    void admitted(const std::string& deviceId, Connection connection);

    // The device's own online word on `connection`; true when it changes whether it is online. A
    // connection that does not speak for the device changes nothing.
    bool said(const std::string& deviceId, Connection connection, bool online);

    enum class Ending {
        NotAdmitted,  // refused, or never a device's: nobody hears of it
        TakenOver,    // a newer connection speaks for the device, which stays as it was
        Left,         // the device's own connection: it is offline now
    };
    struct Departure {
        Ending ending = Ending::NotAdmitted;
        std::string deviceId;
        bool wasOnline = false;  // online when it went (Left: it has just gone offline)
    };
    Departure disconnected(Connection connection);

    bool online(const std::string& deviceId) const { return online_.count(deviceId) != 0; }
    std::vector<std::string> onlineDevices() const { return {online_.begin(), online_.end()}; }

private:
    std::map<Connection, std::string> admitted_;  // every admitted connection not yet gone
    std::map<std::string, Connection> current_;   // the one that speaks for each device
    std::set<std::string> online_;
};

}  // namespace localcloud
