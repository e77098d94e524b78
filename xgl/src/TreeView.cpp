// The tree view's nodes, its record and its resources.

#include "xgl/src/TreeView.h"

#include "xgl/src/ControlKindRegistry.h"
#include "xgl/src/FontManager.h"
#include "xgl/src/Form.h"
#include "xgl/src/TreeViewWatch.h"

#include "gp/src/Common/BinaryStream.h"

#include <algorithm>

namespace {

// Upper-cases ASCII letters alone. Bytes of multi-byte UTF-8 characters pass through and compare
// as unsigned values, so accented names sort after plain ones and keep their case.
uint8_t upper(char c) {
    const auto byte = static_cast<uint8_t>(c);
    return byte >= 'a' && byte <= 'z' ? static_cast<uint8_t>(byte - ('a' - 'A')) : byte;
}

// Names compared byte by byte with letters upper-cased.
bool lessNoCase(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const uint8_t x = upper(a[i]);
        const uint8_t y = upper(b[i]);
        if (x != y) return x < y;
    }
    // With equal beginnings the shorter name is less: "Bass" sorts before "bassline".
    return a.size() < b.size();
}

// Where a sorted insertion puts name: before the first child when it is less than that one, else between
// the first neighbours it lies strictly between, else at the end (so a name equal to a child's goes last).
size_t sortedPosition(const std::vector<std::unique_ptr<TreeNode>>& children, std::string_view name) {
    if (children.empty() || lessNoCase(name, children.front()->name())) return 0;
    // With children "A" and "C", "b" lies between them and gets 1. Both comparisons are strict, so
    // adding "b" to "A", "B", "C" finds no gap and gives 3.
    for (size_t k = 0; k + 1 < children.size(); ++k)
        if (lessNoCase(children[k]->name(), name) && lessNoCase(name, children[k + 1]->name())) return k + 1;
    return children.size();
}

} // namespace

TreeView::TreeView() : root_("<root>", 0) {
    root_.expanded = true;
    setFocusable(true);
}

TreeView::~TreeView() = default;

// Run after every change to the tree's shape or its expansion: the version tells a walk in
// progress to start over, and the cleared flag makes the content size be measured again.
void TreeView::structureChanged() {
    ++structureVersion_;
    contentKnown_ = false;
}

// contains climbs from each remembered node up to subtree, so this must run while those nodes are
// still alive. Null pointers are simply not contained.
void TreeView::forgetNodesIn(const TreeNode* subtree) {
    if (subtree->contains(current_)) current_ = nullptr;
    if (subtree->contains(dropNode_)) dropNode_ = nullptr;
    for (NodeWatch* watch : watches_)
        if (subtree->contains(watch->node)) watch->node = nullptr;
}

TreeNode* TreeView::addNode(TreeNode* parent, std::string_view name, int32_t userValue, bool sorted,
                            TreeNode* after) {
    if (!parent) return nullptr;
    auto node = std::make_unique<TreeNode>(name, userValue);
    // The depth is worked out once, from the parent's.
    node->depth_ = parent->depth_ + 1;
    node->parent_ = parent;
    auto& children = parent->children_;
    size_t position = children.size();
    if (sorted) {
        position = sortedPosition(children, name);
    } else if (after == parent) {
        position = 0;
    } else if (after) {
        auto found =
            std::find_if(children.begin(), children.end(),
                         [after](const std::unique_ptr<TreeNode>& child) { return child.get() == after; });
        // Behind the second of three children gives position 2. When after is not among the
        // children, position keeps its initial value, the end.
        if (found != children.end()) position = static_cast<size_t>(found - children.begin()) + 1;
    }
    TreeNode* added = node.get();
    // Inserting shifts the owning pointers, not the nodes, so node addresses held elsewhere stay
    // valid.
    children.insert(children.begin() + static_cast<ptrdiff_t>(position), std::move(node));
    structureChanged();
    return added;
}

void TreeView::removeNode(TreeNode* node) {
    // Having passed this, the node lies strictly below root_, so its parent_ cannot be null.
    if (!node || node == &root_ || !root_.contains(node)) return;
    TreeNode* parent = node->parent_;
    forgetNodesIn(node);
    auto& siblings = parent->children_;
    auto found = std::find_if(siblings.begin(), siblings.end(),
                              [node](const std::unique_ptr<TreeNode>& child) { return child.get() == node; });
    if (found == siblings.end()) return;
    // Out of the list first, so that nothing finds it while it is being deleted.
    std::unique_ptr<TreeNode> doomed = std::move(*found);
    siblings.erase(found);
    // The version rises before the nodes are destroyed, in deleteChildren too.
    structureChanged();
    doomed.reset();
}

// Unlike removeNode this accepts the root, which empties the tree.
void TreeView::deleteChildren(TreeNode* node) {
    if (!node || node->children_.empty()) return;
    for (const auto& child : node->children_)
        forgetNodesIn(child.get());
    std::vector<std::unique_ptr<TreeNode>> doomed = std::move(node->children_);
    node->children_.clear();
    structureChanged();
    doomed.clear();
}

