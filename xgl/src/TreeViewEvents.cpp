// How the tree view answers the mouse, drags and its timer, and the selection walks that tell listeners.
//
// Listeners may change the tree while they are told (the browser rebuilds folders when a node is selected):
// every walk that notifies starts over when the structure changed under it, and nodes held across a
// notification are watched, so a removed node is never touched again.

#include "xgl/src/TreeView.h"

#include "xgl/src/Clamp32.h"
#include "xgl/src/ControlEvents.h"
#include "xgl/src/TreeViewWatch.h"

#include "uia/src/Drag.h"
#include "uia/src/FrameworkEvents.h"
#include "uia/src/KeyCodes.h"

// Listeners may delete the view itself, so the flag is fetched before they are told and read
// through that copy afterwards. The result says only whether the view still exists; on false the
// caller must leave without touching a member. Whether a listener handled the notification goes to
// answer.
bool TreeView::send(int32_t notification, const TreeNotification& record, bool stopAtFirst, bool* answer) {
    const std::shared_ptr<const bool> alive = aliveFlag();
    const bool handled = notifyListeners(notification, &record, stopAtFirst);
    if (answer) *answer = handled;
    return *alive;
}

// Walks the whole tree from root_, collapsed branches included. A node loses its flag before
// listeners hear of it, so a restarted walk passes over the nodes already done. Returns false only
// when the view was deleted during a notification.
bool TreeView::deselectAll(bool notify) {
    for (;;) {
        const uint64_t version = structureVersion_;
        bool restart = false;
        std::vector<TreeNode*> stack{&root_};
        while (!stack.empty() && !restart) {
            TreeNode* node = stack.back();
            stack.pop_back();
            if (node->selected) {
                node->selected = false;
                if (notify) {
                    if (!send(NotifyItemDeselected, TreeNotification{0, nullptr, 0, 0, node}, false))
                        return false;
                    // The stack may now hold pointers to removed nodes, so it is dropped as a
                    // whole.
                    if (version != structureVersion_) {
                        restart = true;
                        continue;
                    }
                }
            }
            for (size_t i = node->childCount(); i-- > 0;)
                stack.push_back(node->child(i));
        }
        if (!restart) return true;
    }
}

bool TreeView::handleEvent(int32_t id, void* data) {
    if (SubForm::handleEvent(id, data)) return true;
    switch (id) {
    case NotifyActivated: // the window lost the mouse capture
        dragPending_ = false;
        return false;
    case EventTimer:
        if (autoScrollStep_ != 0) {
            // The step comes from dragOver. Adding it on every tick keeps the view scrolling while
            // the pointer rests near an edge.
            scrollTo(scrollX(), clamp32(int64_t{scrollY()} + autoScrollStep_));
            invalidate(0);
        }
        return false;
    case EventMouseButton: {
        if (!data) return false;
        const auto& event = *static_cast<const MouseButtonEventData*>(data);
        const uint64_t version = structureVersion_;
        const Hit hit = hitTest(event.x, event.y);
        if (!send(NotifyItemMouse, TreeNotification{EventMouseButton, data, event.x, event.y, hit.node},
                  false))
            return true;
        // Listeners hear of every button; only the left one goes on to select or expand.
        if (event.button != MouseButtonLeft) return false;
        // The listener may have changed the tree: look again.
        const Hit now = version == structureVersion_ ? hit : hitTest(event.x, event.y);
        if (event.action == MouseActionDown) return press(event, data, now);
        if (event.action == MouseActionDoubleClick) return doubleClick(event, data, now);
        dragPending_ = false;
        return false;
    }
    case EventMouseMove:
        // The first move after a press that set dragPending_ starts the drag. The flag is cleared
        // before the send, so later moves start no second one and no member is touched once
        // listeners have run.
        if (!dragPending_) return false;
        dragPending_ = false;
        send(NotifyItemDragStart, TreeNotification{EventMouseMove, data, 0, 0, nullptr}, false);
        return true;
    case EventMouseLeave:
        dragPending_ = false;
        if (dropNode_) {
            dropNode_ = nullptr;
            invalidate(0);
        }
        return false;
    case EventDragOver:
        return dragOver(data);
    case EventDrop: {
        const auto* drop = static_cast<const DropState*>(data);
        send(NotifyItemDrop,
             TreeNotification{EventDrop, data, drop ? drop->x : 0, drop ? drop->y : 0, dropNode_}, false);
        return true;
    }
    // Takes away both traces of dragOver: the marked node and the step that the timer would go on
    // adding.
    case EventDragFinished:
        if (dropNode_) {
            dropNode_ = nullptr;
            invalidate(0);
        }
        autoScrollStep_ = 0;
        return true;
    default:
        return false;
    }
}

