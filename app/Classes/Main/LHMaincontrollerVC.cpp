/*
 * Drives the device's home screen: the clock, today's date, the weather at the phone's position
 * and the buttons into the control tabs. When the shared device record says online, loading starts
 * location updates. The first position is reverse-geocoded and its coordinates stored, then
 * gettianqi posts them to the cloud's weather service, and showWeather checks the reply and writes
 * it into the labels. Each appearance also requests weather with the stored coordinates and sends
 * the device command "00" with "-1". It also connects MQTT if needed, restarts the one-second
 * clock timer and subscribes to pushed messages. Each of the five buttons opens a new tab bar
 * controller on its own tab.
 */
#include "app/Classes/Main/LHMaincontrollerVC.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <sstream>

#include "app/Classes/Control/LHControlCommand.h"
#include "app/Classes/Control/LHLiveFeed.h"
#include "app/Classes/Control/LHOfflineNotice.h"
#include "app/Classes/Main/LHDeviceStatus.h"
#include "app/Classes/Main/LHMaincontrollerVCInterface.h"
#include "app/Classes/Main/LHStatusTopic.h"
#include "app/Classes/Other/TaBar/LHTabBar.h"
#include "app/Classes/Other/TaBar/LHTabBarController.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/Locale.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "sdk/API/VLAPI.h"
#include "sdk/Tool/VLMqtt.h"

namespace {

struct WeatherName {
    const char* chinese;
    const char* english;
};

// The cloud's weather texts (Chinese) and what an English screen shows for them.
constexpr WeatherName kWeatherNames[] = {
    {"晴", "sunny"},
    {"多云", "cloudy"},
    {"阴", "overcast"},
    {"阵雨", "Showers"},
    {"雷阵雨", "T-Storms"},
    {"雷阵雨伴有冰雹", " Rain-Icy"},
    {"雨夹雪", "sleet"},
    {"小雨", "light-rain"},
    {"中雨", "moderate-rain"},
    {"大雨", "heavy-rain"},
    {"暴雨", "rainstorm"},
    {"大暴雨", "rainstorm"},
    {"特大暴雨", "rainstorm"},
    {"阵雪", "snow"},
    {"小雪", "light-snow"},
    {"中雪", "moderate-snow"},
    {"大雪", "heavy-snow"},
    {"暴雪", "heavy-snow"},
    {"雾", "fog"},
    {"冻雨", "Rain-Icy"},
    {"沙尘暴", "sandstorm"},
    {"小雨-中雨", "rain"},
    {"中雨-大雨", "moderate-rain"},
    {"大雨-暴雨", "heavy-rain"},
    {"暴雨-大暴雨", "rainstorm"},
    {"大暴雨-特大暴雨", "rainstorm"},
    {"小雪-中雪", "snow"},
    {"中雪-大雪", "moderate-snow"},
    {"大雪-暴雪", "heavy-snow"},
    {"浮尘", "Dust"},
    {"扬沙", "sandstorm"},
    {"强沙尘暴", "sandstorm"},
    {"霾", "Haze"},
};

// Indexed by tm_wday, where 0 is Sunday.
constexpr const char* kEnglishWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
// Indexed by tm_mon, which runs from 0 to 11.
constexpr const char* kEnglishMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
// Same order as tm_wday, starting from Sunday.
constexpr const char* kChineseWeekdays[] = {"日", "一", "二", "三", "四", "五", "六"};

// The phone's calendar fields of the wall clock, in the local time zone.
std::tm localNow() {
    std::time_t now = std::chrono::system_clock::to_time_t(platform::Clock::wallNow());
    std::tm fields{};
    // localtime_r fills the caller's own struct instead of localtime's shared static one.
    localtime_r(&now, &fields);
    return fields;
}

// Pads to two digits for the clock: 7 gives "07", 12 gives "12".
std::string twoDigits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

// A temperature as the reply gives it: a text as it stands, a number as its shortest text.
std::optional<std::string> temperatureText(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    // Integers keep their exact text; other numbers print with up to 15 significant digits, so
    // 23.5 shows as "23.5" without binary noise. Any other type gives none, which showWeather
    // treats as a missing temperature.
    if (value.is_number_integer()) return std::to_string(value.get<long long>());
    if (value.is_number()) {
        std::ostringstream text;
        text.precision(15);
        text << value.get<double>();
        return text.str();
    }
    return std::nullopt;
}

}  // namespace

LHMaincontrollerVC::LHMaincontrollerVC() : platform::ViewController(std::string("LHMaincontrollerVC")) {
    LHMaincontrollerVCInterface::registerFile();
}

LHMaincontrollerVC::~LHMaincontrollerVC() {
    // The repeating timer is stopped here as well, for a screen destroyed while still visible.
    if (timer) timer->invalidate();
}

