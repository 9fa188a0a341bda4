#pragma once
// Controls (UIControl): enabled, selected and highlighted states, and target-action pairs sent for
// control events. Targets are held weakly, as on the phone.
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace platform {

enum ControlState : unsigned {
    ControlStateNormal = 0,
    ControlStateHighlighted = 1 << 0,
    ControlStateDisabled = 1 << 1,
    ControlStateSelected = 1 << 2,
};

enum ControlEvents : unsigned {
    ControlEventTouchDown = 1 << 0,
    ControlEventTouchUpInside = 1 << 6,
    ControlEventTouchUpOutside = 1 << 7,
    ControlEventTouchCancel = 1 << 8,
    ControlEventValueChanged = 1 << 12,
    ControlEventEditingDidBegin = 1 << 16,
    ControlEventEditingChanged = 1 << 17,
    ControlEventEditingDidEnd = 1 << 18,
    ControlEventEditingDidEndOnExit = 1 << 19,
};

class Control : public View {
public:
    using Action = std::function<void(const std::shared_ptr<Control>& sender)>;
    explicit Control(const Rect& frame = {}) : View(frame) {}

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool e);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool s);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool h);
    unsigned state() const;

    // `action` runs for `events` only while `target` lives.
    void addTarget(std::weak_ptr<void> target, Action action, unsigned events);
    void removeTarget(const std::shared_ptr<void>& target, unsigned events);
    void sendActionsForControlEvents(unsigned events);
    bool hasActionsForEvents(unsigned events) const;

    // A disabled control takes no touches: they go to what lies under it.
    std::shared_ptr<View> hitTest(Point p) override;
    void touchesBegan(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;
    void touchesCancelled(const Touch& touch) override;

protected:
    // Called after any state change, so subclasses refresh what they show.
    virtual void stateDidChange() {}

private:
    struct Target {
        std::weak_ptr<void> target;
        Action action;
        unsigned events;
    };
    std::vector<Target> targets_;
    bool enabled_ = true, selected_ = false, highlighted_ = false;
};

}  // namespace platform
