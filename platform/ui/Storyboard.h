#pragma once
// Storyboards by name: each scene is a function, registered by the program, that makes the
// scene's controller.
#include <functional>
#include <memory>
#include <string>

namespace platform {

class Bundle;
class ViewController;

class Storyboard {
public:
    using SceneFactory = std::function<std::shared_ptr<ViewController>()>;
    static void registerScene(const std::string& storyboard, const std::string& identifier, SceneFactory factory);
    // The storyboard `name`; none when no scene of it is registered.
    static std::shared_ptr<Storyboard> storyboardWithName(const std::string& name,
                                                          const std::shared_ptr<Bundle>& bundle = nullptr);
    explicit Storyboard(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    // A new controller of the scene; none for an unknown scene.
    std::shared_ptr<ViewController> instantiateViewControllerWithIdentifier(const std::string& identifier) const;

private:
    std::string name_;
};

}  // namespace platform
