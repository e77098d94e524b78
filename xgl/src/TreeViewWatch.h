#pragma once
// A node pointer that a tree view event holds across notifications: listeners may remove the node (the
// watch then turns null) or delete the view itself (the watch then lets go without touching it). Lives on
// the stack of one event; GUI thread only.

#include "xgl/src/TreeView.h"

#include <algorithm>
#include <memory>

class TreeView::NodeWatch {
public:
    NodeWatch(TreeView& view, TreeNode* watched) : view_(view), alive_(view.aliveFlag()), node(watched) {
        view_.watches_.push_back(this);
    }
    ~NodeWatch() {
        if (*alive_) std::erase(view_.watches_, this);
    }
    NodeWatch(const NodeWatch&) = delete;
    NodeWatch& operator=(const NodeWatch&) = delete;

    bool viewAlive() const { return *alive_; }

private:
    TreeView& view_;
    std::shared_ptr<const bool> alive_;

public:
    TreeNode* node;
};
