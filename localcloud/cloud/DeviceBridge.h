#pragma once
// The cloud's own client of the push broker: it hands control lines to devices and follows every
// device's status record into the store, and whether it is online as the broker plug-in tells it:
// nothing is online after the cloud's start, while its link to the broker is down, nor after the
// link comes back, until the plug-in says so.
#include <memory>
#include <string>

struct mosquitto_message;

namespace localcloud {

class BrokerLink;
class Store;

class DeviceBridge {
public:
    DeviceBridge(Store& store, std::string host, int port);
    ~DeviceBridge();
    DeviceBridge(const DeviceBridge&) = delete;
    DeviceBridge& operator=(const DeviceBridge&) = delete;

    // Connects in the background, whether the broker is up yet or not, and keeps reconnecting;
    // the credential is made fresh each start.
    void start();
    bool connected() const;

    // Sends "/<id>/S<sensor>/1/<value>" to the device. False when the broker is not reachable.
    bool sendControl(const std::string& deviceId, const std::string& sensorId, const std::string& value);

    // Status texts of devices are kept as "S00," followed by the fields, so that the record
    // reader, which drops the text before the first comma, sees field 0 at index 0.
    static std::string statusText(const std::string& fields) { return "S00," + fields; }

private:
    void forgetOnlineDevices();
    void onConnect(BrokerLink& link);
    void onMessage(const mosquitto_message& message);

    Store& store_;
    std::string host_;
    int port_;
    std::unique_ptr<BrokerLink> link_;
};

}  // namespace localcloud
