#pragma once
// Tab 4 of the control area: the indoor air the device measures (PM2.5 with its grade and the
// grade's background picture, temperature, humidity) and the smart mode switch, lit while smart
// mode is on. It draws the current-device record's list as it comes into view and each status push
// after, each reading as the device reports it ("--" and no grade for a field without a number);
// while the device is offline it says so under its header and dims the last readings, which are no
// longer live. Layout from its interface file "LHSmartModelVC". Main thread only.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

class LHSmartModelVC : public platform::ViewController {
public:
    // The list must hold more than this many fields to be drawn.
    static constexpr size_t kShortestList = 14;
    static constexpr size_t kPM25Field = 9, kTemperatureField = 11, kHumidityField = 12, kSmartField = 4, kFanField = 1;
    // What stands for a reading the device's field does not hold, and the panel's picture then: a
    // grey one, none of the grades' colours.
    static constexpr const char* kNoReading = "--";
    static constexpr const char* kNoReadingImage = "无读数.png";

    LHSmartModelVC();

    std::weak_ptr<platform::ImageView> backView;
    std::weak_ptr<platform::Button> smartBtn;
    std::weak_ptr<platform::Label> smartLabel, tempLB, humidityLB, airLevelLB, PM25LB;
    std::weak_ptr<platform::Label> offlineNotice;
    bool isShowView = false;
    // The four grades' texts and background pictures, grade 0 first.
    std::vector<std::string> airLevelArray, backViewImageArray;
    std::optional<std::string> deviceID;
    std::vector<std::string> sourceArray;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void smartBtnClick();
    void updateUIWithArray(const std::vector<std::string>& list);
    // The grade of a PM2.5 value (whole number text): 0 up to 35 (and none or below 0), 1 up to
    // 75, 2 up to 150, 3 above.
    static int getAirLevel(const std::optional<std::string>& text);
    // Hexadecimal text as decimal text.
    static std::string get10jinzhi(const std::string& text);
    void backButton();

private:
    // The notice and the readings' look for the device's online state.
    void showOnlineState();
};
