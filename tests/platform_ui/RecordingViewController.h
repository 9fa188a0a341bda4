/*
 * A view controller that appends "name.event" to a shared journal on load and on each appear and
 * disappear call, so screens sharing one journal leave one record of the order of their calls.
 */
#pragma once
// A screen that writes each life-cycle call, with its name, to a shared journal.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ViewController.h"

namespace uitest {

using Journal = std::shared_ptr<std::vector<std::string>>;

class RecordingViewController : public platform::ViewController {
public:
    // The journal is shared, not one per screen, and must be non-null because note() dereferences
    // it.
    RecordingViewController(std::string name, Journal journal) : name_(std::move(name)), journal_(std::move(journal)) {}
    void viewDidLoad() override { note("load"); }
    void viewWillAppear(bool) override { note("willAppear"); }
    void viewDidAppear(bool) override { note("didAppear"); }
    void viewWillDisappear(bool) override { note("willDisappear"); }
    void viewDidDisappear(bool) override { note("didDisappear"); }

private:
    void note(const std::string& what) { journal_->push_back(name_ + "." + what); }
    std::string name_;
    Journal journal_;
};

}  // namespace uitest
