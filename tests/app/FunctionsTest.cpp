// The functions tab: which buttons each model shows and where, on the 375 x 667 screen; the states
// drawn from the status; what each tap sends, with its guards; lists too short to draw.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Locale.h"
#include "platform/ui/Snapshot.h"
#include "tests/app/ControlScreenTest.h"

namespace {

using apptest::ControlScreenTest;
using Control = ControlScreenTest::Control;
using platform::Rect;

constexpr double kRow = (667 - 108 - 50) * 0.25;  // 127.25

// Rows 10 points apart, the first 10 points under the 64-point header band.
Rect row(int k) { return {93.75, 74 + k * (kRow + 10), 187.5, kRow}; }
Rect labelUnder(const Rect& button) { return {button.maxX() - 60, button.maxY() - 25, 55, 25}; }

class FunctionsTest : public ControlScreenTest {
protected:
    std::shared_ptr<LHFunctionVC> openFunctions(const std::string& type, const std::vector<std::string>& list) {
        openRecord(type, list);
        if (!main) showMain();
        if (navigation->topViewController() != main) navigation->popViewControllerAnimated(false);
        return openTab(1)->funcionVC;
    }
};

TEST_F(FunctionsTest, EachModelShowsItsButtonsInItsRows) {
    enum : long { UV = 1, Anion = 2, Ozone = 3, Humidify = 4, Fifth = 5 };
    struct Model {
        const char* type;
        std::vector<long> rows;  // shown, top row first
    };
    const Model models[] = {{"1", {UV, Anion}},
                            {"3", {Anion, Fifth, UV}},
                            {"4", {UV, Anion, Ozone}},
                            {"5", {UV, Anion, Ozone, Humidify}},
                            {"6", {Anion, Ozone}}};
    for (const auto& model : models) {
        auto screen = openFunctions(model.type, fields());
        for (long tag = UV; tag <= Fifth; ++tag) {
            auto button = screen->buttonForTag(tag);
            auto label = screen->labelForTag(tag);
            auto at = std::find(model.rows.begin(), model.rows.end(), tag);
            std::string name = std::string("type ") + model.type + " tag " + std::to_string(tag);
            ASSERT_TRUE(button && label) << name;
            EXPECT_EQ(button->isHidden(), at == model.rows.end()) << name;
            EXPECT_EQ(label->isHidden(), at == model.rows.end()) << name;
            if (at == model.rows.end()) continue;
            EXPECT_EQ(button->frame(), row(static_cast<int>(at - model.rows.begin()))) << name;
            EXPECT_EQ(label->frame(), labelUnder(button->frame())) << name;
            EXPECT_EQ(button->tag(), tag);
        }
    }
    // Another type shows every button; the four in their rows, the fifth where the file put it.
    auto screen = openFunctions("9", fields());
    for (long tag = UV; tag <= Humidify; ++tag) {
        EXPECT_FALSE(screen->buttonForTag(tag)->isHidden());
        EXPECT_EQ(screen->buttonForTag(tag)->frame(), row(static_cast<int>(tag - 1)));
    }
    EXPECT_FALSE(screen->jingdianBtn.lock()->isHidden());
    // No card sits flush under the header band or reaches into the tab bar.
    for (long tag = UV; tag <= Fifth; ++tag) {
        auto frame = screen->buttonForTag(tag)->frame();
        EXPECT_GE(frame.minY(), 64 + 10) << tag;
        EXPECT_LE(frame.maxY(), 667 - 49) << tag;
    }
    const std::pair<long, const char*> labels[] = {
        {UV, "UV"}, {Anion, "Anion"}, {Ozone, "Ozone"}, {Humidify, "Humidify"}};
    for (auto [tag, text] : labels) EXPECT_EQ(screen->labelForTag(tag)->text(), text);
}

// Each card's name, in its bottom right corner, is drawn on the card itself, clear of the card's
// rounded edge, on a card switched on (green) or off (white), in either language.
TEST_F(FunctionsTest, EachNameLiesOnItsCardClearOfItsEdge) {
    auto near = [](const platform::Color& a, const platform::Color& b) {
        return std::abs(a.red() - b.red()) < 0.02 && std::abs(a.green() - b.green()) < 0.02 &&
               std::abs(a.blue() - b.blue()) < 0.02;
    };
    const platform::Color on(40 / 255.0, 160 / 255.0, 140 / 255.0), off = platform::Color::whiteColor();
    for (const char* language : {"en-GB", "zh-Hans-CN"}) {
        platform::Locale::setPreferredLanguages({language});
        // UV (7) and anion (5) on, ozone and humidify off.
        auto screen = openFunctions("5", fields({{5, "1"}, {7, "1"}}));
        window()->layoutIfNeeded();
        // Where each name's letters fall, in the window; then the cards alone.
        std::vector<std::pair<long, std::vector<platform::Point>>> letters;
        for (long tag = 1; tag <= 4; ++tag) {
            auto label = screen->labelForTag(tag);
            auto shot = platform::Snapshot::ofView(label);
            ASSERT_TRUE(shot) << tag;
            std::vector<platform::Point> ink;
            double step = 1 / shot->scale();
            for (double x = 0; x < label->bounds().width(); x += step) {
                for (double y = 0; y < label->bounds().height(); y += step) {
                    auto c = shot->colorAt({x, y});
                    if (c && c->red() < 0.9) ink.push_back(label->convertPointToView({x, y}, nullptr));
                }
            }
            ASSERT_FALSE(ink.empty()) << tag;
            letters.push_back({tag, ink});
            label->setHidden(true);
        }
        auto cards = platform::Snapshot::ofView(window());
        for (const auto& [tag, ink] : letters) {
            const auto& fill = screen->buttonForTag(tag)->isSelected() ? on : off;
            size_t astray = 0;
            for (auto p : ink) {
                // The letter's pixel and the ones beside it.
                for (double dx : {-0.5, 0.0, 0.5}) {
                    for (double dy : {-0.5, 0.0, 0.5}) {
                        auto c = cards->colorAt({p.x + dx, p.y + dy});
                        if (!c || !near(*c, fill)) ++astray;
                    }
                }
            }
            EXPECT_EQ(astray, 0u) << language << ": the name of card " << tag << " runs into its edge";
        }
    }
}

TEST_F(FunctionsTest, StatesFollowTheStatusAndEachTapFlipsItsFunction) {
    auto screen = openFunctions("5", fields({{5, "1"}, {8, "1"}}));
    ASSERT_TRUE(waitForLink());
    struct Tap {
        long tag;
        Control sent;
    };
    // Anion (5) and humidify (8) on, the others off; type "5" hides the fifth button.
    const Tap taps[] = {{1, {"08", "1"}}, {2, {"06", "0"}}, {3, {"07", "1"}}, {4, {"09", "0"}}};
    EXPECT_TRUE(screen->liziImage.lock()->isSelected());
    EXPECT_TRUE(screen->wetBtn.lock()->isSelected());
    EXPECT_FALSE(screen->fuyangImage.lock()->isSelected());
    for (const auto& t : taps) {
        size_t before = sent().size();
        ASSERT_TRUE(tap(screen->buttonForTag(t.tag))) << t.tag;
        ASSERT_TRUE(waitForControl(t.sent, before)) << t.tag;
        EXPECT_EQ(sentSince(before), std::vector<Control>{t.sent}) << t.tag;
        // The button waits for the device.
        EXPECT_EQ(screen->buttonForTag(t.tag)->isSelected(), t.sent.value == "0") << t.tag;
    }
    // Ozone (6) on: the ozone button and the fifth (when a model shows it) both show it and both
    // switch it off.
    deliver(statusTopic(fields({{6, "1"}, {7, "1"}})));
    EXPECT_TRUE(screen->jiareImage.lock()->isSelected());
    EXPECT_TRUE(screen->jingdianBtn.lock()->isSelected());
    EXPECT_TRUE(screen->fuyangImage.lock()->isSelected());
    EXPECT_FALSE(screen->liziImage.lock()->isSelected());
    for (long tag : {3L, 5L}) {
        size_t before = sent().size();
        screen->functionBtn(tag);
        ASSERT_TRUE(waitForControl({"07", "0"}, before));
        EXPECT_EQ(sentSince(before), (std::vector<Control>{{"07", "0"}}));
    }
    // Smart mode does not block them.
    deliver(statusTopic(fields({{4, "1"}})));
    size_t before = sent().size();
    ASSERT_TRUE(tap(screen->fuyangImage.lock()));
    ASSERT_TRUE(waitForControl({"08", "1"}, before));
    EXPECT_EQ(sentSince(before), (std::vector<Control>{{"08", "1"}}));

    // Fourteen fields: nothing changes.
    auto fourteen = fields({{5, "1"}, {6, "1"}, {7, "1"}, {8, "1"}});
    fourteen.resize(14);
    deliver(statusTopic(fourteen));
    EXPECT_FALSE(screen->liziImage.lock()->isSelected());
    EXPECT_TRUE(screen->isFuyang == false);
}

TEST_F(FunctionsTest, OffAndOfflineRefuseEveryFunction) {
    auto screen = openFunctions("5", fields());
    // The main screen's status query first, however long it takes: no tap is charged with it.
    ASSERT_TRUE(waitForSent(1));
    size_t before = sent().size();
    auto status = LHDeviceStatus::sharedDeviceStatus();
    status->isOn = false;
    for (long tag = 1; tag <= 4; ++tag) {
        ASSERT_TRUE(tap(screen->buttonForTag(tag)));
        EXPECT_EQ(hudMessage(), "The device is switched off") << tag;
        advance(1.5);
    }
    status->isOnlind = false;
    ASSERT_TRUE(tap(screen->wetBtn.lock()));
    EXPECT_EQ(hudMessage(), "The device is offline");
    settle();
    EXPECT_EQ(sent().size(), before);
}

}  // namespace
