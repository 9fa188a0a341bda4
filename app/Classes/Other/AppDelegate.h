#pragma once
// The application delegate: the launch sequence (crash reporting, window, SDK set-up, the sign-in
// scene as root), the app-wide countdown counter and the foreground and active notifications.
#include <memory>
#include <vector>

#include "platform/Application.h"
#include "platform/NotificationCenter.h"
#include "platform/Timer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"

class AppDelegate : public platform::ApplicationDelegate, public std::enable_shared_from_this<AppDelegate> {
public:
    // The company identifier the program configures the SDK with.
    static constexpr const char* kCompanyID = "105B";

    std::weak_ptr<platform::ImageView> imageView;
    std::shared_ptr<platform::Window> window;
    int timeValue = 0;
    // Countdown objects add themselves here; nothing reads it.
    std::vector<std::shared_ptr<void>> countDownArray;
    std::shared_ptr<platform::Timer> timer;

    ~AppDelegate() override;

    bool didFinishLaunching(const std::shared_ptr<platform::Application>& application,
                            const nlohmann::json& options) override;
    void willResignActive(const std::shared_ptr<platform::Application>&) override {}
    void didEnterBackground(const std::shared_ptr<platform::Application>&) override {}
    void willEnterForeground(const std::shared_ptr<platform::Application>& application) override;
    void didBecomeActive(const std::shared_ptr<platform::Application>& application) override;
    void willTerminate(const std::shared_ptr<platform::Application>&) override {}

    void countdownstart(const platform::Notification& notification);
    void coutdown(const std::shared_ptr<platform::Timer>& timer);
    void pause();
    // Whether the user's first preferred language is Chinese.
    bool getCurrentLanguage() const;

    // The shared application's delegate when it is this class.
    static std::shared_ptr<AppDelegate> globalDelegate();

private:
    std::vector<std::unique_ptr<platform::ObserverToken>> observers_;
};
