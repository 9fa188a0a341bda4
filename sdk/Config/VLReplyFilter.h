#pragma once
// The one rule by which every provisioning method (soft AP, the SMNT step of the broadcast
// methods, discovery alone) decides whether a device that answered is one the caller wants:
// no company filter means any company (a device without a company id passes only then); no or an
// empty type filter means any type, else some element must have the type's whole-number value
// (elements are numbers or texts: [5] accepts "05").
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace VLReplyFilter {

using Types = std::optional<std::vector<nlohmann::json>>;

bool accepts(const std::optional<std::string>& companyFilter, const Types& types,
             const std::optional<std::string>& companyID, const std::string& type);

// The whole-number value of a number or a text (leading blanks, a sign, digits; 0 otherwise), as
// the platform's intValue reads it.
long long intValue(const nlohmann::json& value);

}  // namespace VLReplyFilter
