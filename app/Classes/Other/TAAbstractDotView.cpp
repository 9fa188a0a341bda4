/*
 * Both base operations throw std::logic_error naming the operation, so every derived dot class
 * must override each one.
 */
#include "app/Classes/Other/TAAbstractDotView.h"

#include <stdexcept>
#include <string>

namespace {

[[noreturn]] void mustOverride(const std::string& operation) {
    throw std::logic_error("You must override " + operation + " in TAAbstractDotView");
}

}  // namespace

void TAAbstractDotView::initialization() { mustOverride("init"); }

void TAAbstractDotView::changeActivityState(bool) { mustOverride("changeActivityState:"); }