void LHMaincontrollerVC::viewDidLoad() {
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, true);
    // Offline, no location is requested and the weather tables stay empty, so weather comes only
    // from viewWillAppear's request with the stored coordinates.
    if (LHDeviceStatus::sharedDeviceStatus()->isOnlind) {
        buildWeatherTables();
        locationManager = platform::LocationManager::make();
        locationManager->delegate = std::static_pointer_cast<LHMaincontrollerVC>(shared_from_this());
        locationManager->desiredAccuracy = -1;
        locationManager->distanceFilter = 0.5;
        // Only while the screen is used: the position serves the weather of the screen in view.
        locationManager->requestWhenInUseAuthorization();
        locationManager->startUpdatingLocation();
    } else {
        LHStatusTopic::showOnlineWord(false);
    }
}

void LHMaincontrollerVC::buildWeatherTables() {
    for (const auto& row : kWeatherNames) {
        // The Chinese table maps each text to itself, so a Chinese screen shows the cloud's own
        // text through the same lookup.
        tianqiDICzh[row.chinese] = row.chinese;
        tianqiDIC[row.chinese] = row.english;
    }
}

void LHMaincontrollerVC::viewWillAppear(bool) {
    // Each label is paired with its localized-string key, so all five labels are set again on
    // every appearance.
    const std::pair<std::weak_ptr<platform::Label>*, const char*> entries[] = {{&gongneng, "features"},
                                                                               {&dingshi, "timing"},
                                                                               {&fengsu, "windspeed"},
                                                                               {&jiance, "smart"},
                                                                               {&dianyuan, "power"}};
    for (auto [label, key] : entries) {
        if (auto l = label->lock()) l->setText(platform::LocalizedString(key));
    }
    gettianqi();
    // Sent on every appearance; success and failure are only logged.
    LHControlCommand::send(deviceID, "00", "-1", LHControlCommand::logSuccess("控制成功"),
                           LHControlCommand::logFailure("控制失败"));
    if (!VLMqtt::isConnected()) VLMqtt::connect();

    getXingqi();
    // The previous timer is stopped first, so repeated appearances never leave two clocks ticking.
    if (timer) timer->invalidate();
    std::weak_ptr<LHMaincontrollerVC> weak = std::static_pointer_cast<LHMaincontrollerVC>(shared_from_this());
    // The timer captures a weak pointer, so it does not keep the screen alive.
    timer = platform::Timer::scheduled(1.0, true, [weak](const std::shared_ptr<platform::Timer>&) {
        if (auto self = weak.lock()) self->getXingqi();
    });
    // Nothing here is drawn from the status, which the record follows for the tabs; only whether
    // the device is online.
    LHOfflineNotice::update(offlineNotice);
    auto showOnline = LHOfflineNotice::follow(offlineNotice);
    auto shared = LHStatusTopic::statusHandler(nullptr, showOnline);
    VLMqtt::receiveMessage([weak, shared](const std::string& topic, const std::shared_ptr<VLHardwareCMD>& command) {
        // Each pushed message first updates deviceArray here, then goes on to the shared status
        // handler, which shows whether the device is online.
        if (auto self = weak.lock()) self->statusArrived(topic);
        shared(topic, command);
    });
    LHLiveFeed::follow(weak, showOnline);
    if (auto clock = timeToday.lock()) clock->setFont(platform::Font::systemFontOfSize(kClockFontSize));
}

void LHMaincontrollerVC::viewWillDisappear(bool) {
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, true);
    if (timer) timer->invalidate();
}

void LHMaincontrollerVC::statusArrived(const std::string& topic) {
    // The list is kept for any device's push, as it comes; a topic that is no device path is not.
    auto push = LHStatusTopic::parse(topic);
    if (!push) return;
    deviceArray = push->fields;
    std::string text;
    // Logged as one comma-joined line: the fields a, b and c give "a,b,c".
    for (const auto& field : deviceArray) text += (text.empty() ? "" : ",") + field;
    platform::Log::write(text);
}

void LHMaincontrollerVC::gongnengAction() { showtabBarWithtag(1); }
void LHMaincontrollerVC::dingshiAction() { showtabBarWithtag(2); }
void LHMaincontrollerVC::fensuAction() { showtabBarWithtag(3); }
void LHMaincontrollerVC::jianceAction() { showtabBarWithtag(4); }
// Tags run from 1 to 5, and showtabBarWithtag turns a tag into the tab index tag - 1, so power (5)
// opens tab 4.
void LHMaincontrollerVC::dianyuanAction() { showtabBarWithtag(5); }

void LHMaincontrollerVC::backAction() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void LHMaincontrollerVC::showtabBarWithtag(int tag) {
    // The tag is stored as text under the tab bar's key before the controller is created.
    platform::UserDefaults::standard().setString(LHTabBar::kSelectIndexKey, std::to_string(tag));
    // A new tab bar controller on each call, given this screen's device ID on all five tabs and
    // its type on the power tab.
    tabBarcon = LHTabBarController::create();
    tabBarcon->funcionVC->deviceID = deviceID;
    tabBarcon->timingVC->deviceID = deviceID;
    tabBarcon->windSpeedVC->deviceID = deviceID;
    tabBarcon->smartModelVC->deviceID = deviceID;
    tabBarcon->powerVC->deviceID = deviceID;
    tabBarcon->powerVC->type = type;
    tabBarcon->selectindex = std::to_string(tag);
    platform::Log::writef("tag:%d", tag);
    tabBarcon->setSelectedIndex(static_cast<size_t>(tag - 1));
    if (auto nav = navigationController()) nav->pushViewController(tabBarcon, true);
}

