#include "app/Classes/Login/LHAgreementVC.h"

#include <memory>

#include "app/Classes/Other/LHAction.h"
#include "app/Classes/Other/UIColor+LH.h"
#include "platform/Bundle.h"
#include "platform/Files.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WebView.h"

void LHAgreementVC::viewDidLoad() {
    view()->setBackgroundColor(platform::Color::whiteColor());
    setTitle(platform::LocalizedString("user_agreement"));
    auto web = std::make_shared<platform::WebView>(view()->frame());
    web->setBackgroundColor(platform::Color::whiteColor());
    auto bundle = platform::Bundle::main();
    auto path = bundle ? bundle->pathForResource("agreement", "html") : std::nullopt;
    // A missing page shows an empty one.
    std::string html = path ? platform::Files::read(*path).value_or("") : "";
    web->loadHTMLString(html, bundle ? "file://" + bundle->bundlePath() + "/" : "");
    setView(web);

    double w = platform::Screen::mainScreen().bounds().width();
    auto close = platform::Button::buttonWithType(platform::ButtonType::System);
    close->setFrame({w - 45, 20, 35, 35});
    close->setBackgroundImage(platform::Image::imageNamed("功能返回.png"), platform::ControlStateNormal);
    LH::onTap(close, std::static_pointer_cast<LHAgreementVC>(shared_from_this()), &LHAgreementVC::buttonAction);
    // The close button sits on a white band across the top that the page scrolls under: the text
    // never runs beside or under the button, however far it is scrolled. A hairline marks where the
    // text goes under.
    constexpr double kBandGap = 5;
    double bandHeight = close->frame().maxY() + kBandGap;
    auto band = std::make_shared<platform::View>(platform::Rect{0, 0, w, bandHeight});
    band->setBackgroundColor(platform::Color::whiteColor());
    band->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    auto hairline = std::make_shared<platform::View>(platform::Rect{0, bandHeight - 1, w, 1});
    hairline->setBackgroundColor(LH::colorWithR(225, 225, 225));
    hairline->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
    band->addSubview(hairline);
    web->addSubview(band);
    web->addSubview(close);
    // The page starts below the band (and so below the status bar). That inset already clears the
    // status bar, so the navigation controller adds none of its own to the page's scroll view.
    web->setContentInset({bandHeight, 0, 0, 0});
    setAutomaticallyAdjustsScrollViewInsets(false);
}

void LHAgreementVC::buttonAction() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
