// The scene and gateway action operations, row by row from their table.
#include "sdk/Model/VLAction.h"
#include "sdk/Model/VLDevice.h"
#include "sdk/Model/VLScene.h"
#include "tests/sdk_operations/OperationRows.h"

namespace {

using namespace rows;

// R and O mark required and optional arguments, and P is the mode every scene row uses.
const Need R = Need::Required;
const Need O = Need::Optional;
const Mode P = Mode::Placeholder;

// Each Row gives a name, the path, the mode, its arguments (name, form key, need, optional
// sample), the reply shape and the SDK call. The lambda must read each argument by the same name
// the row declares, or the checks give it nothing.
std::vector<Row> sceneRows() {
    return {
        Row{"scenes",
            "/smart/scene/list",
            P,
            {},
            Reply::RecordsOrNil,
            [](const Given&, const Sink& s, VLErrorBlock f) {
                // This list takes optionalRecords because its reply shape is RecordsOrNil, so the
                // callback can get nil where the Records rows get a list.
                VLAPI::smartSceneListSuccess(s.optionalRecords<VLScene>(), f);
            }},
        Row{"current scene",
            "/smart/scene/current",
            P,
            {},
            Reply::Record,
            [](const Given&, const Sink& s, VLErrorBlock f) { VLAPI::smartSceneCurrent(s.record<VLScene>(), f); }},
        Row{"scene control",
            "/smart/scene/control",
            P,
            {text("sceneID", "scene_id", R)},
            Reply::Empty,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                VLAPI::smartSceneControlWithSceneID(g.text("sceneID"), s.empty(), f);
            }},
        Row{"scene add",
            "/smart/scene/add",
            P,
            {text("title", "title", R, "回家"), text("sceneDesc", "scene_desc", O)},
            Reply::Empty,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                VLAPI::smartSceneAddWithTitle(g.text("title"), g.text("sceneDesc"), s.empty(), f);
            }},
        Row{"scene edit",
            "/smart/scene/edit",
            P,
            {text("sceneID", "scene_id", R), text("title", "title", O), text("sceneDesc", "scene_desc", O),
             text("command", "command", O, "{\"on\":1}&token=x")},
            Reply::Empty,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // Only scene_id is required here. The title, description and command keys each
                // appear only when given.
                VLAPI::smartSceneEditWithSceneID(g.text("sceneID"), g.text("title"), g.text("sceneDesc"),
                                                 g.text("command"), s.empty(), f);
            }},
        Row{"scene delete",
            "/smart/scene/del",
            P,
            {text("sceneId", "scene_id", R)},
            Reply::Empty,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // This call names its argument sceneId rather than sceneID, and the row's argument
                // uses the same spelling so that g.text finds it.
                VLAPI::smartSceneDelWithSceneId(g.text("sceneId"), s.empty(), f);
            }},
        Row{"scene devices",
            "/smart/scene/device/list",
            P,
            {text("sceneID", "scene_id", R)},
            Reply::Records,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // The scene's devices come back as VLDevice records, the same type the device
                // detail row reads.
                VLAPI::smartSceneDeviceListWithSceneID(g.text("sceneID"), s.records<VLDevice>(), f);
            }},
        Row{"scene device detail",
            "/smart/scene/device/detail",
            P,
            {text("sceneID", "scene_id", R), text("deviceID", "device_id", R),
             text("gatewayDeviceID", "gateway_device_id", O)},
            Reply::Record,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // gateway_device_id is optional for detail, add and delete, but required in the
                // safety rows further down.
                VLAPI::smartSceneDeviceDetailWithSceneID(g.text("sceneID"), g.text("deviceID"),
                                                         g.text("gatewayDeviceID"), s.record<VLDevice>(), f);
            }},
        Row{"scene device add",
            "/smart/scene/device/add",
            P,
            {text("sceneID", "scene_id", R), text("deviceID", "device_id", R),
             text("gatewayDeviceID", "gateway_device_id", O), text("command", "command", R)},
            Reply::Empty,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // The command is required when adding a device to a scene, unlike the edit row,
                // where every field but scene_id is optional.
                VLAPI::smartSceneDeviceAddWithSceneID(g.text("sceneID"), g.text("deviceID"), g.text("gatewayDeviceID"),
                                                      g.text("command"), s.empty(), f);
            }},
        Row{"scene device delete",
            "/smart/scene/device/del",
            P,
            {text("sceneID", "scene_id", R), text("deviceID", "device_id", R),
             text("gatewayDeviceID", "gateway_device_id", O)},
            Reply::Empty,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                VLAPI::smartSceneDeviceDelWithSceneID(g.text("sceneID"), g.text("deviceID"), g.text("gatewayDeviceID"),
                                                      s.empty(), f);
            }},
        Row{"scene gateway types",
            "/smart/scene/gateway/type",
            P,
            {text("sceneID", "scene_id", R), text("deviceID", "device_id", R)},
            Reply::Payload,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // This reply is read as a Payload handed over as a value, not parsed into records.
                VLAPI::smartSceneGatewayTypeWithSceneID(g.text("sceneID"), g.text("deviceID"), s.value(), f);
            }},
        Row{"scene gateway sub-devices",
            "/smart/scene/gateway/subdevice",
            P,
            {text("sceneID", "scene_id", R), text("deviceID", "device_id", R), text("typecode", "type_code", R)},
            Reply::Records,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // The type code goes out under type_code, even though the call and the row name it
                // typecode.
                VLAPI::smartSceneGatewaySubdeviceWithSceneID(g.text("sceneID"), g.text("deviceID"), g.text("typecode"),
                                                             s.records<VLDevice>(), f);
            }},
        Row{"scene gateway type configuration",
            "/smart/scene/gateway/type/config",
            P,
            {text("sceneID", "scene_id", R), text("deviceID", "device_id", R), text("typecode", "type_code", R),
             text("config", "config", R)},
            Reply::Empty,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // Every argument of the type configuration is required, so checkMissingArguments
                // drops each of the four in turn.
                VLAPI::smartSceneGatewayTypeConfigWithSceneID(g.text("sceneID"), g.text("deviceID"), g.text("typecode"),
                                                              g.text("config"), s.empty(), f);
            }},
        Row{"scene action",
            "/smart/scene/action",
            P,
            {text("sceneID", "scene_id", R), text("actionID", "action_id", R), text("type", "type", R)},
            Reply::Empty,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // The action is named by action_id and type. No device is involved.
                VLAPI::smartSceneActionWithSceneID(g.text("sceneID"), g.text("actionID"), g.text("type"), s.empty(), f);
            }},
        Row{"scene safety actions",
            "/smart/scene/gateway/safety/list",
            P,
            {text("sceneID", "scene_id", R), text("deviceID", "device_id", R),
             text("gatewayDeviceID", "gateway_device_id", R), text("subTypeCode", "sub_type_code", R)},
            Reply::Records,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // The safety rows require gateway_device_id and sub_type_code, and their list
                // reads VLAction records.
                VLAPI::smartSceneGatewaySafetyListWithSceneID(g.text("sceneID"), g.text("deviceID"),
                                                              g.text("gatewayDeviceID"), g.text("subTypeCode"),
                                                              s.records<VLAction>(), f);
            }},
        Row{"scene safety edit",
            "/smart/scene/gateway/safety/edit",
            P,
            {text("sceneID", "scene_id", R), text("deviceID", "device_id", R),
             text("gatewayDeviceID", "gateway_device_id", R), text("actionCode", "action_code", R),
             text("command", "command", R), text("subTypeCode", "sub_type_code", R)},
            Reply::Empty,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // The safety edit takes six required texts, so a full call must send all six keys.
                VLAPI::smartSceneGatewaySafetyEditWithSceneID(g.text("sceneID"), g.text("deviceID"),
                                                              g.text("gatewayDeviceID"), g.text("actionCode"),
                                                              g.text("command"), g.text("subTypeCode"), s.empty(), f);
            }},
        Row{"gateway actions",
            "/gateway/action/list",
            P,
            {text("deviceID", "device_id", R), text("gatewayDeviceID", "gateway_device_id", R),
             text("subTypeCode", "sub_type_code", R)},
            Reply::Records,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // The gateway action list needs no scene. Its three arguments are all required.
                VLAPI::smartGatewayActionListWithDeviceID(g.text("deviceID"), g.text("gatewayDeviceID"),
                                                          g.text("subTypeCode"), s.records<VLAction>(), f);
            }},
        Row{"gateway action edit",
            "/gateway/action/edit",
            P,
            {text("deviceID", "device_id", R), text("gatewayDeviceID", "gateway_device_id", O),
             text("actionCode", "action_code", R), text("title", "title", O), text("actionDesc", "action_desc", O),
             text("command", "command", R), text("subTypeCode", "sub_type_code", R)},
            Reply::Empty,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // For edit and add, gateway_device_id, title and action_desc are optional, while
                // action_code, command and sub_type_code are required.
                VLAPI::smartGatewayActionEditWithDeviceID(g.text("deviceID"), g.text("gatewayDeviceID"),
                                                          g.text("actionCode"), g.text("title"), g.text("actionDesc"),
                                                          g.text("command"), g.text("subTypeCode"), s.empty(), f);
            }},
        Row{"gateway action add",
            "/gateway/action/add",
            P,
            {text("deviceID", "device_id", R), text("gatewayDeviceID", "gateway_device_id", O),
             text("actionCode", "action_code", R), text("title", "title", O), text("actionDesc", "action_desc", O),
             text("command", "command", R), text("subTypeCode", "sub_type_code", R),
             text("allowRemoval", "allow_removal", O, "1")},
            Reply::Empty,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                VLAPI::smartGatewayActionAddWithDeviceID(g.text("deviceID"), g.text("gatewayDeviceID"),
                                                         g.text("actionCode"), g.text("title"), g.text("actionDesc"),
                                                         g.text("command"), g.text("subTypeCode"),
                                                         g.text("allowRemoval"), s.empty(), f);
            }},
        Row{"gateway action delete",
            "/gateway/action/del",
            P,
            {text("deviceID", "device_id", R), text("actionCode", "action_code", R),
             text("gatewayDeviceID", "gateway_device_id", O), text("subTypeCode", "sub_type_code", R)},
            Reply::Empty,
            [](const Given& g, const Sink& s, VLErrorBlock f) {
                // The delete call takes actionCode before gatewayDeviceID, an order that differs
                // from edit and add, and the lambda follows the call's own order.
                VLAPI::smartGatewayActionDelWithDeviceID(g.text("deviceID"), g.text("actionCode"),
                                                         g.text("gatewayDeviceID"), g.text("subTypeCode"), s.empty(),
                                                         f);
            }},
    };
}

