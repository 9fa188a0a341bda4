/*
 * Hands out the single process-wide record, created on the first call.
 */
#include "app/Classes/Main/LHDeviceStatus.h"

const std::shared_ptr<LHDeviceStatus>& LHDeviceStatus::sharedDeviceStatus() {
    static const auto status = std::make_shared<LHDeviceStatus>();
    return status;
}
