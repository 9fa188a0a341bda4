// The smart-home catalogue, device, gateway, zigbee and alarm-area operations, row by row from their
// table.
#include "sdk/Model/VLDevice.h"
#include "tests/sdk_operations/OperationRows.h"

namespace {

using namespace rows;

// R and O mark required and optional arguments, and P is the mode every row in this table uses.
const Need R = Need::Required;
const Need O = Need::Optional;
const Mode P = Mode::Placeholder;

// The rows follow the same layout as the other tables: name, path, mode, arguments, reply shape,
// SDK call.
std::vector<Row> smartHomeRows() {
    return {
        Row{"product categories",
            "/smart/product/category",
            P,
            {},
            Reply::Payload,
            [](const Given&, const Sink& s, VLErrorBlock f) { VLAPI::smartProductCategorySuccess(s.value(), f); }},
        Row{"secondary categories",
            "/smart/product/category_type",
            P,
            {text("categoryID", "app_category_id", R)},
            Reply::Payload,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                VLAPI::smartProductCategorySecondaryWithCategoryID(g.text("categoryID"), s.value(), f);
            }},
        Row{"plug-in update",
            "/smart/product/update",
            P,
            {text("OS", "os", R, "ios"), text("pluginID", "plugin_id", R)},
            Reply::Payload,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                VLAPI::smartProductUpdateWithOS(g.text("OS"), g.text("pluginID"), s.value(), f);
            }},
        Row{"smart devices",
            "/smart/device/list",
            P,
            {},
            Reply::Records,
            [](const Given&, const Sink& s, VLErrorBlock f) {
                // This list takes no arguments and reads VLDevice records. The test at the end
                // shows what it gives when the reply has no list.
                VLAPI::smartDeviceListSuccess(s.records<VLDevice>(), f);
            }},
        Row{"smart device detail",
            "/smart/device/detail",
            P,
            {text("deviceID", "device_id", R), text("gatewayDeviceID", "gateway_device_id", O)},
            Reply::Record,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                VLAPI::smartDeviceDetailWithDeviceID(g.text("deviceID"), g.text("gatewayDeviceID"),
                                                     s.record<VLDevice>(), f);
            }},
        Row{"gateway sub-devices",
            "/gateway/subdevice/list",
            P,
            {text("deviceID", "device_id", R)},
            Reply::Records,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                VLAPI::smartGatewaySubdeviceListWithDeviceID(g.text("deviceID"), s.records<VLDevice>(), f);
            }},
        Row{"gateway sub-device add",
            "/gateway/subdevice/add",
            P,
            {text("deviceID", "device_id", R), text("type", "type", R), text("frequency", "frequency", R, "433"),
             text("typeCode", "type_code", R), text("subTypeCode", "sub_type_code", R),
             text("subDeviceID", "sub_device_id", O)},
            Reply::Empty,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                VLAPI::smartGatewaySubdeviceAddWithDeviceID(g.text("deviceID"), g.text("type"), g.text("frequency"),
                                                            g.text("typeCode"), g.text("subTypeCode"),
                                                            g.text("subDeviceID"), s.empty(), f);
            }},
        Row{"gateway sub-device edit",
            "/gateway/subdevice/edit",
            P,
            {text("deviceID", "device_id", R), text("gatewayDeviceID", "gateway_device_id", R),
             text("subname", "sub_name", O), text("subDesc", "sub_desc", O)},
            Reply::Empty,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // Renaming a sub-device needs the device and gateway IDs. sub_name and sub_desc
                // each appear only when given.
                VLAPI::smartGatewaySubdeviceEditWithDeviceID(g.text("deviceID"), g.text("gatewayDeviceID"),
                                                             g.text("subname"), g.text("subDesc"), s.empty(), f);
            }},
        Row{"gateway sub-device delete",
            "/gateway/subdevice/del",
            P,
            {text("deviceID", "device_id", R), text("gatewayDeviceID", "gateway_device_id", R)},
            Reply::Empty,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                VLAPI::smartGatewaySubdeviceDelWithDeviceID(g.text("deviceID"), g.text("gatewayDeviceID"), s.empty(),
                                                            f);
            }},
        Row{"zigbee devices",
            "/zigbee/device/list",
            P,
            {text("deviceID", "device_id", R)},
            Reply::RecordsOrNil,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // This is the only device list in this table that takes optionalRecords, so its
                // callback may get nil.
                VLAPI::zigbeeDeviceListWithDeviceID(g.text("deviceID"), s.optionalRecords<VLDevice>(), f);
            }},
        Row{"zigbee device edit",
            "/zigbee/device/edit",
            P,
            {text("deviceID", "device_id", R), text("ieee", "ieee", R, "00:12:4b:00"), text("endPoint", "end_point", R),
             text("title", "title", R)},
            Reply::Empty,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                VLAPI::zigbeeDeviceEditWithDeviceID(g.text("deviceID"), g.text("ieee"), g.text("endPoint"),
                                                    g.text("title"), s.empty(), f);
            }},
        Row{"zigbee device delete",
            "/zigbee/device/del",
            P,
            {text("deviceID", "device_id", R), text("ieee", "ieee", R), text("endPoint", "end_point", R),
             text("shortAddr", "short_addr", R)},
            Reply::Empty,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // Deleting a zigbee device needs four required texts, one more (short_addr) than
                // editing it.
                VLAPI::zigbeeDeviceDeleteWithDeviceID(g.text("deviceID"), g.text("ieee"), g.text("endPoint"),
                                                      g.text("shortAddr"), s.empty(), f);
            }},
        Row{"alarm areas",
            "/alarm/area/list",
            P,
            {text("deviceID", "device_id", R), text("alarmType", "alarm_type", R)},
            Reply::Payload,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // Alarm areas come back as a Payload value and need both device_id and alarm_type.
                VLAPI::alarmAreaListWithDeviceID(g.text("deviceID"), g.text("alarmType"), s.value(), f);
            }},
        Row{"alarm area edit",
            "/alarm/area/edit",
            P,
            {text("deviceID", "device_id", R), text("areaID", "area_id", R), text("title", "title", R)},
            Reply::Empty,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                VLAPI::alarmAreaEditWithDeviceID(g.text("deviceID"), g.text("areaID"), g.text("title"), s.empty(), f);
            }},
    };
}

