#pragma once
// A rectangle of controls with a background, read from an "FRM" resource: every dialog, page and panel of
// the program is a Form or a subclass. A form owns its controls and keeps them ordered by layer (0 lowest to
// 7; within a layer in the order they were added), collects what needs redrawing, draws itself and its
// controls into a Picture when its host asks, routes the host's mouse, key, timer and drag events to its
// controls, and keeps a list of per-control timers counted in host ticks.
//
// A form has no window: it lives in a FormHost (not owned) at an offset and asks the host for keyboard
// focus, mouse capture, cursor and coordinates; every such call does nothing without a host. Its pictures
// and text styles come from a ResourceProvider (not owned) while the form holds its resources
// (acquireResources / releaseResources); controls get their form pointer then. The provider must outlive the
// form; a form deleted while hosted takes itself out of its host, and a host that goes first lets go of its
// forms.
//
// Controls may delete other controls, or have the form reloaded, from inside an event: routing walks a
// snapshot of the control list and skips controls that left the form meanwhile, and the focus, hover,
// pointer and cursor references are cleared when their control goes.
//
// The FRM record (read / write; the layout is in FormRecord.cpp) starts with an int32 version, 1 to 4; every
// form is written as version 4. GUI thread only; no locks.

#include "xgl/src/Background.h"
#include "xgl/src/Region.h"
#include "xgl/src/Size.h"

#include "uia/src/EventReceiver.h"
#include "uia/src/PictureGeometry.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class BinaryStream;
class Control;
class Cursor;
class FontManager;
class FormHost;
class Picture;
class PictureManager;
class ResourceProvider;

// The update mode every new form starts with; the application sets 2 before it makes any form.
extern int32_t defaultFormUpdateMode;

class Form : public EventReceiver {
public:
    static constexpr int32_t recordVersion = 4;
    static constexpr int32_t layerRegionCount = 7;

    // How much drawing the form skips: 0 nothing; 1 the background under opaque controls; 2 also every part
    // of a control hidden by opaque controls on higher layers.
    enum UpdateMode : int32_t { UpdateAll = 0, UpdateOpaque = 1, UpdateLayers = 2 };

    Form();
    // Releases the resources and deletes every control.
    ~Form() override;

    // Timer ticks, mouse, keys, the host's capture-lost event (100001), drags and everything else, each
    // routed to the controls as FormEvents.cpp describes.
    bool handleEvent(int32_t id, void* data) override;

    // Empties the form and reads the FRM resource of that id through the provider, then acquires the
    // resources again. False when the resource is missing (the form stays empty with id -1) or its record
    // stops early (the controls read so far stay).
    virtual bool load(int32_t resourceId);
    // Nothing when unchanged. With layout on resize the size is raised to the minimum size and the controls
    // are moved or stretched by their resize modes; the whole form is redrawn.
    virtual void setSize(const Size& size);
    // An inactive form lets go of its focus control, cursor and hover.
    virtual void setActive(bool active);
    virtual Size size() const;
    virtual void resize(const Size& size);
    virtual Size designSize() const;
    virtual void setDesignSize(const Size& size);
    virtual bool isTransparent() const;
    // What the form covers completely: the whole form when it is opaque; for a transparent one, by update
    // mode, nothing (false), the controls' opaque areas, or layer region 0 (false when empty).
    virtual bool getOpaqueRegion(Region& out);
    virtual void setResourceProvider(ResourceProvider* provider);
    virtual void setHost(FormHost* host);
    // Attaches the background picture, derives transparency and the size from the background, tells the
    // host, and gives every control its form pointer the first time.
    virtual void acquireResources();
    // Clears the focus, hover, pointer and cursor references, drops the keyboard focus of its controls and
    // releases the background picture. Controls keep their own resources until clearForm.
    virtual void releaseResources();
    virtual void invalidateAll();
    virtual void invalidateRegion(const Region& region);
    virtual void invalidateRect(const Rect& rect);
    // Moves everything that needs redrawing into out (the whole form when all of it is dirty) and clears
    // the dirty state of the form and its controls. True when out is not empty.
    virtual bool takeDirtyRegion(Region& out);
    // Takes ownership of control (null, or a control already here, is ignored): enables and shows it and
    // puts it on top of its layer.
    virtual void addControl(Control* control);
    virtual void bringControlToFront(Control* control);
    // Takes the topmost control with that id out of the form and hands it back (null when there is none).
    virtual Control* removeControl(int32_t id);
    // The same, and deletes it.
    virtual void deleteControl(int32_t id);
    virtual void deleteAllControls();
    virtual void controlLayerChanged(Control* control);
    virtual void controlEnabledChanged(Control* control);
    virtual void controlVisibleChanged(Control* control);
    virtual void requestKeyboardFocus(Control* control, bool focusable);
    virtual void grabKeyboard(Control* control, bool on);
    virtual void setCursor(Control* control, const Cursor* cursor);
    virtual void resetCursor();
    // Calls update on every control; the last result.
    virtual int32_t updateControls();
    // Draws the part area of the form into picture, whose origin the host has set to the form's position:
    // the background, then every visible control meeting area, lowest layer first, each clipped to area.
    virtual bool draw(Picture& picture, const Region& area);
    virtual bool read(BinaryStream& stream);
    // Version 4 with every control whose id is not negative; the stream's state.
    virtual bool write(BinaryStream& stream);
    virtual void pointToScreen(Point& point);
    virtual void pointToWindow(Point& point);
    virtual void rectToScreen(Rect& rect);
    virtual void rectToWindow(Rect& rect);
    // The topmost enabled and visible tagged control under the point, descending into the sub-hosts of
    // untagged controls.
    virtual Control* controlAtDeep(int32_t x, int32_t y);
    // The topmost control with that tag (-1 finds nothing), descending into sub-hosts of untagged controls.
    virtual Control* findControlByTag(int32_t tag);
    virtual bool handleMouseEvent(int32_t id, void* data);
    virtual void layoutControls(const Size& oldSize);
    virtual void drawBackgroundRect(Picture& picture, const Rect& formRect, const Rect& clip);
    virtual void drawBackground(Picture& picture, const Region& area);

