/*
 * A process-wide registry from names to builders. registerFile adds or replaces an entry, and load
 * calls the named builder with the owner.
 */
#include "platform/ui/InterfaceFile.h"

#include <map>

namespace platform::InterfaceFile {
namespace {

std::map<std::string, Builder>& files() {
    // Never freed, so lookups stay valid during static destruction.
    static auto* registry = new std::map<std::string, Builder>();
    return *registry;
}

}  // namespace

void registerFile(const std::string& name, Builder builder) { files()[name] = std::move(builder); }

bool exists(const std::string& name) { return files().count(name) > 0; }

std::shared_ptr<View> load(const std::string& name, ViewController& owner) {
    auto it = files().find(name);
    if (it == files().end() || !it->second) return nullptr;
    return it->second(owner);
}

}  // namespace platform::InterfaceFile