bool LHMaincontrollerVC::getCurrentLanguage() const {
    auto languages = platform::Locale::preferredLanguages();
    // True for any first language starting with "zh", such as "zh-Hans-CN"; false when no language
    // is listed.
    return !languages.empty() && languages.front().starts_with("zh");
}

void LHMaincontrollerVC::gettianqi() {
    char location[64];
    // %f prints six decimals, as in "31.230000,121.470000"; snprintf truncates rather than
    // overflows if the text would pass 63 characters.
    std::snprintf(location, sizeof location, "%f,%f", latitude, longitude);
    // Without a token, an empty one is sent.
    VLParameters parameters{{"token", VLAPI::token().value_or("")}, {"location", location}};
    std::weak_ptr<LHMaincontrollerVC> weak = std::static_pointer_cast<LHMaincontrollerVC>(shared_from_this());
    VLAPI::postWithURL(
        "/weather/air", parameters,
        [weak](const std::shared_ptr<VLResult>& result) {
            platform::Log::write(result->result_data.dump());
            // The reply is logged even after the screen is gone; only the labels need it alive.
            if (auto self = weak.lock()) self->showWeather(result->result_data);
        },
        [](const platform::Error& error) {
            // A failure is only logged and leaves the labels as they were.
            platform::Log::write("失败le" + error.domain + " (" + std::to_string(error.code) + ")");
        });
}

void LHMaincontrollerVC::showWeather(const nlohmann::json& data) {
    // Every value is checked before any label changes: a reply of another shape leaves the
    // screen as it was.
    if (!data.is_object()) return;
    auto text = [&data](const char* key) -> std::optional<std::string> {
        auto it = data.find(key);
        if (it == data.end() || !it->is_string()) return std::nullopt;
        return it->get<std::string>();
    };
    bool chinese = getCurrentLanguage();
    auto weather = text("weather");
    // Chinese screens show the city name, and all others show the city code.
    auto city = text(chinese ? "city_name" : "city_code");
    auto temperature =
        data.contains("temperature_current") ? temperatureText(data["temperature_current"]) : std::nullopt;
    if (!weather || !city || !temperature) {
        platform::Log::write("weather reply without weather, city or temperature: " + data.dump());
        return;
    }
    const auto& names = chinese ? tianqiDICzh : tianqiDIC;
    auto shown = names.find(*weather);
    if (auto l = didianLabel.lock()) l->setText(*city);
    if (auto l = timeAndadress.lock()) l->setText(diffientYuyan());
    // A weather text the table does not know (every text, when the screen opened offline) shows
    // as the cloud gave it.
    if (auto l = tianqi.lock()) l->setText(shown != names.end() ? shown->second : *weather);
    if (auto l = shiwenLabel.lock()) l->setText(*temperature + "℃");
}

void LHMaincontrollerVC::getXingqi() {
    std::tm now = localNow();
    if (auto clock = timeToday.lock()) clock->setText(twoDigits(now.tm_hour) + ":" + twoDigits(now.tm_min));
}

std::string LHMaincontrollerVC::diffientYuyan() const {
    // The full date without its year, from the calendar's fields: "12月12日 周一" and
    // "Monday  December 12" (the weekday, then what follows the full English date's first comma).
    std::tm now = localNow();
    // Clamped, so an out-of-range field can never index past the name arrays.
    int weekday = std::clamp(now.tm_wday, 0, 6), month = std::clamp(now.tm_mon, 0, 11);
    if (getCurrentLanguage()) {
        return std::to_string(month + 1) + "月" + std::to_string(now.tm_mday) + "日 周" + kChineseWeekdays[weekday];
    }
    return std::string(kEnglishWeekdays[weekday]) + "  " + kEnglishMonths[month] + " " + std::to_string(now.tm_mday);
}

void LHMaincontrollerVC::locationManagerDidUpdateLocations(const std::shared_ptr<platform::LocationManager>& manager,
                                                           const std::vector<platform::Location>& locations) {
    // An empty update changes nothing and leaves the updates running.
    if (locations.empty()) return;
    std::weak_ptr<LHMaincontrollerVC> weak = std::static_pointer_cast<LHMaincontrollerVC>(shared_from_this());
    platform::Geocoder::reverseGeocodeLocation(locations.back(), [weak](const std::vector<platform::Placemark>& places,
                                                                        const std::optional<platform::Error>& error) {
        auto self = weak.lock();
        // A closed screen, a geocoding error or an empty result leaves the coordinates and weather
        // unchanged.
        if (!self || error || places.empty()) return;
        // The coordinates sent for weather are those of the geocoded place, not the raw fix.
        auto where = places.front().location;
        platform::Log::writef("维度==%f，精度==%f", where.latitude, where.longitude);
        self->latitude = where.latitude;
        self->longitude = where.longitude;
        self->gettianqi();
    });
    // One position per loading of the screen.
    manager->stopUpdatingLocation();
}
