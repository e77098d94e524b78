#pragma once
// The base of every widget: a rectangle inside a Form that draws itself into a Picture, receives the
// framework events its form routes to it, and reports what the user did to its ControlListeners as numbered
// notifications (ControlEvents.h). Controls of a form resource are made by kind name through the control-kind
// registry (ControlKindRegistry.h), read from their record, given their id and added to a form, which owns
// and deletes them.
//
// A control reaches its form's picture and font managers only while the form holds its resources: the form
// calls setForm then (kinds override it to acquire their pictures and text styles, and call the base) and
// clearForm when the control leaves it (kinds release there). setForm may come again after the form released
// and re-acquired its resources; a kind that acquired before releases what it holds first.
//
// Every helper that needs the form (focus, cursor, keyboard, timers, pictures) does nothing while the control
// has none. GUI thread only; no locks.

#include "xgl/src/ControlEvents.h"

#include "uia/src/EventReceiver.h"
#include "uia/src/PictureGeometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Background;
class BinaryStream;
class ControlListener;
class Cursor;
class Form;
class FormHost;
class Picture;
class Region;
class TextBox;
class TextPart;

class Control : public EventReceiver {
public:
    // Dirty flags that stand for the whole control.
    static constexpr uint32_t allDirty = 0xFFFF;
    static constexpr int32_t defaultLayer = 3;
    // Popup menus live on the top layer, which never counts for the opaque areas of a form.
    static constexpr int32_t topLayer = 7;
    static constexpr int32_t untagged = -1;
    // The version of the common record part that write produces.
    static constexpr int32_t recordVersion = 6;

    Control() = default;
    ~Control() override;

    // A left press (not a release) asks the form to move the keyboard focus here and is not handled; the
    // host's focus-lost event (100002) calls focusLost and is handled; everything else is not.
    bool handleEvent(int32_t id, void* data) override;

    virtual void setId(int32_t id);
    // Layers above 7 (negative ones included: the comparison is unsigned) become 6. A change reaches the
    // form, which re-sorts its controls.
    virtual void setLayer(uint32_t layer);
    // Moves the control above the others of its layer.
    virtual void bringToFront();
    // Nothing when unchanged. Otherwise marks the control dirty and, inside a form, has the form redraw
    // what the old rectangle uncovers.
    virtual void setBounds(const Rect& rect);
    virtual bool isTransparent() const;
    // The area the control covers completely when drawn: false for a transparent control; else out = its
    // rectangle (empty when degenerate) and true. A kind whose opaque area changes (a new background colour)
    // calls Form::requestRedraw, so that the form's layer regions follow.
    virtual bool getOpaqueRegion(Region& out);
    virtual void setEnabled(bool enabled);
    // Becoming visible also marks the control dirty.
    virtual void setVisible(bool visible);
    virtual int32_t tag() const;
    // A host-wide identifier by which the application finds the control across forms; negative: untagged.
    virtual void setTag(int32_t tag);
    // Or-s flags into the dirty flags (0 stands for all); the form collects the area later.
    virtual void invalidate(uint32_t flags);
    // The area that the dirty flags need redrawn: false for flags 0; else the rectangle and true.
    virtual bool getUpdateRegion(Region& out, uint32_t flags);
    virtual void clearDirty();
    virtual void setForm(Form* form);
    virtual void clearForm();
    // Called by Form::updateControls for every control; the base does nothing.
    virtual int32_t update();
    // Draws the control; the picture's origin is the form's, its clip the part to draw. Base: nothing.
    virtual void paint(Picture& picture);
    // Paints once per rectangle of area (a region without nodes stands for its bounding box), each time
    // with the picture clipped to that rectangle; origin and clip are restored afterwards.
    virtual bool draw(Picture& picture, const Region& area);
    // The host tells the control it lost the keyboard focus. Base: nothing.
    virtual void focusLost();
    // Duplicates are allowed; each entry is notified.
    virtual void addListener(ControlListener* listener);
    // Removes the first equal entry.
    virtual void removeListener(ControlListener* listener);
    // The common record part (versions 1 to 6; the layout is in ControlRecord.cpp). Each kind reads this
    // part first, then its own. False once the stream failed or for a version this reader does not know.
    virtual bool read(BinaryStream& stream);
    // Writes the common part, version 6; a kind writes its own part only when this returned true.
    virtual bool write(BinaryStream& stream);
    // The host of the forms the control embeds, so that host-wide searches descend into it; base: null.
    virtual FormHost* subHost();
    // Tells every listener in order (with stopAtFirst only until one handles it); true when one did.
    // Listeners may remove themselves or others, and may delete the control: the walk then ends.
    virtual bool notifyListeners(int32_t notification, const void* data, bool stopAtFirst);
    // NotifyValueChanged with {sourceEvent, sourceData} to every listener.
    virtual bool notifyValueChanged(int32_t sourceEvent, const void* sourceData);

