#pragma once
// Internal to the Form sources. A guard tells whether the form was deleted while it stood on the stack;
// a walk over a form's controls from the topmost down that survives what an
// event handler may do meanwhile. It walks a snapshot of the list, skips controls that left the form after
// the snapshot was taken, and ends when the form itself is deleted. Walks nest on the stack of the GUI
// thread.

#include "xgl/src/Form.h"

#include <memory>
#include <vector>

class Form::Walk {
public:
    explicit Walk(Form& form)
        : form_(form), snapshot_(form.controls_), version_(form.listVersion_), index_(snapshot_.size()),
          alive_(form.alive_) {}
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    // The next control down that is still in the form; null at the bottom or once the form died.
    Control* next() {
        while (index_ > 0 && *alive_) {
            Control* control = snapshot_[--index_];
            if (form_.listVersion_ == version_ || form_.contains(control)) return control;
        }
        return nullptr;
    }
    bool formDied() const { return !*alive_; }

private:
    Form& form_;
    std::vector<Control*> snapshot_;
    uint64_t version_;
    size_t index_;
    std::shared_ptr<bool> alive_;
};

class Form::Guard {
public:
    explicit Guard(Form& form) : alive_(form.alive_) {}
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

    bool formDied() const { return !*alive_; }

private:
    std::shared_ptr<bool> alive_;
};
