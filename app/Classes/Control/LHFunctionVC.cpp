/*
 * Reads the function flags from the status record's field list and draws each one as a selected or
 * plain button. The buttons are laid out in rows below the header or the offline line, as the
 * model's type decides. viewWillAppear takes the current list, places and draws, then hands
 * showUIWithSourceArray to LHTabStatus. A tap sends the opposite of the stored flag; the flag
 * changes only when a list arrives.
 */
#include "app/Classes/Control/LHFunctionVC.h"

#include "app/Classes/Control/LHControlCommand.h"
#include "app/Classes/Control/LHControlHeader.h"
#include "app/Classes/Control/LHFunctionVCInterface.h"
#include "app/Classes/Control/LHOfflineNotice.h"
#include "app/Classes/Control/LHTabStatus.h"
#include "app/Classes/Main/LHDeviceStatus.h"
#include "app/Classes/Main/LHStatusTopic.h"
#include "app/Classes/Other/UIColor+LH.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/ui/Screen.h"

namespace {

enum Tag : long { UV = 1, Anion = 2, Ozone = 3, Humidify = 4, Fifth = 5 };

// Which buttons a model shows, top row first; types not listed show every button where the
// interface file placed it.
struct Model {
    const char* type;
    std::vector<long> rows;
};
// Each row list gives the order. For type "3", anion is row 0, the fifth button row 1 and UV row
// 2; buttons not in the list are hidden.
const Model kModels[] = {
    {"1", {UV, Anion}},    {"3", {Anion, Fifth, UV}}, {"4", {UV, Anion, Ozone}}, {"5", {UV, Anion, Ozone, Humidify}},
    {"6", {Anion, Ozone}},
};

}  // namespace

const std::vector<LHFunctionVC::Function>& LHFunctionVC::functions() {
    // Each entry is tag, flag, field index and sensor; ozone and the fifth button share field 6
    // and sensor "07".
    static const std::vector<Function> table = {
        {UV, &LHFunctionVC::isFuyang, 7, "08"},      {Anion, &LHFunctionVC::isLizi, 5, "06"},
        {Ozone, &LHFunctionVC::isJiare, 6, "07"},    {Humidify, &LHFunctionVC::isWet, 8, "09"},
        {Fifth, &LHFunctionVC::isJingdian, 6, "07"},
    };
    return table;
}

LHFunctionVC::LHFunctionVC() : platform::ViewController(std::string("LHFunctionVC")) {
    // The interface file is registered here, before the view loads, because the view is built from
    // the file this constructor names.
    LHFunctionVCInterface::registerFile();
}

void LHFunctionVC::viewDidLoad() {
    view()->setBackgroundColor(LH::colorWithR(237, 238, 239));
    typeID = LHDeviceStatus::sharedDeviceStatus()->typeID;
}

void LHFunctionVC::viewWillAppear(bool) {
    sourceArray = LHDeviceStatus::sharedDeviceStatus()->s00Array;
    platform::Log::write("传进来的self.sourceArray:" + std::to_string(sourceArray.size()) + " fields");
    showOnlineState();
    showUIWithSourceArray(sourceArray);
    LHTabStatus::takeFeed(std::static_pointer_cast<LHFunctionVC>(shared_from_this()),
                          &LHFunctionVC::showUIWithSourceArray);
}

namespace {

constexpr double kGap = 10;

}  // namespace

double LHFunctionVC::rowHeight(double top) {
    // Four rows and four gaps above them, and what the tab bar and its own margin take below.
    return (platform::Screen::mainScreen().bounds().height() - top - 94) * 0.25;
}

// With those numbers, row 0 starts at 74 and row 3 at 74 + 3 × 137.25 = 485.75.
double LHFunctionVC::rowTop(int row, double top) { return top + kGap + row * (rowHeight(top) + kGap); }

platform::Rect LHFunctionVC::cardFrame(int row, double top, bool beside) {
    double width = platform::Screen::mainScreen().bounds().width();
    // On a screen 375 points wide, the middle card is at x 93.75 with width 187.5; the side card
    // is at x 288.75 with width 75.
    if (beside) return {width * 0.77, rowTop(row, top), width * 0.2, rowHeight(top)};
    return {width * 0.25, rowTop(row, top), width * 0.5, rowHeight(top)};
}

