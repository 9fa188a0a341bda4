/*
 * Draws a dial image with a white needle view that key-frame animations turn, and a button beneath
 * it. Values map linearly onto angles. setGaugeValue turns the needle by the difference from the
 * present value and keeps gaugeValue and gaugeAngle in step. The button's action either asks the
 * delegate to start or returns the needle to zero and sends the device command. `time`, which the
 * button sets, is the length of the next turn.
 */
#include "app/Classes/Control/Gauge.h"

#include <algorithm>
#include <cmath>

#include "app/Classes/Control/LHControlCommand.h"
#include "platform/Bundle.h"
#include "platform/ui/KeyframeAnimation.h"

namespace {
constexpr int kKeyFrames = 10;
}

Gauge::Gauge(const platform::Rect& frame) : platform::View(frame) {}

std::shared_ptr<Gauge> Gauge::create(const platform::Rect& frame) {
    auto gauge = std::make_shared<Gauge>(frame);
    // build runs after make_shared rather than in the constructor, because it calls
    // shared_from_this for the button's weak target.
    gauge->build();
    return gauge;
}

const std::shared_ptr<Gauge>& Gauge::share() {
    static const auto gauge = create({});
    return gauge;
}

void Gauge::build() {
    setBackgroundColor(platform::Color::clearColor());
    // With 0 to 120 mapped onto -134 to 134 degrees, each unit is 268 / 120 ≈ 2.233 degrees.
    angleperValue = (maxAngle - minAngle) / (maxNum - minNum);
    // A dial with no width yet draws its needle at its own size rather than divide by zero.
    double width = bounds().width();
    scoleNum = width > 0 ? kDesignWidth / width : 1;
    auto dial = platform::Image::imageNamed("检测圈2.png");
    gaugeView = std::make_shared<platform::ImageView>(dial);

    pointer = std::make_shared<platform::View>(platform::Rect{0, 0, 4, 110});
    pointer->setBackgroundColor(platform::Color::whiteColor());
    // The anchor lies below the bar's foot, at 1.1 of its 110-point height, so the needle swings
    // about a point just under it.
    pointer->setAnchorPoint({0.5, 1.1});
    pointer->setCenter({bounds().midX(), bounds().midY() + 20});
    pointer->setTransform(platform::ScaleTransform::scale(scoleNum, scoleNum).rotated(transToRadian(gaugeAngle)));
    addSubview(pointer);

    button = platform::Button::buttonWithType(platform::ButtonType::System);
    button->setFrame({bounds().midX() - 50, bounds().maxY() - 40, 100, 40});
    button->setBackgroundImage(platform::Image::imageNamed("线框.png"), platform::ControlStateNormal);
    button->setTitle(platform::LocalizedString("Start"), platform::ControlStateNormal);
    button->setTag(0);
    std::weak_ptr<Gauge> weak = std::static_pointer_cast<Gauge>(shared_from_this());
    button->addTarget(
        weak,
        [weak](const std::shared_ptr<platform::Control>& sender) {
            if (auto self = weak.lock()) self->buttonAction(std::static_pointer_cast<platform::Button>(sender));
        },
        platform::ControlEventTouchUpInside);
    addSubview(button);
}

double Gauge::transToRadian(double angle) { return angle * M_PI / 180; }
double Gauge::parseToX(double radius, double angle) { return radius * std::cos(angle); }
double Gauge::parseToY(double radius, double angle) { return radius * std::sin(angle); }

double Gauge::parseToAngle(double value) const {
    double held = std::clamp(value, minNum, maxNum);
    // Example: at 0 going to 60, the step is 60 × 2.233 = 134 degrees, which turns the needle from
    // -134 to 0.
    return (held - gaugeValue) * angleperValue;
}

void Gauge::setGaugeValue(double value, bool) {
    double step = parseToAngle(value);
    gaugeValue = std::clamp(value, minNum, maxNum);
    pointToAngle(step, time);
}

void Gauge::pointToAngle(double angle, double duration) {
    platform::KeyframeAnimation animation;
    animation.keyPath = "transform";
    animation.duration = duration;
    animation.autoreverses = false;
    animation.fillMode = platform::FillMode::Forwards;
    animation.removedOnCompletion = false;
    // The needle keeps its scale as it turns.
    for (int i = 1; i <= kKeyFrames; ++i) {
        // Frame i is a tenth further along; turning from -134 by 134 degrees, the frames run
        // -120.6, -107.2 … 0.
        double at = gaugeAngle + angle * i / kKeyFrames;
        animation.values.push_back(platform::ScaleTransform::scale(scoleNum, scoleNum).rotated(transToRadian(at)));
    }
    pointer->addAnimation(animation, "cubeIn");
    // The animation stays on its last frame, so the next turn starts from the angle kept here.
    gaugeAngle += angle;
}

void Gauge::buttonAction(const std::shared_ptr<platform::Button>& sender) {
    if (sender->currentTitle() == platform::LocalizedString("Finshed")) {
        sender->setTag(1);
        time = 0.2;
        setGaugeValue(0, true);
        sender->setTitle(platform::LocalizedString("Start"), platform::ControlStateNormal);
        LHControlCommand::send(deviceID, "11", "0", LHControlCommand::logSuccess("控制成功"),
                               LHControlCommand::logFailure("控制失败"));
        return;
    }
    time = 5.0;
    if (auto d = delegate.lock()) d->startShowWith(sender);
}

// gaugeView is not added as a subview in build; its image is drawn here instead, stretched over
// the whole bounds.
void Gauge::drawContent(cairo_t* cr) const {
    // The background colour is filled under the content by the renderer.
    if (gaugeView && gaugeView->image()) gaugeView->image()->drawInRect(cr, bounds());
}