// OperationRowTest supplies the check functions, holdToken, reply, run and recordJSON used by
// these tests.
class SceneOperationTest : public OperationRowTest {};

// Each check runs the whole table, so one failing row reports under the check it broke.
TEST_F(SceneOperationTest, EveryArgumentGivenSendsThePathKeysAndToken) { checkFullCalls(sceneRows()); }
TEST_F(SceneOperationTest, AMissingRequiredArgumentFailsAtOnce) { checkMissingArguments(sceneRows()); }
TEST_F(SceneOperationTest, AnAbsentOptionalArgumentLeavesItsKeyOut) { checkOptionalArguments(sceneRows()); }
TEST_F(SceneOperationTest, WithoutAHeldToken) { checkWithoutToken(sceneRows()); }
TEST_F(SceneOperationTest, PayloadsOfOtherShapes) { checkReplyShapes(sceneRows()); }

// A scene read from a reply: the record's fields as the table of the scene record names them.
TEST_F(SceneOperationTest, TheCurrentSceneIsReadIntoItsRecord) {
    holdToken();
    // create_time arrives as a string and status as the string "1". The extra key x has no field
    // in the record.
    reply("/smart/scene/current", "0",
          {{"scene_id", "S1"}, {"title", "回家"}, {"create_time", "1500000000000"}, {"status", "1"}, {"x", 2}});
    // The success callback stores the scene it receives and sets called, and pumpUntil waits for
    // that.
    std::shared_ptr<VLScene> scene;
    bool called = false;
    VLAPI::smartSceneCurrent(
        [&](const std::shared_ptr<VLScene>& s) {
            scene = s;
            called = true;
        },
        nullptr);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return called; }));
    // The string create_time must be read into the integer 1500000000000, and status "1" must read
    // as true.
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->title, "回家");
    EXPECT_EQ(scene->create_time, 1500000000000LL);
    EXPECT_TRUE(scene->status);
}

}  // namespace
