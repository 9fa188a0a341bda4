#pragma once
// Tab 1 of the control area: the air cleaner's extra functions (UV lamp, anion, ozone, humidify,
// and a fifth button that also drives ozone) as toggle buttons showing their state from the status
// record, shown and arranged by the model's type. A tap flips one function; the button changes when
// the device's status says so. While the device is offline it says so under its header, and the
// buttons move down to make room for that line. Layout from its interface file "LHFunctionVC". Main
// thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Classes/Control/LHControlHeader.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "sdk/Model/VLDevice.h"

class LHFunctionVC : public platform::ViewController {
public:
    // The list must hold at least this many fields to be drawn.
    static constexpr size_t kShortestList = 15;

    // One function button: its tag, its state field, the status field it shows and the sensor a
    // tap sends to.
    struct Function {
        long tag;
        bool LHFunctionVC::*state;
        size_t field;
        const char* sensor;
    };
    static const std::vector<Function>& functions();

    LHFunctionVC();

    std::weak_ptr<platform::Button> fuyangImage, liziImage, jiareImage, wetBtn, jingdianBtn;
    std::weak_ptr<platform::Label> ionsLB, ozoneLB, O3LB, humiLB, jingdianLB;
    std::weak_ptr<platform::Label> offlineNotice;
    bool isFuyang = false, isLizi = false, isJiare = false, isWet = false, isJingdian = false;
    std::optional<std::string> typeID;
    std::optional<std::string> deviceID;
    // Set by the tab bar controller; always none, not read.
    std::shared_ptr<VLDevice> device;
    std::vector<std::string> sourceArray;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    platform::StatusBarStyle preferredStatusBarStyle() const override { return platform::StatusBarStyle::Default; }

    // Labels, places and which buttons show, by the model's type.
    void setButton();
    void showUIWithSourceArray(const std::vector<std::string>& list);
    // A tap on the button with this tag.
    void functionBtn(long tag);
    void listBtn();

    // The rows of buttons down the screen (0 to 3) between `top` and the tab bar: a quarter each of
    // the room, 10 points apart, the first 10 points under `top`, which is the header band's foot,
    // or the offline line's while that shows, so that the line covers no button.
    static double rowHeight(double top = LHControlHeader::kHeight);
    static double rowTop(int row, double top = LHControlHeader::kHeight);
    // A button's frame in a row: down the middle, or beside the row (where the fifth button goes for
    // the models that show all five, beside the fourth).
    static platform::Rect cardFrame(int row, double top = LHControlHeader::kHeight, bool beside = false);
    // Where the rows start now: under the offline line while it shows, else under the header band.
    double cardsTop() const;
    // The offline line for the device's state, and the buttons laid out under it.
    void showOnlineState();

    // The button and label of a tag; none for another tag.
    std::shared_ptr<platform::Button> buttonForTag(long tag) const;
    std::shared_ptr<platform::Label> labelForTag(long tag) const;
};
