/*
 * Ties a handle's id to one counted use of a manager's object: attach takes the use, release
 * returns it, and setId swaps it for another. The explicit instantiations at the end supply the
 * code that the header declares extern.
 */
#include "xgl/src/ResourceHandles.h"

#include "xgl/src/FontManager.h"
#include "xgl/src/PictureManager.h"

template <class Object, class Manager>
bool ResourceHandle<Object, Manager>::attach(Manager* manager, bool builtInOnly) {
    if (id_ == 0 || held_) return true;
    if (!manager) return false;
    object_ = manager->acquire(id_, builtInOnly);
    held_ = true;
    heldId_ = id_;
    return true;
}

template <class Object, class Manager> bool ResourceHandle<Object, Manager>::release(Manager* manager) {
    if (!manager || !held_) return false;
    object_ = nullptr;
    held_ = false;
    // If 5 was acquired and setId then stored 7 without a manager, id_ is 7 but the use to return
    // is 5's.
    return manager->release(heldId_);
}

template <class Object, class Manager>
bool ResourceHandle<Object, Manager>::setId(int32_t id, Manager* manager, bool builtInOnly) {
    if (id != id_) {
        if (manager && held_) {
            manager->release(heldId_);
            object_ = nullptr;
            held_ = false;
        }
        id_ = id;
    }
    // A use still held here means that the id did not change or that there was no manager to
    // return it to.
    if (held_ || !manager) return false;
    if (id_ != 0) {
        object_ = manager->acquire(id_, builtInOnly);
        held_ = true;
        heldId_ = id_;
    }
    return true;
}

template class ResourceHandle<Picture, PictureManager>;
template class ResourceHandle<TextStyle, FontManager>;