// OperationRowTest supplies the shared checks and helpers, and this class adds nothing of its own.
class SmartHomeOperationTest : public OperationRowTest {};

// Each check runs every row of the table, so one failing row reports under the check it broke.
TEST_F(SmartHomeOperationTest, EveryArgumentGivenSendsThePathKeysAndToken) { checkFullCalls(smartHomeRows()); }
TEST_F(SmartHomeOperationTest, AMissingRequiredArgumentFailsAtOnce) { checkMissingArguments(smartHomeRows()); }
TEST_F(SmartHomeOperationTest, AnAbsentOptionalArgumentLeavesItsKeyOut) { checkOptionalArguments(smartHomeRows()); }
TEST_F(SmartHomeOperationTest, WithoutAHeldToken) { checkWithoutToken(smartHomeRows()); }
TEST_F(SmartHomeOperationTest, PayloadsOfOtherShapes) { checkReplyShapes(smartHomeRows()); }

// The three device lists differ only in what a reply without a list gives: the smart device and
// sub-device lists an empty list, the zigbee list nil.
TEST_F(SmartHomeOperationTest, DeviceListsWithoutAListInTheReply) {
    holdToken();
    // Each case names a row and the JSON its callback should have received: an empty array for the
    // two record lists, null for the zigbee list.
    const std::vector<std::pair<const char*, nlohmann::json>> cases = {
        {"smart devices", nlohmann::json::array()},
        {"gateway sub-devices", nlohmann::json::array()},
        {"zigbee devices", nullptr},
    };
    for (const auto& [name, expected] : cases) {
        // The row is picked by name from a freshly built table.
        for (const auto& row : smartHomeRows()) {
            if (row.name != name) continue;
            // The reply carries one record only under devices. As the expected values show, none
            // of the three rows reads that as its list.
            reply(row.path, "0", {{"devices", {recordJSON("D1")}}});
            // run calls the row with no arguments given. outcome.got holds, as JSON, what the
            // success callback was handed.
            auto outcome = run(row, {});
            ASSERT_TRUE(outcome.got) << name;
            EXPECT_EQ(*outcome.got, expected) << name;
        }
    }
}

}  // namespace
