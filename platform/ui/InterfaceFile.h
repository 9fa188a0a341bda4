#pragma once
// Interface files (nibs) by name: each is a function, registered by the program, that builds a
// controller's view and connects its outlets.
#include <functional>
#include <memory>
#include <string>

namespace platform {

class View;
class ViewController;

namespace InterfaceFile {

using Builder = std::function<std::shared_ptr<View>(ViewController& owner)>;

void registerFile(const std::string& name, Builder builder);
bool exists(const std::string& name);
// The view built by the file `name` for `owner`; none when no such file is registered.
std::shared_ptr<View> load(const std::string& name, ViewController& owner);

}  // namespace InterfaceFile
}  // namespace platform
