// JSON objects to record classes and back: the renamed keys, wrong-typed values, lists and the two
// setters that derive a second property.
#include <chrono>

#include <gtest/gtest.h>

#include "sdk/Model/VLAction.h"
#include "sdk/Model/VLArticle.h"
#include "sdk/Model/VLDevice.h"
#include "sdk/Model/VLFood.h"
#include "sdk/Model/VLHistoryData.h"
#include "sdk/Model/VLMessage.h"
#include "sdk/Model/VLScene.h"
#include "sdk/Model/VLSensor.h"
#include "sdk/Model/VLUser.h"

namespace {

using nlohmann::json;

// When both "id" and "ID" are present, the record is filled from "id". VLUser maps "id" onto
// user_id, so the number 77 arrives as the text "77", and its literal "user_id" key is not read.
TEST(RecordMapping, RenamedKeysFillTheirPropertiesAndAreWrittenBackUnderTheJSONKey) {
    auto device = VLDevice::objectWithKeyValues({{"id", "D1"}, {"ID", "ignored"}, {"user_id", "U9"}});
    ASSERT_TRUE(device);
    EXPECT_EQ(device->ID, "D1");
    EXPECT_EQ(device->user_id, "U9");

    auto sensor = VLSensor::objectWithKeyValues({{"id", "S1"}});
    ASSERT_TRUE(sensor);
    EXPECT_EQ(sensor->ID, "S1");

    auto user = VLUser::objectWithKeyValues({{"id", 77}, {"user_id", "ignored"}, {"user_name", "ann"}});
    ASSERT_TRUE(user);
    EXPECT_EQ(user->user_id, "77");
    EXPECT_EQ(user->user_name, "ann");

    auto food = VLFood::objectWithKeyValues({{"id", "F1"}, {"description", "soup"}, {"food_menu_id", "M1"}});
    ASSERT_TRUE(food);
    EXPECT_EQ(food->ID, "F1");
    EXPECT_EQ(food->Description, "soup");
    EXPECT_EQ(food->food_menu_id, "M1");

    // History entries carry their key as "ID" itself.
    auto history = VLHistoryData::objectWithKeyValues({{"ID", "H1"}, {"id", "ignored"}});
    ASSERT_TRUE(history);
    EXPECT_EQ(history->ID, "H1");

    // Only the keys listed in `expected` are compared, so extra keys written by keyValues() do not
    // fail the check.
    struct Written {
        json keyValues;
        json expected;
    };
    const Written written[] = {
        {device->keyValues(), {{"id", "D1"}, {"user_id", "U9"}}},
        {sensor->keyValues(), {{"id", "S1"}}},
        {user->keyValues(), {{"id", "77"}, {"user_name", "ann"}}},
        {food->keyValues(), {{"id", "F1"}, {"description", "soup"}, {"food_menu_id", "M1"}}},
        {history->keyValues(), {{"ID", "H1"}}},
    };
    for (const auto& w : written) {
        // value(key, json()) yields null for an absent key, so a missing key fails as a mismatch
        // rather than throwing.
        for (const auto& [key, value] : w.expected.items()) EXPECT_EQ(w.keyValues.value(key, json()), value) << key;
        // "Description" is VLFood's property name. Checking every record shows that property names
        // never appear as output keys, only the JSON key "description".
        EXPECT_FALSE(w.keyValues.contains("Description"));
    }
    // ID is written back only under "id", never under its property name.
    EXPECT_FALSE(device->keyValues().contains("ID"));
}

// Each key exercises one conversion: the number 1 becomes true, the text "12" becomes 12, "true"
// and "no" become booleans, 31.5 becomes the text "31.5", and an object and a mixed array are kept
// as given. An unknown key does not stop the record from being made.
TEST(RecordMapping, ValuesAreConvertedToThePropertyTypes) {
    auto device = VLDevice::objectWithKeyValues({{"id", "D1"},
                                                 {"online", 1},
                                                 {"mstype", "12"},
                                                 {"timer", "true"},
                                                 {"countdown", "no"},
                                                 {"lat", 31.5},
                                                 {"datas", json::object({{"k", 1}})},
                                                 {"list", json::array({1, "a"})},
                                                 {"unknown_key", "x"}});
    ASSERT_TRUE(device);
    EXPECT_EQ(device->ID, "D1");
    EXPECT_TRUE(device->online);
    EXPECT_EQ(device->mstype, 12);
    EXPECT_TRUE(device->timer);
    EXPECT_FALSE(device->countdown);
    EXPECT_EQ(device->lat, "31.5");
    EXPECT_EQ(device->datas, json::object({{"k", 1}}));
    EXPECT_EQ(device->list, (std::vector<json>{1, "a"}));

    // 3.7 is truncated to 3, not rounded. "YES" reads as true, and a negative number keeps its
    // sign.
    auto food = VLFood::objectWithKeyValues({{"menu_type", 3.7}, {"isFavorite", "YES"}, {"device_type", -2}});
    ASSERT_TRUE(food);
    EXPECT_EQ(food->menu_type, 3);
    EXPECT_TRUE(food->isFavorite);
    EXPECT_EQ(food->device_type, -2);
}

// A reply is outside input: a value of the wrong JSON type gives nil (0, NO) and never throws.
TEST(RecordMapping, WrongTypedValuesBecomeNil) {
    // Each of the three wrong-typed values is run through four record classes. SCOPED_TRACE tags
    // any failure with the value's dump.
    const json wrong[] = {json::object({{"x", 1}}), json::array({1, 2}), "not a number"};
    for (const auto& value : wrong) {
        SCOPED_TRACE(value.dump());
        // Text properties given an array or object, and list properties given a text or object,
        // all stay nullopt.
        auto device = VLDevice::objectWithKeyValues({{"title", json::array({"a"})},
                                                     {"id", json::object()},
                                                     {"mstype", value},
                                                     {"online", value},
                                                     {"list", "a list in a text"},
                                                     {"s00Array", json::object()}});
        ASSERT_TRUE(device);
        EXPECT_EQ(device->title, std::nullopt);
        EXPECT_EQ(device->ID, std::nullopt);
        EXPECT_EQ(device->mstype, 0);
        EXPECT_FALSE(device->online);
        EXPECT_EQ(device->list, std::nullopt);
        EXPECT_EQ(device->s00Array, std::nullopt);

        // steps is a list, so an array would be a valid value there. In the array round, the text
        // "x" is substituted so steps still gets a wrong type.
        auto food = VLFood::objectWithKeyValues({{"steps", value.is_array() ? json("x") : value},
                                                 {"menu_type", value},
                                                 {"description", json::array({"soup"})}});
        ASSERT_TRUE(food);
        EXPECT_EQ(food->steps, std::nullopt);
        EXPECT_EQ(food->menu_type, 0);
        EXPECT_EQ(food->Description, std::nullopt);

        auto scene =
            VLScene::objectWithKeyValues({{"create_time", value}, {"status", value}, {"title", json::object()}});
        ASSERT_TRUE(scene);
        EXPECT_EQ(scene->create_time, 0);
        EXPECT_FALSE(scene->status);
        EXPECT_EQ(scene->title, std::nullopt);

        // An empty array for create_time leaves the text nil and createDtae at Date{}, the clock's
        // epoch.
        auto history = VLHistoryData::objectWithKeyValues({{"create_time", json::array()}});
        ASSERT_TRUE(history);
        EXPECT_EQ(history->create_time(), std::nullopt);
        EXPECT_EQ(history->createDtae, VLJSONValue::Date{});
    }
}

// A JSON null counts as absent, so setKeyValues leaves the earlier value in place.
TEST(RecordMapping, NullAndAbsentKeysLeaveThePropertyAlone) {
    VLDevice device;
    device.title = "kept";
    device.online = true;
    device.setKeyValues({{"title", nullptr}, {"online", nullptr}});
    EXPECT_EQ(device.title, "kept");
    EXPECT_TRUE(device.online);
    EXPECT_EQ(device.about, std::nullopt);
    // A nil property is omitted from keyValues() rather than written as JSON null.
    EXPECT_EQ(VLDevice().keyValues().count("title"), 0u);
}

// Only a JSON object yields a record. A JSON text that spells out an object still gives nullptr.
TEST(RecordMapping, OnlyObjectsMakeRecords) {
    EXPECT_EQ(VLDevice::objectWithKeyValues(json::array()), nullptr);
    EXPECT_EQ(VLDevice::objectWithKeyValues("{\"id\":\"D1\"}"), nullptr);
    EXPECT_EQ(VLDevice::objectWithKeyValues(nullptr), nullptr);

    // The array builder keeps only the object elements, in order, and skips the rest without
    // failing.
    auto devices = VLDevice::objectArrayWithKeyValuesArray(
        json::array({{{"id", "A"}}, 5, "text", nullptr, json::array(), {{"id", "B"}}}));
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0]->ID, "A");
    EXPECT_EQ(devices[1]->ID, "B");

    // Any non-array input, even a single object, yields an empty list rather than a one-element
    // list.
    for (const json& notAList : {json::object({{"id", "A"}}), json("A"), json(nullptr), json(3)}) {
        EXPECT_TRUE(VLMessage::objectArrayWithKeyValuesArray(notAList).empty()) << notAList.dump();
    }
}

