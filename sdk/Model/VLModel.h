#pragma once
// The root of the cloud record classes: what any record offers without knowing its class, so that
// the cache can take one record and tell by its class where it belongs.
#include <string>

#include <nlohmann/json.hpp>

class VLModel {
public:
    virtual ~VLModel();

    // The record as a JSON object: one key per property (renamed ones under their JSON key), nil
    // properties left out.
    virtual nlohmann::json keyValues() const = 0;
    // keyValues() as JSON text; text that is not UTF-8 is replaced rather than thrown on.
    std::string JSONString() const;
};