bool TreeView::press(const MouseButtonEventData& event, void* data, const Hit& hit) {
    if (!hit.node) return false;
    NodeWatch watch(*this, hit.node);
    const TreeNotification record{EventMouseButton, data, event.x, event.y, hit.node};
    if (hit.onIcon) {
        // Turned before the send, so the notification names the state just reached; doubleClick
        // sends first and names the coming one.
        hit.node->expanded = !hit.node->expanded;
        structureChanged();
        if (!send(hit.node->expanded ? NotifyItemActivated : NotifyItemCollapsed, record, false)) return true;
        invalidate(0);
        return true;
    }
    if (hit.node == &root_) {
        if (!deselectAll(true)) return true;
        current_ = nullptr;
    } else {
        bool changed = false;
        // Shift toggles this node and leaves the others alone. Otherwise an unselected node
        // replaces the selection, while a press on one of several selected nodes keeps them all
        // selected for a drag.
        if (multiSelect_ && (event.modifiers & KeyShift)) {
            hit.node->selected = !hit.node->selected;
            changed = true;
        } else if (!hit.node->selected) {
            if (!deselectAll(true)) return true;
            // A listener removed the node while the others were deselected.
            if (!watch.node) {
                invalidate(0);
                return true;
            }
            watch.node->selected = true;
            changed = true;
        }
        // Current before the news, so that a listener removing the node also clears it.
        current_ = watch.node;
        if (changed && !send(watch.node->selected ? NotifyItemSelected : NotifyItemDeselected, record, false))
            return true;
    }
    if (dragSource_) dragPending_ = true;
    invalidate(0);
    return true;
}

bool TreeView::doubleClick(const MouseButtonEventData& event, void* data, const Hit& hit) {
    if (!hit.node || hit.onIcon) return false;
    NodeWatch watch(*this, hit.node);
    const TreeNotification record{EventMouseButton, data, event.x, event.y, hit.node};
    // A collapsed node reports NotifyItemActivated while expanded is still false. The toggle below
    // inverts the flag as the listeners left it and is left out when one of them removed the node.
    if (!send(hit.node->expanded ? NotifyItemCollapsed : NotifyItemActivated, record, false)) return true;
    if (watch.node) {
        watch.node->expanded = !watch.node->expanded;
        structureChanged();
    }
    invalidate(0);
    return true;
}

// Listeners decide whether the node under the pointer takes the drop, and the first to handle the
// question ends it. Only then does the view become the target and mark the node; the scroll step
// is worked out either way.
bool TreeView::dragOver(void* data) {
    if (!dropTarget_ || !data) return true;
    auto* drop = static_cast<DropState*>(data);
    const Hit hit = hitTest(drop->x, drop->y);
    NodeWatch watch(*this, hit.node);
    bool accepted = false;
    if (!send(NotifyItemDragOver, TreeNotification{EventDragOver, data, drop->x, drop->y, hit.node}, true,
              &accepted))
        return true;
    TreeNode* node = watch.node;
    if (accepted)
        drop->target = this;
    else
        node = nullptr;
    const Rect& content = contentRect();
    int64_t step = 0;
    // A positive step scrolls towards the first line, a negative one towards the last. It grows
    // with the distance past the edge: at content.top it is autoScrollReach, five pixels higher
    // autoScrollReach + 5. Between the zones it stays 0, which ends the scrolling.
    if (drop->y < int64_t{content.top} + autoScrollZone)
        step = int64_t{content.top} - drop->y + autoScrollReach;
    // Where a low view makes the two zones overlap, this one wins.
    if (drop->y > int64_t{content.bottom} - autoScrollZone)
        step = int64_t{content.bottom} - drop->y - autoScrollReach;
    autoScrollStep_ = clamp32(step);
    if (node != dropNode_) {
        dropNode_ = node;
        invalidate(0);
    }
    return true;
}
