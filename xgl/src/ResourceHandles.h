#pragma once
// The holders through which drawing parts keep a picture or a text style of a form's managers: an id and,
// while acquired, the object. attach and release pair up with the manager's acquire and release, so each
// owner gives back exactly what it took; destroying a handle does not release (the owner's clearForm does).
// A failed acquisition (a missing resource) still counts as held, because the cache counted it as a use, and
// what is given back is always the id that was acquired, even when the id was changed meanwhile without a
// manager. GUI thread only.

#include <cstdint>

class FontManager;
class Picture;
class PictureManager;
class TextStyle;

template <class Object, class Manager> class ResourceHandle {
public:
    ResourceHandle() = default;
    explicit ResourceHandle(int32_t id) : id_(id) {}
    virtual ~ResourceHandle() = default;

    // When the id is not 0 and nothing is held: false without a manager, else acquires. True otherwise,
    // also when the acquisition found nothing.
    bool attach(Manager* manager, bool builtInOnly);
    // False without a manager or when nothing is held; otherwise gives the use back and returns the
    // manager's answer (true when no use of the object remains).
    bool release(Manager* manager);
    // A new id: with a manager, the old one is given back and the new one acquired (true); without one,
    // or while the old object is still held, only the id is stored (false).
    bool setId(int32_t id, Manager* manager, bool builtInOnly);

    int32_t id() const { return id_; }
    Object* object() const { return object_; }
    bool isHeld() const { return held_; }

private:
    int32_t id_ = 0;
    Object* object_ = nullptr;
    bool held_ = false;
    int32_t heldId_ = 0;
};

using PictureHandle = ResourceHandle<Picture, PictureManager>;
using FontHandle = ResourceHandle<TextStyle, FontManager>;

extern template class ResourceHandle<Picture, PictureManager>;
extern template class ResourceHandle<TextStyle, FontManager>;
