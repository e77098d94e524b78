#pragma once
// One line of a TreeView: a name, an application value, two icon frames and the flags the view draws by.
// A node owns its children (in display order) and deletes them with itself; the view owns its root and,
// through it, every node added with TreeView::addNode. The application may also make detached nodes of its
// own (they belong to whoever made them). The application sets the frames, the flags and the name directly
// and then invalidates the view; the structure changes only through the view's operations. GUI thread only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TreeNode {
public:
    TreeNode(std::string_view name, int32_t userValue);
    ~TreeNode();
    TreeNode(const TreeNode&) = delete;
    TreeNode& operator=(const TreeNode&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string_view name) { name_.assign(name); }
    // The parent's depth + 1; 0 for a root or a detached node.
    int32_t depth() const { return depth_; }
    TreeNode* parent() const { return parent_; }
    size_t childCount() const { return children_.size(); }
    TreeNode* child(size_t index) const { return children_[index].get(); }
    bool hasChildren() const { return !children_.empty(); }
    // True when node is this one or lies below it.
    bool contains(const TreeNode* node) const;

    int32_t userValue = 0;
    // Frames of the view's icon picture: closed (collapsed or childless) and open (expanded with
    // children); -1 draws a "+" instead.
    int32_t closedFrame = -1;
    int32_t openFrame = -1;
    bool expanded = false;
    bool selected = false;
    // The line is filled with the view's mark colour.
    bool marked = false;
    // The open frame shows while the node is selected, expanded or not.
    bool openWhenSelected = false;

private:
    friend class TreeView;

    std::string name_;
    int32_t depth_ = 0;
    TreeNode* parent_ = nullptr;
    std::vector<std::unique_ptr<TreeNode>> children_;
};