// Setting s00 also sets s00Array to the pieces after the first comma. For example, "1,0,2,3" drops
// "1" and gives ["0","2","3"], "1," gives [""], and ",a" gives ["a"]. "0000" has no comma, so a
// fresh record keeps s00Array as nullopt.
TEST(RecordMapping, StatusTextSplitsAfterItsFirstComma) {
    struct Case {
        const char* s00;
        std::optional<std::vector<std::string>> expected;
    };
    const Case cases[] = {
        {"1,0,2,3", std::vector<std::string>{"0", "2", "3"}},
        {"0000", std::nullopt},
        {"1,", std::vector<std::string>{""}},
        {"1,,2", std::vector<std::string>{"", "2"}},
        {",a", std::vector<std::string>{"a"}},
    };
    for (const auto& c : cases) {
        auto device = VLDevice::objectWithKeyValues({{"s00", c.s00}});
        ASSERT_TRUE(device);
        EXPECT_EQ(device->s00(), c.s00);
        EXPECT_EQ(device->s00Array, c.expected) << c.s00;
    }
    // A status text without a comma leaves an earlier list as it was.
    VLDevice device;
    device.setS00("1,2");
    device.setS00("9");
    EXPECT_EQ(device.s00Array, (std::vector<std::string>{"2"}));
    EXPECT_EQ(device.s00(), "9");
}

