#pragma once
// A one-second countdown that registers itself with the application delegate's list of
// countdowns: started, it counts `seconds` down once a second and stops itself at zero. No screen
// of this version makes one. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/Classes/Control/FLPDeviceModel.h"
#include "platform/Timer.h"

class FLPCountDown : public std::enable_shared_from_this<FLPCountDown> {
public:
    // Made and added to AppDelegate::countDownArray (when the program's delegate is there).
    static std::shared_ptr<FLPCountDown> create();
    ~FLPCountDown();

    bool isStart = false;
    int64_t seconds = 0;
    int64_t countNo = 0;
    bool isCountOpen = false;
    std::shared_ptr<FLPDeviceModel> deviceModel;
    std::optional<std::string> type;

    void start();
    void stop();
    void UpdateTime();
    // The command text of the count's end ({"value":"<isCountOpen>"}), made when it runs out and
    // not sent; none before.
    const std::optional<std::string>& endCommand() const { return endCommand_; }
    const std::shared_ptr<platform::Timer>& timer() const { return timer_; }

private:
    FLPCountDown() = default;
    std::shared_ptr<platform::Timer> timer_;
    std::optional<std::string> endCommand_;
};
