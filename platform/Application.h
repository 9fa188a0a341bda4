#pragma once
// The application's life cycle: the delegate that receives launch, foreground, active, background
// and termination events, and the notifications posted with them.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

class Application;
class Window;

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool didFinishLaunching(const std::shared_ptr<Application>&, const nlohmann::json& /*options*/) {
        return true;
    }
    virtual void willResignActive(const std::shared_ptr<Application>&) {}
    virtual void didEnterBackground(const std::shared_ptr<Application>&) {}
    virtual void willEnterForeground(const std::shared_ptr<Application>&) {}
    virtual void didBecomeActive(const std::shared_ptr<Application>&) {}
    virtual void willTerminate(const std::shared_ptr<Application>&) {}
};

namespace ApplicationNotification {
inline constexpr const char* DidFinishLaunching = "UIApplicationDidFinishLaunchingNotification";
inline constexpr const char* WillResignActive = "UIApplicationWillResignActiveNotification";
inline constexpr const char* DidEnterBackground = "UIApplicationDidEnterBackgroundNotification";
inline constexpr const char* WillEnterForeground = "UIApplicationWillEnterForegroundNotification";
inline constexpr const char* DidBecomeActive = "UIApplicationDidBecomeActiveNotification";
inline constexpr const char* WillTerminate = "UIApplicationWillTerminateNotification";
}  // namespace ApplicationNotification

enum class ApplicationState { Active, Inactive, Background };

class Application : public std::enable_shared_from_this<Application> {
public:
    static std::shared_ptr<Application> shared();

    std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }
    ApplicationState state() const { return state_; }

    // Main thread only. Each calls the delegate, then posts the matching notification.
    bool finishLaunching(const nlohmann::json& options = nullptr);
    void enterBackground();  // will resign active, did enter background
    void enterForeground();  // will enter foreground, did become active
    void terminate();

    // The windows shown so far, in the order they were first shown, and the key window.
    std::vector<std::shared_ptr<Window>> windows() const;
    std::shared_ptr<Window> keyWindow() const { return keyWindow_.lock(); }
    // Called by the windows themselves when shown and made key.
    void addWindow(const std::shared_ptr<Window>& window);
    void setKeyWindow(const std::shared_ptr<Window>& window);

    virtual ~Application() = default;

private:
    void notify(const char* name);
    std::shared_ptr<ApplicationDelegate> delegate_;
    ApplicationState state_ = ApplicationState::Inactive;
    // Windows belong to their owners (the delegate, a test); the application only lists them.
    std::vector<std::weak_ptr<Window>> windows_;
    std::weak_ptr<Window> keyWindow_;
};

// Runs the program: creates the delegate, finishes launching, and runs the main run loop until
// stopped. SIGCONT brings the application to the foreground; SIGINT and SIGTERM end it, after the
// delegate's termination and the shutdown of what runs on other threads (platform::Shutdown).
int ApplicationMain(int argc, char** argv, std::shared_ptr<ApplicationDelegate> delegate);

}  // namespace platform