    // The topmost control with that id in this form (the last added of equal ids).
    Control* findControl(int32_t id) const;
    // The topmost visible and enabled control whose rectangle holds the point.
    Control* findControlAt(Point point) const;
    void setControlEnabled(int32_t id, bool enabled);
    void setControlVisible(int32_t id, bool visible);
    void setFocus(Control* control);
    void killFocus();
    // A timer of period ticks for control (see Control::startTimer); a second add of the same control and
    // id replaces the first.
    void addTimer(Control* control, int32_t timerId, int32_t period);
    void removeTimer(Control* control, int32_t timerId);
    // on: layout on resize with that minimum size; off: the current size becomes the minimum.
    void setMinimumSize(bool on, const Size& minimum);
    void setUpdateMode(int32_t mode);
    void setBuiltInPicturesOnly(bool on);
    // Each, when the value changed, re-attaches the background and redraws the whole form.
    void setBackgroundKind(int32_t kind);
    void setBackgroundPicture(int32_t pictureId);
    // The layer regions are stale; called after anything that changes which controls cover what.
    void requestRedraw();
    PictureManager* pictureManager() const;
    FontManager* fontManager() const;

    int32_t id() const { return id_; }
    void setId(int32_t id) { id_ = id; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    Size minimumSize() const { return Size{minWidth_, minHeight_}; }
    bool layoutOnResize() const { return layoutOnResize_; }
    bool isActive() const { return active_; }
    bool holdsResources() const { return resourcesHeld_; }
    bool builtInPicturesOnly() const { return builtInOnly_; }
    int32_t updateMode() const { return updateMode_; }
    Background& background() { return background_; }
    const Background& background() const { return background_; }
    ResourceProvider* resourceProvider() const { return provider_; }
    FormHost* host() const { return host_; }
    // Lowest layer first.
    const std::vector<Control*>& controls() const { return controls_; }
    Control* focusControl() const { return focus_; }
    Control* hoverControl() const { return hover_; }
    Control* cursorControl() const { return cursorControl_; }
    bool isAllDirty() const { return allDirty_; }
    // Region i: the opaque areas of the visible controls on layers i to 6 (update mode 2).
    const Region& layerRegion(int32_t layer) const { return layerRegions_[layer]; }
    size_t timerCount() const;

private:
    void dropHover();

    struct Timer {
        Control* control;
        int32_t id;
        int32_t period;
        int32_t countdown;
    };
    class Walk;
    class Guard;

    void insertByLayer(Control* control);
    // Index of control in the list, or -1.
    ptrdiff_t indexOf(const Control* control) const;
    bool contains(const Control* control) const { return indexOf(control) >= 0; }
    void forgetControl(Control* control);
    Control* takeControl(int32_t id);
    void attachBackground();
    void reattachBackground();
    void rebuildLayerRegions();
    void controlsOpaqueRegion(Region& out);
    Rect formRect() const;
    void tickTimers(void* data);
    void dropTimersOf(const Control* control);
    bool readEntries(BinaryStream& stream, int32_t version, uint32_t count);
    bool routeToAll(int32_t id, void* data);
    bool routeKeys(int32_t id, void* data);
    bool routeDragOver(int32_t id, void* data);
    // The old hover control hears that the pointer left, the new one that it came; the new one's answer.
    bool changeHover(Control* pointer, Point point);

    bool resourcesHeld_ = false;
    int32_t id_ = -1;
    int32_t width_ = 300;
    int32_t height_ = 200;
    int32_t minWidth_ = 0;
    int32_t minHeight_ = 0;
    int32_t designWidth_ = 0;
    int32_t designHeight_ = 0;
    Background background_;
    bool active_ = false;
    bool layoutOnResize_ = false;
    bool transparent_ = false;
    bool builtInOnly_ = false;
    ResourceProvider* provider_ = nullptr;
    FormHost* host_ = nullptr;
    std::vector<Control*> controls_;
    Control* focus_ = nullptr;
    Control* hover_ = nullptr;
    Control* pointer_ = nullptr;
    Control* cursorControl_ = nullptr;
    int32_t updateMode_;
    std::array<Region, layerRegionCount> layerRegions_;
    bool layerRegionsStale_ = true;
    bool allDirty_ = true;
    Region dirty_;
    std::vector<Timer> timers_;
    bool ticking_ = false;
    // Counts changes of the control list, so that a walk can tell whether its snapshot is still the list.
    uint64_t listVersion_ = 0;
    // False once the form is deleted: walks and guards on the stack hold a share and look before going on.
    std::shared_ptr<bool> alive_;
};
