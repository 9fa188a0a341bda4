// The device-data operations, row by row from their table, with the air quality request that never
// needs a token and the timer list that does nothing.
#include "platform/RunLoop.h"
#include "sdk/Model/VLHistoryData.h"
#include "tests/sdk_operations/OperationRows.h"

namespace {

using namespace rows;

// Short names keep the rows readable: R and O mark an argument as required or optional, and P is
// the mode most rows use.
const Need R = Need::Required;
const Need O = Need::Optional;
const Mode P = Mode::Placeholder;

// Each row names an operation, the path it requests, a mode, its arguments, its reply shape and a
// call of the VLAPI method. An argument pairs the method's parameter with the form field it goes
// under, such as deviceID and device_id, and some arguments carry a value. Each call builds a
// fresh table.
std::vector<Row> deviceDataRows() {
    return {
        Row{"control data",
            "/data/control",
            P,
            {text("deviceID", "device_id", R), text("sensorID", "sensor_id", R), text("sensorType", "sensor_type", R),
             text("dataType", "data_type", R), text("FType", "f_type", R), text("page", "page", O, "2"),
             text("timerID", "timer_id", O)},
            Reply::Payload,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // Arguments come from the Given by name, in the method's parameter order; the Sink
                // supplies the success block for the row's reply shape.
                VLAPI::dataControlWithDeviceID(g.text("deviceID"), g.text("sensorID"), g.text("sensorType"),
                                               g.text("dataType"), g.text("FType"), g.text("page"), g.text("timerID"),
                                               s.value(), f);
            }},
        Row{"power series",
            "/data/power",
            P,
            {text("deviceID", "device_id", R), text("sensorID", "sensor_id", R), text("sensorType", "sensor_type", R),
             text("dataType", "data_type", R), text("date", "date", R, "2024-05-01")},
            Reply::Records,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // Records rows expect a list parsed into VLHistoryData.
                VLAPI::dataPowerWithDeviceID(g.text("deviceID"), g.text("sensorID"), g.text("sensorType"),
                                             g.text("dataType"), g.text("date"), s.records<VLHistoryData>(), f);
            }},
        Row{"history",
            "/data/history",
            P,
            {text("deviceID", "device_id", R), text("sensorID", "sensor_id", R), text("page", "page", O, "1"),
             text("date", "date", O)},
            Reply::Records,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                VLAPI::dataHistoryWithDeviceID(g.text("deviceID"), g.text("sensorID"), g.text("page"), g.text("date"),
                                               s.records<VLHistoryData>(), f);
            }},
        Row{"GPS fence",
            "/gps/fence",
            P,
            {text("deviceID", "device_id", R), text("sensorID", "sensor_id", R), text("sensorType", "sensor_type", R)},
            Reply::Payload,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                VLAPI::gpsFenceWithDeviceID(g.text("deviceID"), g.text("sensorID"), g.text("sensorType"), s.value(), f);
            }},
        Row{"air quality",
            "/weather/air",
            Mode::WhenHeld,
            {text("cityID", "city_code", O, "101280601"), text("ip", "ip", O, "127.0.0.1")},
            Reply::Payload,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // Air quality is the only row not in Placeholder mode, and all its arguments are
                // optional.
                VLAPI::weatherAirQualityWithCityID(g.text("cityID"), g.text("ip"), s.value(), f);
            }},
        Row{"Bluetooth upload",
            "/bluetooth/upload",
            P,
            {text("deviceID", "device_id", R), text("sensorID", "sensor_id", O), text("sensorType", "sensor_type", O),
             jsonText("dataDictionary", "data", R, {{"temp", 21}, {"hum", "40%"}, {"note", "a&b=c"}},
                      R"({"hum":"40%","note":"a&b=c","temp":21})")},
            Reply::Empty,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // The dictionary appears in the form as JSON text with its keys in sorted order,
                // as the row's expected string shows; the reply is expected to be empty.
                VLAPI::bluetoothUploadDataWithDeviceID(g.text("deviceID"), g.text("sensorID"), g.text("sensorType"),
                                                       g.json("dataDictionary"), s.empty(), f);
            }},
    };
}

class DeviceDataOperationTest : public OperationRowTest {};

TEST_F(DeviceDataOperationTest, DeviceDataEveryArgumentGiven) { checkFullCalls(deviceDataRows()); }

// Both checks run over the same table, each from a fresh call.
TEST_F(DeviceDataOperationTest, DeviceDataMissingAndOptionalArguments) {
    checkMissingArguments(deviceDataRows());
    checkOptionalArguments(deviceDataRows());
}

TEST_F(DeviceDataOperationTest, DeviceDataWithoutAHeldTokenAndOtherShapes) {
    checkWithoutToken(deviceDataRows());
    checkReplyShapes(deviceDataRows());
}

// With no token held and both arguments nullopt, the form has no token, city_code or ip field, but
// still exactly one sign.
TEST_F(DeviceDataOperationTest, AirQualityNeverFailsForWantOfAToken) {
    dropToken();
    auto form = formOf("/weather/air", [](VLErrorBlock f) {
        VLAPI::weatherAirQualityWithCityID(std::nullopt, std::nullopt, nullptr, f);
    });
    EXPECT_EQ(form.count("token"), 0u);
    EXPECT_EQ(form.count("city_code"), 0u);
    EXPECT_EQ(form.count("ip"), 0u);
    EXPECT_EQ(form.count("sign"), 1u);
}

// A token is held so that a missing token cannot be why nothing happens. Neither call, whether
// with blocks or with nulls, runs a block, reaches the global failure handler or sends a request.
TEST_F(DeviceDataOperationTest, TheTimerListDoesNothing) {
    holdToken();
    int calls = 0;
    VLAPI::timerListWithDeviceID(
        std::string("D"), std::string("S"), std::string("T"), [&](const nlohmann::json&) { ++calls; },
        [&](const platform::Error&) { ++calls; });
    VLAPI::timerListWithDeviceID(std::nullopt, std::nullopt, std::nullopt, nullptr, nullptr);
    // A tenth of a second of run loop lets any deferred block run before the counts are read.
    platform::RunLoop::runFor(0.1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(globalCalls, 0);
    EXPECT_EQ(server->requestCount(), 0u);
}

// One block per request, whatever comes back; the global failure handler hears failures first.

}  // namespace