double LHFunctionVC::cardsTop() const {
    auto notice = offlineNotice.lock();
    return notice && !notice->isHidden() ? notice->frame().maxY() : LHControlHeader::kHeight;
}

void LHFunctionVC::showOnlineState() {
    LHOfflineNotice::update(offlineNotice);
    setButton();
}

std::shared_ptr<platform::Button> LHFunctionVC::buttonForTag(long tag) const {
    switch (tag) {
    case UV: return fuyangImage.lock();
    case Anion: return liziImage.lock();
    case Ozone: return jiareImage.lock();
    case Humidify: return wetBtn.lock();
    case Fifth: return jingdianBtn.lock();
    default: return nullptr;
    }
}

std::shared_ptr<platform::Label> LHFunctionVC::labelForTag(long tag) const {
    switch (tag) {
    case UV: return ionsLB.lock();
    case Anion: return ozoneLB.lock();
    case Ozone: return O3LB.lock();
    case Humidify: return humiLB.lock();
    case Fifth: return jingdianLB.lock();
    default: return nullptr;
    }
}

void LHFunctionVC::setButton() {
    // Only the first four labels are set here; the fifth keeps the text the interface file gave
    // it.
    const std::pair<long, const char*> texts[] = {{UV, "UV"}, {Anion, "负离子"}, {Ozone, "臭氧"}, {Humidify, "加湿"}};
    for (auto [tag, key] : texts) {
        if (auto label = labelForTag(tag)) label->setText(platform::LocalizedString(key));
    }
    double top = cardsTop();
    auto place = [&](long tag, int row, bool beside = false) {
        auto button = buttonForTag(tag);
        auto label = labelForTag(tag);
        if (!button) return;
        button->setFrame(cardFrame(row, top, beside));
        auto f = button->frame();
        // The label sits in the card's bottom right corner, 5 points in from the right edge.
        if (label) label->setFrame({f.maxX() - 60, f.maxY() - 25, 55, 25});
    };
    // The default rows, the fifth button beside the fourth.
    place(UV, 0);
    place(Anion, 1);
    place(Ozone, 2);
    place(Humidify, 3);
    place(Fifth, 3, true);
    for (const auto& model : kModels) {
        // A type of none matches no model, so every button keeps its default place.
        if (typeID != model.type) continue;
        for (const auto& function : functions()) {
            auto visible = std::find(model.rows.begin(), model.rows.end(), function.tag);
            bool shown = visible != model.rows.end();
            if (auto button = buttonForTag(function.tag)) button->setHidden(!shown);
            if (auto label = labelForTag(function.tag)) label->setHidden(!shown);
            if (shown) place(function.tag, static_cast<int>(visible - model.rows.begin()));
        }
    }
}

void LHFunctionVC::showUIWithSourceArray(const std::vector<std::string>& list) {
    // A shorter list is ignored, and the buttons keep their last state.
    if (list.size() < kShortestList) return;
    auto status = LHDeviceStatus::sharedDeviceStatus();
    status->isSmartMode = LHStatusTopic::isTrue(list[4]);
    status->isSleepMode = !LHStatusTopic::isTrue(list[1]);
    for (const auto& function : functions()) {
        this->*function.state = LHStatusTopic::isTrue(list[function.field]);
        if (auto button = buttonForTag(function.tag)) button->setSelected(this->*function.state);
    }
}

void LHFunctionVC::functionBtn(long tag) {
    if (!LHControlCommand::passes(LHControlCommand::Guards::OnlineAndOn)) return;
    // Smart mode does not block these.
    for (const auto& function : functions()) {
        if (function.tag != tag) continue;
        // Sends "0" to a function stored as on and "1" to one stored as off; the stored flag is
        // not changed here.
        LHControlCommand::send(deviceID, function.sensor, this->*function.state ? "0" : "1",
                               LHControlCommand::logSuccess("控制成功"),
                               LHControlCommand::reportFailure("控制失败%@", weak_from_this()));
        return;
    }
}

void LHFunctionVC::listBtn() { LHControlHeader::leave(*this); }
