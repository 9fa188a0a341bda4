#pragma once
// The SDK's cloud operations. Each reports through its success block or its failure block, never
// both, and never more than once.
#include <functional>
#include <string>

#include "sdk/Tool/VLResult.h"

namespace VLAPI {

// Renews the held access token; the new token is stored and cached before `success` runs.
void userRefreshTokenSuccess(std::function<void()> success, VLErrorBlock failure);

}  // namespace VLAPI
