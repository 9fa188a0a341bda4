/*
 * Keeps a process-wide registry mapping storyboard name to scene identifier to factory. A
 * Storyboard carries only its name and looks the factory up at each instantiation, so scenes
 * registered after it was made are found too.
 */
#include "platform/ui/Storyboard.h"

#include <map>

#include "platform/Log.h"
#include "platform/ui/ViewController.h"

namespace platform {
namespace {

std::map<std::string, std::map<std::string, Storyboard::SceneFactory>>& scenes() {
    // Allocated and never freed, so the registry stays usable through static destruction.
    static auto* registry = new std::map<std::string, std::map<std::string, Storyboard::SceneFactory>>();
    return *registry;
}

}  // namespace

void Storyboard::registerScene(const std::string& storyboard, const std::string& identifier, SceneFactory factory) {
    // Registering the same identifier again replaces the factory.
    scenes()[storyboard][identifier] = std::move(factory);
}

std::shared_ptr<Storyboard> Storyboard::storyboardWithName(const std::string& name, const std::shared_ptr<Bundle>&) {
    if (!scenes().count(name)) {
        Log::write("Could not find a storyboard named '" + name + "'");
        return nullptr;
    }
    return std::make_shared<Storyboard>(name);
}

std::shared_ptr<ViewController> Storyboard::instantiateViewControllerWithIdentifier(
    const std::string& identifier) const {
    // operator[] creates an empty board for a name never registered, so a Storyboard built
    // directly with such a name logs not-found.
    auto& board = scenes()[name_];
    auto it = board.find(identifier);
    // An empty function counts as a missing scene.
    if (it == board.end() || !it->second) {
        Log::write("Storyboard '" + name_ + "' doesn't contain a view controller with identifier '" + identifier + "'");
        return nullptr;
    }
    return it->second();
}

}  // namespace platform
