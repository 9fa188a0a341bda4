#include "app/Classes/Control/LHSmartModelVC.h"

#include "app/Classes/Control/LHControlCommand.h"
#include "app/Classes/Control/LHControlHeader.h"
#include "app/Classes/Control/LHLiveFeed.h"
#include "app/Classes/Control/LHOfflineNotice.h"
#include "app/Classes/Control/LHSmartModelVCInterface.h"
#include "app/Classes/Main/LHDeviceStatus.h"
#include "app/Classes/Main/LHStatusTopic.h"
#include "app/Classes/Other/NSString+LH.h"
#include "app/Classes/Other/UIColor+LH.h"
#include "platform/Bundle.h"
#include "platform/Log.h"

namespace {

const platform::Color kSmartOnColor = LH::colorWithR(54, 119, 46);

}  // namespace

LHSmartModelVC::LHSmartModelVC() : platform::ViewController(std::string("LHSmartModelVC")) {
    LHSmartModelVCInterface::registerFile();
}

void LHSmartModelVC::viewDidLoad() {
    view()->setBackgroundColor(LH::colorWithR(237, 238, 239));
    airLevelArray = {"优", "良", "轻,中度污染", "严重污染"};
    backViewImageArray = {"背景-3.png", "好.png", "中.png", "差.png"};
    if (auto l = tempLB.lock()) l->setFont(platform::Font::systemFontOfSize(25));
    for (auto* label : {&humidityLB, &airLevelLB, &PM25LB}) {
        if (auto l = label->lock()) l->setFont(platform::Font::systemFontOfSize(15));
    }
}

void LHSmartModelVC::viewWillAppear(bool) {
    isShowView = true;
    sourceArray = LHDeviceStatus::sharedDeviceStatus()->s00Array;
    updateUIWithArray(sourceArray);
    showOnlineState();
    std::weak_ptr<LHSmartModelVC> weak = std::static_pointer_cast<LHSmartModelVC>(shared_from_this());
    auto showOnline = [weak] {
        if (auto self = weak.lock()) self->showOnlineState();
    };
    LHStatusTopic::install(LHStatusTopic::statusHandler(
        [weak](const std::vector<std::string>& fields) {
            if (auto self = weak.lock()) self->updateUIWithArray(fields);
        },
        showOnline));
    LHLiveFeed::follow(weak, showOnline);
}

void LHSmartModelVC::showOnlineState() {
    double shade = LHOfflineNotice::update(offlineNotice) ? 0.5 : 1.0;
    if (auto v = backView.lock()) v->setAlpha(shade);
    for (auto* label : {&PM25LB, &airLevelLB, &tempLB, &humidityLB}) {
        if (auto l = label->lock()) l->setAlpha(shade);
    }
    // The switch cannot reach the device either (a tap says so).
    if (auto b = smartBtn.lock()) b->setAlpha(shade);
}

void LHSmartModelVC::updateUIWithArray(const std::vector<std::string>& list) {
    if (list.size() <= kShortestList) {
        platform::Log::write("全状态有误");
        return;
    }
    auto status = LHDeviceStatus::sharedDeviceStatus();
    status->isSmartMode = LHStatusTopic::isTrue(list[kSmartField]);
    status->isSleepMode = !LHStatusTopic::isTrue(list[kFanField]);
    if (auto l = smartLabel.lock())
        l->setText(platform::LocalizedString(status->isSmartMode ? "点击关闭" : "点击开启"));
    if (auto b = smartBtn.lock()) {
        // The switch shows its state: lit green while smart mode is on, grey while it is off.
        b->setSelected(status->isSmartMode);
        b->setBorderColor(status->isSmartMode ? kSmartOnColor : LH::colorWithR(170, 170, 170));
        b->setBackgroundColor(status->isSmartMode ? LH::colorWithR(222, 240, 222) : platform::Color::whiteColor());
    }
    // Each reading as the device reports it, the worst air included; a field that holds no number
    // is shown as no reading, never as a clean 0 (which would be graded as good air).
    auto reading = [&list](size_t field) -> std::optional<std::string> {
        auto value = LHStatusTopic::hexReading(list[field]);
        return value ? std::optional<std::string>(std::to_string(*value)) : std::nullopt;
    };
    auto shown = [](const std::optional<std::string>& value) { return value.value_or(kNoReading); };
    if (auto l = tempLB.lock()) l->setText(shown(reading(kTemperatureField)) + "℃");
    // The screen's texts are the Chinese ones, looked up as keys so that other languages read them in
    // their own words.
    if (auto l = humidityLB.lock())
        l->setText(LH::localizedWithValues("湿度 %@%@", {shown(reading(kHumidityField)), "%"}));
    auto pm25 = reading(kPM25Field);
    if (auto l = PM25LB.lock()) l->setText(LH::localizedWithValues("PM2.5   %@ug/m³", {shown(pm25)}));
    // No reading, no grade: neither a grade's words nor its colours, so that the panel does not
    // tell of air nobody measured.
    std::optional<size_t> grade;
    if (pm25) grade = static_cast<size_t>(getAirLevel(pm25));
    if (auto l = airLevelLB.lock()) {
        l->setText(LH::localizedWithValues(
            "空气质量 %@", {grade ? platform::LocalizedString(airLevelArray.at(*grade)) : std::string(kNoReading)}));
    }
    if (auto v = backView.lock())
        v->setImage(platform::Image::imageNamed(grade ? backViewImageArray.at(*grade) : kNoReadingImage));
}

int LHSmartModelVC::getAirLevel(const std::optional<std::string>& text) {
    if (!text) return 0;
    long long value = LHStatusTopic::wholeNumber(*text);
    if (value <= 35) return 0;
    if (value <= 75) return 1;
    if (value <= 150) return 2;
    return 3;
}

std::string LHSmartModelVC::get10jinzhi(const std::string& text) { return LHStatusTopic::hexNumber(text); }

void LHSmartModelVC::smartBtnClick() {
    if (!LHControlCommand::passes(LHControlCommand::Guards::OnlineAndOn)) return;
    bool smart = LHDeviceStatus::sharedDeviceStatus()->isSmartMode;
    LHControlCommand::send(deviceID, "05", smart ? "0" : "1", LHControlCommand::logSuccess("控制成功"),
                           LHControlCommand::reportFailure("控制失败%@", weak_from_this()));
}

void LHSmartModelVC::backButton() { LHControlHeader::leave(*this); }
