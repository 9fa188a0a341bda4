/*
 * Shows a short success screen after registration. Each time the screen appears, it lays a
 * full-size background, a centred 60×60 success image and a localized label over the view. After
 * it has appeared, a one-shot 2.0 s timer passes the stored phone number and password to the
 * delegate and then pops the stack back to the navigation root. The timer holds only a weak
 * reference to the controller, and the destructor invalidates it.
 */
#include "app/Classes/Login/LHRegistSuccessVC.h"

#include "platform/Bundle.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

LHRegistSuccessVC::~LHRegistSuccessVC() {
    if (timer) timer->invalidate();
}

void LHRegistSuccessVC::viewDidLoad() { view()->setBackgroundColor(platform::Color::whiteColor()); }

void LHRegistSuccessVC::viewWillAppear(bool) {
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
    auto v = view();
    auto bounds = v->bounds();
    auto background = std::make_shared<platform::ImageView>(bounds);
    background->setImage(platform::Image::imageNamed("背景-1.png"));
    // The image is 60 wide and its top sits 60 points above the view's centre. For example, bounds
    // of 375×667 give a frame origin of x 157.5, y 273.5.
    auto image = std::make_shared<platform::ImageView>(platform::Rect{bounds.midX() - 30, bounds.midY() - 60, 60, 60});
    image->setImage(platform::Image::imageNamed("成功-1.png"));
    auto label = std::make_shared<platform::Label>(platform::Rect{0, image->frame().maxY() + 10, bounds.width(), 30});
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setTextColor(platform::Color::whiteColor());
    label->setText(platform::LocalizedString("RegisterSuccess"));
    v->addSubview(background);
    v->addSubview(image);
    v->addSubview(label);
}

void LHRegistSuccessVC::viewDidAppear(bool) {
    std::weak_ptr<LHRegistSuccessVC> weak = std::static_pointer_cast<LHRegistSuccessVC>(shared_from_this());
    // This is a one-shot timer, so time() runs at most once for each appearance.
    timer = platform::Timer::scheduled(2.0, false, [weak](const std::shared_ptr<platform::Timer>&) {
        if (auto self = weak.lock()) self->time();
    });
}

void LHRegistSuccessVC::time() {
    // The delegate is weak and may be unset or already gone. The pop to root runs in either case.
    if (auto d = delegate.lock()) d->myDelegateWith(userName, passWord);
    if (auto nav = navigationController()) nav->popToRootViewControllerAnimated(true);
}
