// The main control screen: what each appearance asks for and starts, the weather in both languages
// and what a reply of another shape leaves, the clock and the date at a fixed time, the position it
// asks for, the entry buttons, and an opening while the device is offline.
#include <gtest/gtest.h>

#include <ctime>

#include "app/Classes/Other/TaBar/LHTabBar.h"
#include "platform/Clock.h"
#include "platform/Locale.h"
#include "platform/LocationManager.h"
#include "platform/RunLoop.h"
#include "platform/UserDefaults.h"
#include "tests/app/ControlScreenTest.h"

namespace {

using apptest::ControlScreenTest;
using Control = ControlScreenTest::Control;

// Builds a time point from local calendar fields; the month is one-based and the year is in full.
// tm_isdst = -1 lets mktime decide on daylight saving, so the wall time comes out as given in
// whichever zone the test runs.
std::chrono::system_clock::time_point localTime(int year, int month, int day, int hour, int minute) {
    std::tm local{};
    local.tm_year = year - 1900, local.tm_mon = month - 1, local.tm_mday = day;
    local.tm_hour = hour, local.tm_min = minute, local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

class MainControlTest : public ControlScreenTest {
protected:
    // Locks the label and reads its text; the label must still be alive, since a null lock is not
    // checked.
    std::optional<std::string> text(const std::weak_ptr<platform::Label>& label) { return label.lock()->text(); }
    // Asks for the weather again and waits until the reply was handled.
    void askWeather() {
        // Counts the requests so far so the wait below needs one new request, not any request.
        size_t before = requests("/weather/air").size();
        main->gettianqi();
        ASSERT_TRUE(waitForRequests("/weather/air", before + 1));
        // The reply is handled on the main queue; running the loop and draining it lets that
        // handling finish before the labels are read.
        platform::RunLoop::runFor(0.1);
        platform::RunLoop::drain();
    }
};

TEST_F(MainControlTest, EachAppearanceAsksOnceStartsTheClockAndTakesTheFeed) {
    openRecord("1", fields());
    showMain();
    ASSERT_TRUE(waitForSent(1));
    ASSERT_TRUE(waitForRequests("/weather/air"));
    // Exactly one status query as the screen appears.
    EXPECT_EQ(sent(), (std::vector<Control>{kStatusQuery}));
    EXPECT_EQ(requests("/weather/air").size(), 1u);
    ASSERT_TRUE(main->timer);
    EXPECT_TRUE(main->timer->isValid());
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    ASSERT_TRUE(waitForLink());
    push(statusTopic(fields({{9, "4B"}})));
    // A status record is 16 fields; field 9 changing to "4B" shows the push reached the screen.
    ASSERT_TRUE(pumpUntil([&] { return main->deviceArray.size() == 16 && main->deviceArray[9] == "4B"; }));
    EXPECT_EQ(LHDeviceStatus::sharedDeviceStatus()->s00Array[9], "4B");

    // The power tab in front: the clock stops and the tab hears the pushes instead.
    auto area = openTab(5);
    ASSERT_TRUE(area);
    auto oldTimer = main->timer;
    // Covering the main screen invalidates its timer; the pointer is kept to show later that a new
    // timer replaces it.
    EXPECT_FALSE(oldTimer->isValid());
    deliver(statusTopic(fields({{9, "10"}})));
    // The shared device status takes the record while the main screen's own copy does not.
    EXPECT_EQ(main->deviceArray[9], "4B") << "the main screen no longer hears";
    EXPECT_EQ(LHDeviceStatus::sharedDeviceStatus()->s00Array[9], "10");
    settle();
    EXPECT_EQ(sent().size(), 1u) << "the power tab asks for nothing";

    // Back from the tabs: asked again, once each, the clock runs and the feed is back.
    ASSERT_TRUE(tapBack(area->powerVC));
    EXPECT_EQ(navigation->topViewController(), main);
    ASSERT_TRUE(waitForSent(2));
    ASSERT_TRUE(waitForRequests("/weather/air", 2));
    settle();
    // The return asks once more: two queries in all, and two weather requests.
    EXPECT_EQ(sent(), (std::vector<Control>{kStatusQuery, kStatusQuery}));
    EXPECT_EQ(requests("/weather/air").size(), 2u);
    EXPECT_TRUE(main->timer->isValid());
    // A new timer object, not the old one started again.
    EXPECT_NE(main->timer, oldTimer);
    push(statusTopic(fields({{9, "20"}})));
    ASSERT_TRUE(pumpUntil([&] { return main->deviceArray.size() == 16 && main->deviceArray[9] == "20"; }));

    // Leaving for the list stops the clock and shows the bar again.
    navigation->popViewControllerAnimated(false);
    // Popping to the list invalidates the current timer and shows the navigation bar again.
    EXPECT_FALSE(main->timer->isValid());
    EXPECT_FALSE(navigation->isNavigationBarHidden());
}

TEST_F(MainControlTest, WeatherInBothLanguagesAndRepliesOfAnotherShape) {
    openRecord("1", fields());
    showMain();
    ASSERT_TRUE(waitForRequests("/weather/air"));
    struct Row {
        const char* language;
        nlohmann::json data;
        const char* city;
        const char* weather;
        const char* temperature;
    };
    // The base weather reply; `with` copies it and replaces one key, so each row differs from it
    // in one field only.
    const nlohmann::json snow = {
        {"weather", "大雪-暴雪"}, {"city_name", "深圳"}, {"city_code", "Shenzhen"}, {"temperature_current", "-3"}};
    auto with = [](nlohmann::json data, const char* key, nlohmann::json value) {
        data[key] = std::move(value);
        return data;
    };
    const Row rows[] = {
        {"en-GB", snow, "Shenzhen", "heavy-snow", "-3℃"},
        {"zh-Hans-CN", snow, "深圳", "大雪-暴雪", "-3℃"},
        {"en-GB", with(snow, "weather", "雷阵雨伴有冰雹"), "Shenzhen", " Rain-Icy", "-3℃"},
        {"zh-Hans-CN", with(snow, "weather", "雷阵雨伴有冰雹"), "深圳", "雷阵雨伴有冰雹", "-3℃"},
        {"en-GB", with(snow, "weather", "霾"), "Shenzhen", "Haze", "-3℃"},
        // A text the table does not have shows as it came.
        {"en-GB", with(snow, "weather", "冰雹"), "Shenzhen", "冰雹", "-3℃"},
        {"en-GB", with(snow, "temperature_current", 26), "Shenzhen", "heavy-snow", "26℃"},
        {"en-GB", with(snow, "temperature_current", 26.5), "Shenzhen", "heavy-snow", "26.5℃"},
    };
    for (const auto& row : rows) {
        platform::Locale::setPreferredLanguages({row.language});
        reply("/weather/air", "0", row.data);
        askWeather();
        EXPECT_EQ(text(main->didianLabel), row.city) << row.data.dump();
        EXPECT_EQ(text(main->tianqi), row.weather) << row.data.dump();
        EXPECT_EQ(text(main->shiwenLabel), row.temperature) << row.data.dump();
    }

    // Replies of another shape, and a failure, leave every label as it was.
    platform::Locale::setPreferredLanguages({"en-GB"});
    // Puts the labels back into a known state, and gives the date label a marker text, so each bad
    // reply below can be shown to change nothing.
    reply("/weather/air", "0", snow);
    askWeather();
    main->timeAndadress.lock()->setText("the date before");
    nlohmann::json missing = snow;
    missing.erase("temperature_current");
    const std::pair<const char*, std::function<void()>> shapes[] = {
        {"no result_data", [&] { reply("/weather/air", "0"); }},
        {"result_data a text", [&] { reply("/weather/air", "0", "sunny"); }},
        {"result_data a list", [&] { reply("/weather/air", "0", nlohmann::json::array({snow})); }},
        {"weather a number", [&] { reply("/weather/air", "0", with(snow, "weather", 3)); }},
        {"no city code", [&] { reply("/weather/air", "0", with(snow, "city_code", nullptr)); }},
        {"no temperature", [&] { reply("/weather/air", "0", missing); }},
        {"temperature a list",
         [&] {
             // A list where a text or number is expected.
             reply("/weather/air", "0", with(snow, "temperature_current", {1, 2}));
         }},
        {"refused", [&] { reply("/weather/air", "10001"); }},
        {"not JSON",
         [&] {
             // Replaces the route's scripted answer with an HTML body, so the reply cannot be
             // parsed as JSON.
             server->on("/v2.0/weather/air", [](const testsupport::ReceivedRequest&) {
                 return testsupport::HttpsReply{200, "<html>busy</html>", "text/html"};
             });
         }},
    };
    for (const auto& [name, answer] : shapes) {
        answer();
        askWeather();
        // Every shape is compared against what the good reply set before the loop.
        EXPECT_EQ(text(main->didianLabel), "Shenzhen") << name;
        EXPECT_EQ(text(main->tianqi), "heavy-snow") << name;
        EXPECT_EQ(text(main->shiwenLabel), "-3℃") << name;
        EXPECT_EQ(text(main->timeAndadress), "the date before") << name;
    }
}

TEST_F(MainControlTest, ClockAndDateAtAFixedTime) {
    // Thursday 12 March 2026, five past nine in the morning.
    platform::Clock::setVirtualWallTime(localTime(2026, 3, 12, 9, 5));
    openRecord("1", fields());
    showMain();
    // The clock shows hours and minutes, two digits each; the font size is fixed at 50.
    EXPECT_EQ(text(main->timeToday), "09:05");
    EXPECT_EQ(main->timeToday.lock()->font(), platform::Font::systemFontOfSize(50));
    ASSERT_TRUE(pumpUntil([&] { return text(main->timeAndadress).has_value(); }));
    // The English date puts two spaces between the weekday and the month; the Chinese form is
    // checked by calling diffientYuyan directly.
    EXPECT_EQ(text(main->timeAndadress), "Thursday  March 12");
    platform::Locale::setPreferredLanguages({"zh-Hans-CN"});
    EXPECT_EQ(main->diffientYuyan(), "3月12日 周四");

    // Ten past eleven at night: the clock's next tick shows it.
    platform::Clock::setVirtualWallTime(localTime(2026, 12, 27, 23, 10));
    // One second of the test clock makes the timer tick, and the tick reads the new wall time.
    advance(1);
    EXPECT_EQ(text(main->timeToday), "23:10");
    EXPECT_EQ(main->diffientYuyan(), "12月27日 周日");
    platform::Locale::setPreferredLanguages({"en-GB"});
    EXPECT_EQ(main->diffientYuyan(), "Sunday  December 27");
    platform::Clock::setVirtualWallTime(localTime(2027, 1, 1, 0, 0));
    // A change of year is shown on the very next tick.
    advance(1);
    EXPECT_EQ(text(main->timeToday), "00:00");
    EXPECT_EQ(main->diffientYuyan(), "Friday  January 1");
}

TEST_F(MainControlTest, ThePositionIsAskedWhileInUseAndSentWithTheWeather) {
    platform::Placemark place;
    place.location = {22.543096, 114.057865};
    place.locality = "Shenzhen";
    platform::LocationManager::setSource(
        std::make_shared<platform::FakeLocationSource>(platform::Location{22.5, 114.0}, std::vector{place}));
    openRecord("1", fields());
    showMain();
    ASSERT_TRUE(main->locationManager);
    EXPECT_TRUE(main->locationManager->authorizationRequested());
    // Updates are asked for at a 0.5 distance filter.
    EXPECT_EQ(main->locationManager->distanceFilter, 0.5);
    // Asked once as it appears, at 0,0, and again once the place of the fix is known.
    ASSERT_TRUE(waitForRequests("/weather/air", 2));
    EXPECT_EQ(main->latitude, 22.543096) << "the place's coordinate";
    EXPECT_EQ(main->longitude, 114.057865);
    auto asked = requests("/weather/air");
    EXPECT_EQ(asked.at(1).form.at("token"), kToken);
    // The request's common "location" (the SDK's own fix, none here) is what travels.
    EXPECT_EQ(asked.at(1).form.at("location"), "");
    // Updating stops after the first place is found.
    EXPECT_FALSE(main->locationManager->isUpdating()) << "one position per loading";
    platform::LocationManager::setSource(nullptr);
}

TEST_F(MainControlTest, TheEntryButtonsOpenTheirTabs) {
    openRecord("3", fields());
    showMain();
    // The type is set after the screen appears, so that the tabs opened below carry this value.
    main->type = "3";
    for (int tag = 1; tag <= 5; ++tag) {
        auto area = openTab(tag);
        ASSERT_TRUE(area) << tag;
        // Tag n is stored as the text of n, while the tab controller selects index n−1, and its
        // custom bar selects the subview at that same index.
        EXPECT_EQ(platform::UserDefaults::standard().stringForKey("selectIndex"), std::to_string(tag));
        EXPECT_EQ(area->selectedIndex(), static_cast<size_t>(tag - 1));
        EXPECT_EQ(area->selectindex, std::to_string(tag));
        EXPECT_EQ(main->tabBarcon, area);
        EXPECT_EQ(area->customTabBar->selectButton.lock(), area->customTabBar->subviews().at(tag - 1));
        // All five child screens get the same device id.
        for (const auto& child : {area->funcionVC->deviceID, area->timingVC->deviceID, area->windSpeedVC->deviceID,
                                  area->smartModelVC->deviceID, area->powerVC->deviceID}) {
            EXPECT_EQ(child, kDevice);
        }
        EXPECT_EQ(area->powerVC->type, "3") << "the power tab also gets the type";
        EXPECT_TRUE(navigation->isNavigationBarHidden());
        // Popping after each tag means every tab area is opened from the main screen.
        navigation->popViewControllerAnimated(false);
    }
}

TEST_F(MainControlTest, OpenedOfflineItSaysSoAndShowsTheWeatherAsItComes) {
    reply("/weather/air", "0",
          {{"weather", "大雪-暴雪"}, {"city_name", "深圳"}, {"city_code", "Shenzhen"}, {"temperature_current", "1"}});
    // The third argument opens the record as offline: the HUD says so and no location manager is
    // made.
    openRecord("1", fields(), false);
    showMain();
    EXPECT_EQ(hudMessage(), "The device is offline");
    EXPECT_TRUE(main->tianqiDIC.empty());
    EXPECT_FALSE(main->locationManager) << "no position is asked for";
    ASSERT_TRUE(waitForRequests("/weather/air"));
    ASSERT_TRUE(pumpUntil([&] { return text(main->tianqi).has_value(); }));
    // The raw cloud text stays because no translation table was loaded.
    EXPECT_EQ(text(main->tianqi), "大雪-暴雪") << "no table: the cloud's text";
    // With no location manager, the latitude stays at 0.
    EXPECT_EQ(main->latitude, 0);
    ASSERT_TRUE(waitForSent(1));
    // Even when opened offline, the screen sends its one status query.
    EXPECT_EQ(sent(), (std::vector<Control>{kStatusQuery}));
}

}  // namespace
