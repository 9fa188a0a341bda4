/*
 * Compact JSON text of any record, keeping non-ASCII characters as UTF-8.
 */
#include "sdk/Model/VLModel.h"

VLModel::~VLModel() = default;

std::string VLModel::JSONString() const {
    return keyValues().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