// create_time is kept as text, and createDtae is derived from it as milliseconds. 1500000000000 ms
// is 1,500,000,000 s, which floors to the day asserted below.
TEST(RecordMapping, HistoryCreateTimeIsMillisecondsSince1970) {
    using namespace std::chrono;
    auto history = VLHistoryData::objectWithKeyValues({{"create_time", 1500000000000LL}});
    ASSERT_TRUE(history && history->createDtae);
    EXPECT_EQ(history->create_time(), "1500000000000");
    year_month_day day{floor<days>(*history->createDtae)};
    EXPECT_EQ(day, year{2017} / July / 14);
    // The date is derived only: the original text is what is written back.
    EXPECT_EQ(history->keyValues().value("create_time", ""), "1500000000000");

    struct Case {
        std::optional<std::string> text;
        VLJSONValue::Date expected;
    };
    // "0", a non-number and nil all give the epoch. For " 2500.9xyz", the leading space is skipped
    // and the number is read up to "x": 2500.9 ms is 2,500,900 µs.
    const Case cases[] = {
        {"0", VLJSONValue::Date{}},
        {"soon", VLJSONValue::Date{}},
        {std::nullopt, VLJSONValue::Date{}},
        {" 2500.9xyz", VLJSONValue::Date{} + microseconds(2500900)},
    };
    for (const auto& c : cases) {
        VLHistoryData entry;
        entry.setCreate_time(c.text);
        EXPECT_EQ(entry.createDtae, c.expected) << c.text.value_or("nil");
    }
    // A number far beyond any date is held to the clock's range rather than overflowing.
    VLHistoryData far;
    // "1e400" overflows a double to infinity, yet createDtae still ends up a finite date more than
    // 200 years past the epoch.
    far.setCreate_time("1e400");
    EXPECT_GT(*far.createDtae, VLJSONValue::Date{} + hours(24 * 365 * 200));
}

// The value's bytes are not checked, only that JSONString() returns without throwing and still
// contains the key.
TEST(RecordMapping, JSONTextNeverThrowsOnBytesThatAreNotUTF8) {
    VLUser user;
    user.user_name = std::string("\xff\xfe", 2);
    std::string text;
    EXPECT_NO_THROW(text = user.JSONString());
    EXPECT_NE(text.find("user_name"), std::string::npos);
}

// Every property of every record class is reachable through its key and written back under it.
template <class Record>
class EveryField : public ::testing::Test {};
using RecordClasses =
    ::testing::Types<VLDevice, VLSensor, VLUser, VLScene, VLAction, VLMessage, VLHistoryData, VLFood, VLArticle>;
TYPED_TEST_SUITE(EveryField, RecordClasses);

// The same round-trip check runs once for each of the nine record classes listed above.
TYPED_TEST(EveryField, MapsAValueOntoEachPropertyAndBack) {
    // Each key gets a value of its own, so a field wired to another field's property shows. A
    // number in a text fits every property but the lists; a list of it fits the lists.
    json texts = json::object();
    json lists = json::object();
    int n = 0;
    // n numbers the fields 1, 2, 3 and so on, so every key's value is distinct.
    for (const auto& field : TypeParam::mappingFields()) {
        texts[field.key] = std::to_string(++n);
        lists[field.key] = json::array({std::to_string(n)});
    }
    json fromTexts = TypeParam::objectWithKeyValues(texts)->keyValues();
    json fromLists = TypeParam::objectWithKeyValues(lists)->keyValues();
    n = 0;
    for (const auto& field : TypeParam::mappingFields()) {
        ++n;
        const json none;
        const json& t = fromTexts.contains(field.key) ? fromTexts[field.key] : none;
        const json& l = fromLists.contains(field.key) ? fromLists[field.key] : none;
        // A boolean property reads any non-zero numeric text as true, so true is accepted
        // alongside the text and the number.
        bool fromText = t == std::to_string(n) || t == n || t == true;
        // A list property fails the text round and passes only when its list comes back as given.
        EXPECT_TRUE(fromText || l == json::array({std::to_string(n)})) << field.key << ": " << t << " / " << l;
    }
    // Reading written output and writing it again must reproduce it exactly, so keyValues() is a
    // fixed point.
    EXPECT_EQ(TypeParam::objectWithKeyValues(fromTexts)->keyValues(), fromTexts);
    EXPECT_EQ(TypeParam::objectWithKeyValues(fromLists)->keyValues(), fromLists);
}

}  // namespace
