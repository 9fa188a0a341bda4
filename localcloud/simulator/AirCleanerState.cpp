/*
 * Simulates an air cleaner: apply turns a sensor code and value into a change of switches, fan
 * level or timer, tick runs the timer down and lets the readings drift by a seeded generator, and
 * statusFields renders everything as one comma-separated line. The same seed gives the same drift.
 */
#include "localcloud/simulator/AirCleanerState.h"

#include <algorithm>
#include <cstdio>

namespace localcloud {

namespace {
bool parseSwitch(const std::string& value, bool& out) {
    if (value != "0" && value != "1") return false;
    out = value == "1";
    return true;
}

std::string hex(int value) {
    char buffer[16];
    // Negative values print as 0 and others as uppercase hex; for example, 255 gives "FF".
    std::snprintf(buffer, sizeof buffer, "%X", static_cast<unsigned>(std::max(value, 0)));
    return buffer;
}
}  // namespace

AirCleanerState::AirCleanerState(std::uint32_t seed, int maxFanLevel)
    : random_(seed), maxFanLevel_(std::clamp(maxFanLevel, 1, 9)) {}

int AirCleanerState::fanLevelsForType(const std::string& type) { return type == "1" ? 5 : 3; }

AirCleanerState::Outcome AirCleanerState::apply(const std::string& sensor, const std::string& value) {
    if (sensor == "00") return value == "-1" ? Outcome::StatusRequested : Outcome::Ignored;
    // Indexed by the sensor's second digit: 1 is power, 5 is smart mode, and 6–9 are anion, ozone,
    // UV and humidify; null slots are handled below or ignored.
    bool* switches[] = {nullptr, &power, nullptr, nullptr, nullptr, &smartMode, &anion, &ozone, &uv, &humidify};
    // Only "01" to "09" pass, which keeps index within the ten-entry array.
    if (sensor.size() != 2 || sensor[0] != '0' || sensor[1] < '1' || sensor[1] > '9') return Outcome::Ignored;
    int index = sensor[1] - '0';
    if (switches[index] != nullptr) {
        bool was = *switches[index];
        if (!parseSwitch(value, *switches[index])) return Outcome::Ignored;
        if (index == 1 && !power) {
            timerRunning = false;
            countdownSeconds = 0;
        }
        bool switchedOn = !was && *switches[index];
        // A fan at 0 comes back at wakingFanLevel when power goes on, or at the pm25-based level
        // when smart mode goes on.
        if (switchedOn && fanLevel == 0) {
            if (index == 1) fanLevel = wakingFanLevel;
            if (index == 5) fanLevel = smartFanLevel();
        }
        return Outcome::Changed;
    }
    if (index == 2) {
        // One digit from 0 to maxFanLevel_; with a maximum of 3, "4" is ignored. Level 0 stops the
        // fan but keeps wakingFanLevel.
        if (value.size() != 1 || value[0] < '0' || value[0] > '0' + maxFanLevel_) return Outcome::Ignored;
        fanLevel = value[0] - '0';
        if (fanLevel > 0) wakingFanLevel = fanLevel;
        return Outcome::Changed;
    }
    if (index == 4) {
        // Hours and minutes as two decimal digits each, as the timer screen sends them; "0000" stops.
        if (value.size() != 4 || value.find_first_not_of("0123456789") != std::string::npos) return Outcome::Ignored;
        int hours = std::stoi(value.substr(0, 2));
        int minutes = std::stoi(value.substr(2, 2));
        if (hours > 23 || minutes > 59) return Outcome::Ignored;
        timerHours = hours;
        timerMinutes = minutes;
        // For example, "0130" gives 1 h 30 min, or 5400 s; "0000" gives 0 and stops the timer.
        countdownSeconds = hours * 3600 + minutes * 60;
        timerRunning = countdownSeconds > 0;
        return Outcome::Changed;
    }
    return Outcome::Ignored;  // sensor "03": the running flag is the device's own
}

int AirCleanerState::smartFanLevel() const {
    // The air-quality grades the program shows: up to 35, 75 and 150 µg/m³, and above.
    int level = pm25 <= 35 ? 1 : pm25 <= 75 ? 2 : pm25 <= 150 ? 3 : maxFanLevel_;
    return std::min(level, maxFanLevel_);
}

int AirCleanerState::drift(int value, int step, int low, int high, int pull) {
    std::uniform_int_distribution<int> change(-step, step);
    // For example, pm25 4 with a pull of -3 lands between -1 and 3 before clamping, so it settles
    // at the floor of 3.
    return std::clamp(value + change(random_) + pull, low, high);
}

bool AirCleanerState::tick(int seconds) {
    bool switchedOff = advanceTimer(seconds);
    driftAir();
    return switchedOff;
}

bool AirCleanerState::advanceTimer(int seconds) {
    if (!timerRunning) return false;
    countdownSeconds = std::max(0, countdownSeconds - seconds);
    if (countdownSeconds > 0) return false;
    timerRunning = false;
    power = false;
    return true;
}

void AirCleanerState::driftAir() {
    // Running fans clean the air, faster at higher levels; the room slowly dirties it again.
    int cleaning = power ? -(1 + fanLevel / 2) : 1;
    // Fan level 3 pulls pm25 down by 2 per tick, while a switched-off cleaner lets it rise by 1.
    pm25 = drift(pm25, 2, 3, 500, cleaning);
    temperature = drift(temperature, 1, 10, 40, 0);
    humidity = drift(humidity, 1, 15, 95, power && humidify ? 1 : 0);
}

std::string AirCleanerState::statusFields() const {
    // Hours and minutes print in hex, two digits each: 23 h 45 min gives "172D", which fits the
    // 8-byte buffer.
    char timer[8];
    std::snprintf(timer, sizeof timer, "%02X%02X", static_cast<unsigned>(timerHours),
                  static_cast<unsigned>(timerMinutes));
    // Sixteen fields in fixed order; positions 10, 13 and 14 are always "0", and the countdown
    // comes last in hex, for example 5400 s as "1518".
    std::string fields[16] = {power ? "1" : "0",
                              std::to_string(fanLevel),
                              timerRunning ? "1" : "0",
                              timer,
                              smartMode ? "1" : "0",
                              anion ? "1" : "0",
                              ozone ? "1" : "0",
                              uv ? "1" : "0",
                              humidify ? "1" : "0",
                              hex(pm25),
                              "0",
                              hex(temperature),
                              hex(humidity),
                              "0",
                              "0",
                              hex(countdownSeconds)};
    std::string text;
    for (const auto& f : fields) {
        if (!text.empty()) text += ",";
        text += f;
    }
    return text;
}

}  // namespace localcloud
