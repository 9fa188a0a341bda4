#pragma once
// Mapping between JSON objects and a record class, driven by one table of fields per class: each
// field names its JSON key and the property it fills, so renames live in the table and every
// property follows the same conversion rules (VLJSONValue).
#include <functional>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "sdk/Model/VLJSONValue.h"
#include "sdk/Model/VLModel.h"

template <class Record>
struct VLRecordField {
    const char* key;
    std::function<void(Record&, const nlohmann::json&)> read;
    std::function<void(const Record&, nlohmann::json&)> write;
};

// A field stored straight in a member.
template <class Record, class T>
VLRecordField<Record> VLField(const char* key, T Record::*member) {
    return {key, [member](Record& r, const nlohmann::json& v) { VLJSONValue::assign(v, r.*member); },
            [key, member](const Record& r, nlohmann::json& out) { VLJSONValue::put(out, key, r.*member); }};
}

// A field whose setter derives further properties.
template <class Record, class T>
VLRecordField<Record> VLField(const char* key, const T& (Record::*getter)() const, void (Record::*setter)(T)) {
    return {key,
            [setter](Record& r, const nlohmann::json& v) {
                T value{};
                VLJSONValue::assign(v, value);
                (r.*setter)(std::move(value));
            },
            [key, getter](const Record& r, nlohmann::json& out) { VLJSONValue::put(out, key, (r.*getter)()); }};
}

// The usual case: the JSON key is the property's name.
#define VL_FIELD(Record, property) VLField(#property, &Record::property)

// The mapping operations of a record class. `Record` provides
// `static const std::vector<VLRecordField<Record>>& mappingFields()`.
template <class Record>
class VLRecord : public VLModel {
public:
    // A record from a JSON object; none for any other value.
    static std::shared_ptr<Record> objectWithKeyValues(const nlohmann::json& keyValues) {
        if (!keyValues.is_object()) return nullptr;
        auto record = std::make_shared<Record>();
        record->setKeyValues(keyValues);
        return record;
    }

    // Records from a JSON array; anything but an array gives an empty list, and elements that are
    // not objects are skipped.
    static std::vector<std::shared_ptr<Record>> objectArrayWithKeyValuesArray(const nlohmann::json& array) {
        std::vector<std::shared_ptr<Record>> out;
        if (!array.is_array()) return out;
        for (const auto& element : array) {
            if (auto record = objectWithKeyValues(element)) out.push_back(std::move(record));
        }
        return out;
    }

    // Sets the properties whose keys the object holds, in the table's order; absent keys and
    // null values leave their property as it is, keys without a property are ignored.
    void setKeyValues(const nlohmann::json& keyValues) {
        if (!keyValues.is_object()) return;
        auto& self = static_cast<Record&>(*this);
        for (const auto& field : Record::mappingFields()) {
            auto it = keyValues.find(field.key);
            if (it != keyValues.end() && !it->is_null()) field.read(self, *it);
        }
    }

    nlohmann::json keyValues() const override {
        nlohmann::json out = nlohmann::json::object();
        const auto& self = static_cast<const Record&>(*this);
        for (const auto& field : Record::mappingFields()) field.write(self, out);
        return out;
    }
};
