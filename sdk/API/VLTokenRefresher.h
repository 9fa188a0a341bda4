#pragma once
// Runs the token refresh request, one at a time: a refresh asked for while one is under way joins
// it and hears its outcome, so the refresh's own replies never start another.
#include <functional>

#include "sdk/Model/VLResult.h"

namespace VLTokenRefresher {

void refresh(std::function<void()> success, VLErrorBlock failure);
bool isRefreshing();

}  // namespace VLTokenRefresher