void TreeView::markNode(TreeNode* node) {
    // Everything is deselected first, so a null node just clears the selection.
    deselectAll(false);
    if (node) node->selected = true;
    invalidate(0);
}

namespace {

// Pre-order over start's subtree (start included); f returns false to stop. f must not change the tree.
template <class F> void preOrder(const TreeNode* start, F f) {
    std::vector<const TreeNode*> stack{start};
    while (!stack.empty()) {
        const TreeNode* node = stack.back();
        stack.pop_back();
        if (!f(node)) return;
        // Children go on the stack last to first, so the first is popped next: a root with A
        // (holding A1) and B is visited as root, A, A1, B.
        for (size_t i = node->childCount(); i-- > 0;)
            stack.push_back(node->child(i));
    }
}

} // namespace

TreeNode* TreeView::firstSelectedNode() const {
    const TreeNode* found = nullptr;
    preOrder(&root_, [&](const TreeNode* node) {
        if (node->selected) found = node;
        // Stops the walk at the first hit, so later selected nodes cannot replace it.
        return found == nullptr;
    });
    return const_cast<TreeNode*>(found);
}

void TreeView::collectExpandedNodes(std::vector<TreeNode*>& out, TreeNode* start) const {
    if (!start) return;
    preOrder(start, [&](const TreeNode* node) {
        if (node->expanded) out.push_back(const_cast<TreeNode*>(node));
        return true;
    });
}

void TreeView::collapseSubtree(TreeNode* node) {
    if (!node) return;
    preOrder(node, [](const TreeNode* n) {
        // Changing a flag keeps preOrder's rule, since no node is added or removed.
        const_cast<TreeNode*>(n)->expanded = false;
        return true;
    });
    // No node came or went, but the set of visible lines did change, which matters just as much to
    // a walk and to the measured size.
    structureChanged();
    invalidate(0);
}

bool TreeView::nodePath(const TreeNode* start, const TreeNode* target, char separator,
                        std::string& out) const {
    if (!start || !target) return false;
    std::vector<const TreeNode*> chain;
    // Climbs from target to start. Running past a root means target is not below start; out is
    // then left untouched.
    for (const TreeNode* n = target; n != start; n = n->parent_) {
        if (!n) return false;
        chain.push_back(n);
    }
    if (chain.empty()) return true;
    std::string path;
    // The chain runs from target upwards, so it is read backwards: Kick, Drums becomes
    // "Drums/Kick" with '/'. The name of start is not part of the path.
    for (size_t i = chain.size(); i-- > 0;) {
        path += chain[i]->name_;
        if (i > 0) path += separator;
    }
    out = std::move(path);
    return true;
}

TreeNode* TreeView::findNodeByPath(TreeNode* start, char separator, std::string_view path) const {
    if (!start) return nullptr;
    if (path.empty()) return start;
    // Only a node whose own path is a prefix of the one sought (followed by the separator) can have the
    // node below it, so the pre-order walk skips every other branch. Names may hold the separator.
    struct Item {
        TreeNode* node;
        size_t matched; // bytes of path matched by the ancestors below start, separators included
    };
    std::vector<Item> stack;
    for (size_t i = start->childCount(); i-- > 0;)
        stack.push_back({start->child(i), 0});
    while (!stack.empty()) {
        const Item item = stack.back();
        stack.pop_back();
        const std::string& name = item.node->name_;
        // matched is at most path.size(), because children are pushed only when a separator was
        // found at end, inside the path. The subtraction therefore cannot wrap and compare cannot
        // throw.
        if (path.size() - item.matched < name.size() || path.compare(item.matched, name.size(), name) != 0)
            continue;
        const size_t end = item.matched + name.size();
        if (end == path.size()) return item.node;
        if (path[end] != separator) continue;
        // For "a/b/c" a child "a" ends at 1 and its children go on from 2. A sibling named "a/b"
        // ends at 3 and its children go on from 4, so both readings are tried, in pre-order.
        for (size_t i = item.node->childCount(); i-- > 0;)
            stack.push_back({item.node->child(i), end + 1});
    }
    return nullptr;
}

void TreeView::invalidate(uint32_t flags) {
    contentKnown_ = false;
    SubForm::invalidate(flags);
}

void TreeView::acquireResources() {
    if (!form()) return;
    style_.attach(form()->fontManager(), form()->builtInPicturesOnly());
    if (iconPictureId_ != 0) {
        icon_ = acquirePicture(iconPictureId_);
        // Remembers the id actually acquired, so that the release names the same picture even if
        // iconPictureId_ has changed by then. The hold is noted whether or not a picture came
        // back.
        heldIconId_ = iconPictureId_;
        iconHeld_ = true;
    }
    attached_ = true;
    contentKnown_ = false;
}

void TreeView::releaseResources() {
    // Without a form there is nobody to give the resources back to; the members are reset all the
    // same.
    if (form()) {
        style_.release(form()->fontManager());
        if (iconHeld_) releasePicture(heldIconId_);
    }
    icon_ = nullptr;
    iconHeld_ = false;
    attached_ = false;
    contentKnown_ = false;
}

