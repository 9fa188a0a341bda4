#pragma once
// A dial with a needle that turns to a value between 0 and 120 (-134 to +134 degrees) and a start
// button under it that either tells its delegate to start or, once its title says finished, turns
// the needle back and tells the device (sensor "11" value "0"). No screen of this version shows
// one. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

class myDelegate {
public:
    virtual ~myDelegate() = default;
    virtual void startShowWith(const std::shared_ptr<platform::Button>& button) = 0;
};

class Gauge : public platform::View {
public:
    // The dial's own width: the needle is drawn for it and scaled by width / this.
    static constexpr double kDesignWidth = 300;

    static std::shared_ptr<Gauge> create(const platform::Rect& frame);
    // One shared instance, made with no frame on first use.
    static const std::shared_ptr<Gauge>& share();

    std::shared_ptr<platform::ImageView> gaugeView;
    std::shared_ptr<platform::View> pointer;
    double maxNum = 120, minNum = 0;
    double maxAngle = 134, minAngle = -134;
    double gaugeValue = 0;
    double gaugeAngle = -134;
    double angleperValue = 0;
    double scoleNum = 1;
    std::vector<std::string> labelArray;
    double time = 0;
    std::shared_ptr<platform::Button> button;
    std::weak_ptr<myDelegate> delegate;
    std::optional<std::string> deviceID;

    void setGaugeValue(double value, bool animation);
    // Turns the needle by `angle` degrees over `duration` seconds (a kept key-frame animation,
    // "cubeIn", of ten frames).
    void pointToAngle(double angle, double duration);
    void buttonAction(const std::shared_ptr<platform::Button>& sender);
    void drawContent(cairo_t* cr) const override;

    static double transToRadian(double angle);
    static double parseToX(double radius, double angle);
    static double parseToY(double radius, double angle);
    // The angle step from the present value to `value` (held within 0 to 120).
    double parseToAngle(double value) const;

    explicit Gauge(const platform::Rect& frame);

private:
    void build();
};
