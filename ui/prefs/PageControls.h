/*
 * Every helper finds its control with findControl and a dynamic_cast, and a null from either ends
 * it quietly: the setters do nothing, and the readers return the caller's fallback, or an empty
 * string in labelText. A choice table pairs control ids with setting values; showChoice goes
 * through it from value to switches, choiceOf from a switch back to its value.
 */
#pragma once
// Small helpers the preference pages share to reach their form's controls by id; a control that is missing
// or of another kind is passed over (the resource checks make sure the program's forms have them all).
// GUI thread only.

#include "xgl/src/ControlListener.h"
#include "xgl/src/Form.h"
#include "xgl/src/Label.h"
#include "xgl/src/Selector.h"
#include "xgl/src/Switch.h"
#include "xgl/src/TextEdit.h"
#include "xgl/src/ValueEdit.h"

#include <cmath>
#include <initializer_list>
#include <string>

namespace pagecontrols {

inline void setSwitch(Form& form, int32_t id, bool on) {
    if (auto* control = dynamic_cast<Switch*>(form.findControl(id))) control->setValue(on ? 1 : 0);
}

// Only the value 1 counts as on. Passing the current setting as fallback leaves it unchanged when
// the switch is missing.
inline bool switchOn(const Form& form, int32_t id, bool fallback) {
    auto* control = dynamic_cast<Switch*>(form.findControl(id));
    return control ? control->value() == 1 : fallback;
}

inline void setLabel(Form& form, int32_t id, const std::string& text) {
    if (auto* label = dynamic_cast<Label*>(form.findControl(id))) label->setTextString(text);
}

inline std::string labelText(const Form& form, int32_t id) {
    auto* label = dynamic_cast<Label*>(form.findControl(id));
    return label ? label->text() : std::string();
}

inline void setSelector(Form& form, int32_t id, float value) {
    if (auto* selector = dynamic_cast<Selector*>(form.findControl(id))) selector->setValue(value);
}

// Rounds to the nearest whole number instead of cutting off, so 2.6 gives 3.
inline int32_t selectorValue(const Form& form, int32_t id, int32_t fallback) {
    auto* selector = dynamic_cast<Selector*>(form.findControl(id));
    return selector ? static_cast<int32_t>(std::lround(selector->value())) : fallback;
}

inline void setEdit(Form& form, int32_t id, float value) {
    if (auto* edit = dynamic_cast<ValueEdit*>(form.findControl(id))) edit->setValue(value);
}

inline float editValue(const Form& form, int32_t id, float fallback) {
    auto* edit = dynamic_cast<ValueEdit*>(form.findControl(id));
    return edit ? edit->value() : fallback;
}

inline void setText(Form& form, int32_t id, const std::string& text) {
    if (auto* edit = dynamic_cast<TextEdit*>(form.findControl(id))) edit->setTextString(text);
}

inline std::string textOf(const Form& form, int32_t id, const std::string& fallback) {
    auto* edit = dynamic_cast<TextEdit*>(form.findControl(id));
    return edit ? edit->text() : fallback;
}

// A radio group: exactly the switch whose value matches is on.
template <typename Choices> void showChoice(Form& form, const Choices& choices, int32_t value) {
    // A value found in no entry turns the whole group off.
    for (const auto& choice : choices)
        setSwitch(form, choice.control, choice.value == value);
}

// value is written only on a match, so a caller can pass the setting itself and try several tables
// in a row.
template <typename Choices> bool choiceOf(const Choices& choices, int32_t controlId, int32_t& value) {
    for (const auto& choice : choices)
        if (choice.control == controlId) {
            value = choice.value;
            return true;
        }
    return false;
}

// Does not check whether the listener is already there; the pages pair their calls with a
// listening_ flag.
inline void listen(Form& form, ControlListener* listener, bool add) {
    for (Control* control : form.controls()) {
        if (add)
            control->addListener(listener);
        else
            control->removeListener(listener);
    }
}

} // namespace pagecontrols
