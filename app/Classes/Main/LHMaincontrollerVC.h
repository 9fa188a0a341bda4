#pragma once
// The first screen of an opened air cleaner, pushed by the device list: a large clock, the date,
// the city, the weather and the outdoor temperature of the phone's position, and five entry buttons
// that open the control tab bar at their tab. Each time it comes into view it asks the device for
// its whole status, asks for the weather, starts its clock and takes the push feed back; leaving
// it stops the clock. While the device is offline it says so above the entries. Its layout is the
// interface file "LHMaincontrollerVC". Main thread only.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/LocationManager.h"
#include "platform/Timer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

class LHTabBarController;

class LHMaincontrollerVC : public platform::ViewController, public platform::LocationManagerDelegate {
public:
    static constexpr double kClockFontSize = 50;

    LHMaincontrollerVC();
    ~LHMaincontrollerVC() override;

    // Set by the device list before the push.
    std::optional<std::string> deviceID;
    std::optional<std::string> type;
    // The last status field list heard (or the cloud record's, from the list).
    std::vector<std::string> deviceArray;

    // Outlets of the interface file.
    std::weak_ptr<platform::Label> timeToday, timeAndadress, tianqi;
    std::weak_ptr<platform::Button> backButton;
    std::weak_ptr<platform::Label> gongneng, dingshi, fengsu, jiance, dianyuan;
    std::weak_ptr<platform::Label> didianLabel, shiwenLabel;
    std::weak_ptr<platform::Label> offlineNotice;

    std::shared_ptr<LHTabBarController> tabBarcon;
    std::shared_ptr<platform::Timer> timer;
    // Chinese weather text -> the text shown, for Chinese and for other languages; empty until the
    // screen loads with the device online.
    std::map<std::string, std::string> tianqiDICzh, tianqiDIC;
    std::shared_ptr<platform::LocationManager> locationManager;
    double latitude = 0, longitude = 0;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    platform::StatusBarStyle preferredStatusBarStyle() const override { return platform::StatusBarStyle::LightContent; }

    // Entry buttons: tabs 1 to 5.
    void gongnengAction();
    void dingshiAction();
    void fensuAction();
    void jianceAction();
    void dianyuanAction();
    void backAction();
    void showtabBarWithtag(int tag);

    bool getCurrentLanguage() const;
    void gettianqi();
    // The reply's place, drawn into the labels; a reply of another shape changes nothing.
    void showWeather(const nlohmann::json& data);
    void getXingqi();
    std::string diffientYuyan() const;

    void locationManagerDidUpdateLocations(const std::shared_ptr<platform::LocationManager>& manager,
                                           const std::vector<platform::Location>& locations) override;

private:
    void buildWeatherTables();
    void statusArrived(const std::string& topic);
};
