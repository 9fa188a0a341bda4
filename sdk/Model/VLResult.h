#pragma once
// The decoded reply envelope handed to success blocks.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/Error.h"

class VLResult {
public:
    long long result_code = 0;
    // None when the reply carried no "result_message".
    std::optional<std::string> result_message;
    // null when the reply carried no "result_data".
    nlohmann::json result_data = nullptr;
};

using VLResultBlock = std::function<void(const std::shared_ptr<VLResult>&)>;
using VLErrorBlock = std::function<void(const platform::Error&)>;