void TreeView::setForm(Form* form) {
    // The old resources go back through the old form, so this must precede the base call that
    // replaces it; acquiring must follow that call, to use the new form.
    if (attached_) releaseResources();
    SubForm::setForm(form);
    acquireResources();
    startTimer(autoScrollTimer, 0);
    updateLayout();
}

void TreeView::clearForm() {
    stopTimer(autoScrollTimer);
    // Needs form(), so it comes before the base class lets go of the form.
    releaseResources();
    dragPending_ = false;
    autoScrollStep_ = 0;
    SubForm::clearForm();
}

void TreeView::relayout() {
    // Cleared before updateLayout, so that the layout cannot use the old content size.
    contentKnown_ = false;
    updateLayout();
    invalidate(0);
}

void TreeView::setTextStyleId(int32_t id) {
    if (attached_ && form())
        style_.setId(id, form()->fontManager(), form()->builtInPicturesOnly());
    else
        style_.setId(id, nullptr, false);
    relayout();
}

void TreeView::setIconPictureId(int32_t id) {
    if (id == iconPictureId_) return;
    const bool reattach = attached_ && form();
    // The old picture is released under the id it was acquired with before the new one is
    // requested; id 0 leaves the view without an icon picture.
    if (reattach && iconHeld_) {
        releasePicture(heldIconId_);
        icon_ = nullptr;
        iconHeld_ = false;
    }
    iconPictureId_ = id;
    if (reattach && id != 0) {
        icon_ = acquirePicture(id);
        heldIconId_ = id;
        iconHeld_ = true;
    }
    relayout();
}

void TreeView::setLineSpacing(uint32_t pixels) {
    lineSpacing_ = pixels;
    relayout();
}

void TreeView::setIconGap(uint32_t pixels) {
    iconGap_ = pixels;
    relayout();
}

void TreeView::setIndent(uint32_t pixels) {
    indent_ = pixels;
    relayout();
}

void TreeView::setSelectionColour(uint32_t colour) {
    selectionColour_ = colour;
    // Colours do not affect any size, so a redraw is enough and relayout is not needed.
    invalidate(0);
}

void TreeView::setMarkColour(uint32_t colour) {
    markColour_ = colour;
    invalidate(0);
}

void TreeView::setShowRoot(bool on) {
    showRoot_ = on;
    relayout();
}

bool TreeView::read(BinaryStream& stream) {
    if (!Control::read(stream)) return false;
    const int32_t version = stream.readInt32();
    // Other versions carry the common part only.
    if (version < 2 || version > recordVersion) return stream.isGood();
    const bool reattach = attached_;
    // Resources are returned while the old ids are still in place, then acquired again below for
    // the ids just read. A record of an unsupported version has returned by now and leaves them
    // alone.
    if (reattach) releaseResources();
    multiSelect_ = stream.readUInt8() != 0;
    lineSpacing_ = stream.readUInt32();
    iconGap_ = stream.readUInt32();
    indent_ = stream.readUInt32();
    iconPictureId_ = stream.readInt32();
    setScrollAreaColour(static_cast<uint32_t>(stream.readInt32()));
    setScrollBarColour(static_cast<uint32_t>(stream.readInt32()));
    selectionColour_ = static_cast<uint32_t>(stream.readInt32());
    markColour_ = static_cast<uint32_t>(stream.readInt32());
    // The flag lies between the mark colour and the style fields, so it must be read in this
    // place. Older records leave the flag, and version 2 also the style id, as they were.
    if (version >= 4) reservedFlag_ = stream.readUInt8() != 0;
    if (version >= 3) {
        stream.readInt32(); // always 1
        style_.setId(stream.readInt32(), nullptr, false);
    }
    if (reattach) acquireResources();
    // A view that was not attached skips acquireResources, so the measured size is dropped here
    // too.
    contentKnown_ = false;
    return stream.isGood();
}

bool TreeView::write(BinaryStream& stream) {
    if (!Control::write(stream)) return false;
    // Always writes the newest layout, in the order read expects: 46 bytes after the common part,
    // against 45 for version 3 and 37 for version 2.
    stream.writeInt32(recordVersion);
    stream.writeUInt8(multiSelect_ ? 1 : 0);
    stream.writeUInt32(lineSpacing_);
    stream.writeUInt32(iconGap_);
    stream.writeUInt32(indent_);
    stream.writeInt32(iconPictureId_);
    stream.writeInt32(static_cast<int32_t>(scrollAreaColour()));
    stream.writeInt32(static_cast<int32_t>(scrollBarColour()));
    stream.writeInt32(static_cast<int32_t>(selectionColour_));
    stream.writeInt32(static_cast<int32_t>(markColour_));
    stream.writeUInt8(reservedFlag_ ? 1 : 0);
    // Fills the field that read skips before the style id.
    stream.writeInt32(1);
    stream.writeInt32(style_.id());
    return stream.isGood();
}

void registerTreeViewKind() {
    // Passes functions, not a view: create makes each one with new and hands out a plain pointer,
    // leaving ownership to the caller.
    registerControlKind(TreeView::name, TreeView::create);
}
