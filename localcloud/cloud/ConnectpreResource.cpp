/*
 * Builds the connectpre.json body from the two configured parameters.
 */
#include "localcloud/cloud/ConnectpreResource.h"

#include <nlohmann/json.hpp>

#include "localcloud/cloud/CloudConfig.h"

namespace localcloud {

std::string connectpreReply(const CloudConfig& config) {
    auto parameters = nlohmann::json::array();
    for (const auto& parameter : {config.connectpreFirst, config.connectpreSecond}) {
        if (!parameter.empty()) parameters.push_back(parameter);
    }
    // The output is compact; invalid UTF-8 in a parameter is replaced instead of throwing.
    return parameters.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace localcloud
