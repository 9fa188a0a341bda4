#include "sdk/API/VLAPI.h"

#include "sdk/Account/VLTokenRefresher.h"

namespace VLAPI {

void userRefreshTokenSuccess(std::function<void()> success, VLErrorBlock failure) {
    VLTokenRefresher::refresh(std::move(success), std::move(failure));
}

}  // namespace VLAPI
