#pragma once
// The simulated air cleaner's state and its status record: sixteen comma-separated fields, in the
// layout the program reads (field 3 the timer setting as two hexadecimal digits of hours and two
// of minutes, fields 9, 11, 12 and 15 hexadecimal numbers). Not thread-safe: the owner guards it.
#include <cstdint>
#include <random>
#include <string>

namespace localcloud {

class AirCleanerState {
public:
    enum class Outcome { Changed, StatusRequested, Ignored };

    // `maxFanLevel`: the highest fan level the model has (level 0 is sleep).
    explicit AirCleanerState(std::uint32_t seed = 1, int maxFanLevel = 5);
    // The fan levels of a model type: five for type "1", three for the others.
    static int fanLevelsForType(const std::string& type);

    // A control value from the cloud for sensor "01" to "09", or "00" with "-1" for a status request.
    Outcome apply(const std::string& sensor, const std::string& value);

    // Advances the switch-off timer by `seconds` of the device's time. True when the device switched
    // itself off because the timer ran out.
    bool advanceTimer(int seconds);
    // Lets the air values drift by one step.
    void driftAir();
    // Both: the timer by `seconds`, then one drift step.
    bool tick(int seconds);

    std::string statusFields() const;

    // The fan level smart mode chooses for the air as it is now: higher for dirtier air, never sleep.
    int smartFanLevel() const;

    bool power = false;
    int fanLevel = 2;  // 0 is sleep
    // The level the fan last ran at awake. Sleep is left as a real air cleaner leaves it: switching
    // on again wakes the fan at this level, and smart mode wakes it at a level of its own choosing.
    int wakingFanLevel = 2;
    bool timerRunning = false;
    int timerHours = 0;
    int timerMinutes = 0;
    int countdownSeconds = 0;
    bool smartMode = false;
    bool anion = false;
    bool ozone = false;
    bool uv = false;
    bool humidify = false;
    int pm25 = 75;
    int temperature = 24;
    int humidity = 45;

private:
    int drift(int value, int step, int low, int high, int pull);

    std::mt19937 random_;
    int maxFanLevel_;
};

}  // namespace localcloud
