/*
 * Tears a subtree down with a work list and answers ancestry by climbing parent links, so contains
 * costs the asked node's depth, not the subtree's size.
 */
#include "xgl/src/TreeNode.h"

TreeNode::TreeNode(std::string_view name, int32_t userValue) : userValue(userValue), name_(name) {}

TreeNode::~TreeNode() {
    // Deep folder chains are deleted without recursion.
    std::vector<std::unique_ptr<TreeNode>> pending = std::move(children_);
    while (!pending.empty()) {
        std::unique_ptr<TreeNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->children_)
            pending.push_back(std::move(child));
        // Childless now, so the node's own destructor finds nothing to descend into.
        node->children_.clear();
    }
}

bool TreeNode::contains(const TreeNode* node) const {
    for (const TreeNode* n = node; n; n = n->parent_)
        if (n == this) return true;
    return false;
}
