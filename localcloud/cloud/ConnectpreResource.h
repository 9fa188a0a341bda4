#pragma once
// "connectpre.json" at the web host's root (outside the API prefix): the two SMNT parameters that
// phones put into their discovery text "SMNT_<first>,<second>". The reply is the bare JSON array,
// not an envelope; an empty parameter is left out, so that the one- and no-item replies a phone
// must also read can be served.
#include <string>

namespace localcloud {

struct CloudConfig;

inline constexpr const char* kConnectprePath = "/connectpre.json";

std::string connectpreReply(const CloudConfig& config);

}  // namespace localcloud