    // Only for a focusable control: stores the state, marks the control dirty and notifies
    // NotifyFocusChanged {0, null, focused}. The host calls it when the keyboard focus moves.
    void setFocused(bool focused);
    // This control as the form's focus control, which receives all of the form's mouse events while it is
    // set (a mouse grab inside the form, not the keyboard focus); killFormFocus clears it.
    void setFocus();
    void killFormFocus();
    bool hasFocus() const;
    // The host window shows cursor until resetCursor, or until the mouse leaves this control.
    void setCursor(const Cursor* cursor);
    void resetCursor();
    // Takes the keyboard focus and all keys (a text being edited), or gives the keys back.
    void grabKeyboard(bool on);
    // A timer of the form's list: the control receives EventTimer on the (period + 1)th tick of the form
    // and every period + 1 ticks after. Hides EventReceiver's module timers, which controls do not use.
    void startTimer(int32_t timerId, int32_t periodTicks);
    void stopTimer(int32_t timerId);
    // A picture of the form's picture manager, and its release; null without a form or picture.
    Picture* acquirePicture(int32_t id);
    void releasePicture(int32_t id);
    // The drawing parts' resources through the form's managers and its built-in-pictures flag.
    void attachBackground(Background& background);
    void releaseBackground(Background& background);
    void attachText(TextPart& text);
    void releaseText(TextPart& text);
    void attachTextBox(TextBox& box);
    void detachTextBox(TextBox& box);
    // A new picture or text style for a part: the old one released and the new one acquired while the
    // control is in a form; otherwise only the id is stored.
    void setBackgroundPicture(Background& background, int32_t pictureId);
    void setTextStyle(TextPart& text, int32_t styleId);

    const std::string& kindName() const { return kindName_; }
    void setKindName(std::string name) { kindName_ = std::move(name); }
    const std::string& secondKindName() const { return secondKindName_; }
    void setSecondKindName(std::string name) { secondKindName_ = std::move(name); }
    const Rect& bounds() const { return rect_; }
    int32_t id() const { return id_; }
    int32_t layer() const { return layer_; }
    int32_t resizeMode() const { return resizeMode_; }
    void setResizeMode(int32_t mode) { resizeMode_ = mode; }
    bool isFocusable() const { return focusable_; }
    bool isFocused() const { return focused_; }
    uint32_t dirtyFlags() const { return dirty_; }
    bool isEnabled() const { return enabled_; }
    bool isVisible() const { return visible_; }
    Form* form() const { return form_; }
    const std::vector<ControlListener*>& listeners() const { return listeners_; }

protected:
    // False once the control is deleted: a kind that notifies and then goes on with its own state keeps a
    // share across the notification, since a listener may delete the control (a dialog closing on a button).
    std::shared_ptr<const bool> aliveFlag() const { return alive_; }
    void setFocusable(bool focusable) { focusable_ = focusable; }
    void setTransparent(bool transparent) { transparent_ = transparent; }

private:
    bool readOldRecord(BinaryStream& stream, int32_t version);

    std::string kindName_;
    std::string secondKindName_;
    Rect rect_;
    int32_t id_ = 0;
    int32_t layer_ = defaultLayer;
    bool transparent_ = true;
    int32_t resizeMode_ = 0;
    bool focusable_ = false;
    bool focused_ = false;
    uint32_t dirty_ = 0;
    bool enabled_ = false;
    bool visible_ = false;
    int32_t tag_ = untagged;
    Form* form_ = nullptr;
    std::vector<ControlListener*> listeners_;
    // False once the control is deleted: a notification walk holds a share and stops when it turns false.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
