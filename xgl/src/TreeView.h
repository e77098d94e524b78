#pragma once
// The toolkit's tree ("Tree View"): a hierarchy of named nodes (TreeNode), one line each, indented by depth,
// each with an icon frame from one picture, on the scrolling base. A click on a node's icon expands or
// collapses it, a double-click on its name does the same; a click selects a node (alone, or toggled with
// Shift in a multi-select tree); the view may be a drag source and a drop target, scrolling by itself while
// something is dragged near its top or bottom. The browser's folder tree is one.
//
// Notifications carry a TreeNotification: 100101 every mouse button event (node under the point or null),
// 100105 / 100106 a node selected / deselected, 100107 / 100108 a node expanded / collapsed, 100102 a drag
// starts (the listener begins it), 100103 something is dragged over a node (the first listener that
// answers true accepts it), 100104 it was dropped.
//
// Geometry: a line is max(text height, icon box height) + lineSpacing high; lines follow in pre-order from
// the content top, the root first when showRoot (otherwise its children form the top level); a node's line
// starts indent x depth to the right, with the icon box (the icon picture's frame size, 10 x 10 without a
// picture) and then, iconGap further, the name.
//
// Record (after the common control part, little-endian): int32 version 4, uint8 multiSelect, uint32
// lineSpacing, iconGap and indent, int32 icon picture, int32 scroll-area colour, int32 scroll-bar colour,
// int32 selection colour, int32 mark colour, uint8 reserved flag, int32 1, int32 text style. Version 3 lacks
// the reserved flag, version 2 ends after the mark colour; any other version carries the common part only.
//
// Removing nodes (removeNode, deleteChildren) forgets the current and the drop-target node when they lie in
// what goes, also from inside a notification. Listeners may change the tree or delete the view while they
// are told. The view owns its nodes; GUI thread only.

#include "xgl/src/ResourceHandles.h"
#include "xgl/src/SubForm.h"
#include "xgl/src/TreeNode.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class Picture;
class TextStyle;
struct MouseButtonEventData;

// The record of every TreeView notification.
struct TreeNotification {
    // 1000 mouse button, 1001 mouse move, 1300 drag over, 1301 drop, or 0 (none)
    int32_t event = 0;
    void* eventData = nullptr; // that event's record (a DropState for 1300 and 1301); null with 0
    int32_t x = 0;
    int32_t y = 0;
    TreeNode* node = nullptr;
};

class TreeView : public SubForm {
public:
    static constexpr const char* kind = "Tree View";
    static constexpr int32_t recordVersion = 4;
    static constexpr uint32_t defaultSelectionColour = 0x80FFFFFF;
    static constexpr uint32_t defaultMarkColour = 0x80800000;
    static constexpr uint32_t dropTargetColour = 0x80FF0000;
    // The icon box without an icon picture, and the text height without a text style.
    static constexpr int32_t defaultBoxSize = 10;
    static constexpr int32_t defaultTextHeight = 10;
    static constexpr uint32_t defaultLineSpacing = 1;
    static constexpr uint32_t defaultIconGap = 3;
    static constexpr uint32_t defaultIndent = 4;
    // The form timer that drives the automatic scroll while something is dragged near an edge.
    static constexpr int32_t autoScrollTimer = 1;
    // How close to the top or bottom a drag scrolls, and how much further the step reaches.
    static constexpr int32_t autoScrollZone = 16;
    static constexpr int32_t autoScrollReach = 20;
    static const char* name() { return kind; }
    static Control* create() { return new TreeView; }

    TreeView();
    ~TreeView() override;

    bool handleEvent(int32_t id, void* data) override;
    // Acquires the text style and the icon picture and starts the automatic-scroll timer.
    void setForm(Form* form) override;
    void clearForm() override;
    void paint(Picture& picture) override;
    bool read(BinaryStream& stream) override;
    bool write(BinaryStream& stream) override;
    // Width: the widest visible line (name, indentation, icon box and gap); height: the visible lines,
    // the root's line always counted, shown or not.
    void contentSize(int32_t& width, int32_t& height) override;
    int32_t lineHeight() override;
    // Also forgets the measured content size: call it after changing nodes directly.
    void invalidate(uint32_t flags) override;

    // A new node below parent (null: none is made). Sorted: before the first child whose name is greater,
    // names compared without regard to case (equal names go last). Otherwise directly behind after (at the
    // front when after is parent itself, at the end when after is not a child), or at the end. No redraw.
    TreeNode* addNode(TreeNode* parent, std::string_view name, int32_t userValue, bool sorted,
                      TreeNode* after);
    // Deletes the node and everything below it; nothing for the root or a node of no parent in this view.
    // No redraw.
    void removeNode(TreeNode* node);
    // Deletes everything below node; the node stays. No redraw.
    void deleteChildren(TreeNode* node);
    // Selects node alone, without notifications.
    void markNode(TreeNode* node);
    // The first selected node in pre-order from the root (root included), or null.
    TreeNode* firstSelectedNode() const;
    // Appends every expanded node of start's subtree in pre-order, start included.
    void collectExpandedNodes(std::vector<TreeNode*>& out, TreeNode* start) const;
    // Collapses node and everything below it.
    void collapseSubtree(TreeNode* node);
    // True when target is start or lies below it; then out = the names from start's child down to target
    // joined by separator (left alone when target is start).
    bool nodePath(const TreeNode* start, const TreeNode* target, char separator, std::string& out) const;
    // The first node below start, in pre-order, whose path from start is path byte for byte; start for an
    // empty path; null when none.
    TreeNode* findNodeByPath(TreeNode* start, char separator, std::string_view path) const;
    // Centres the node's line (counted from the root's line, shown or not); with expandPath its ancestors
    // are expanded first. False for null or a node hidden in a collapsed branch.
    bool scrollToNode(TreeNode* node, bool expandPath);

    struct Hit {
        TreeNode* node = nullptr;
        bool onIcon = false; // on the icon box or the gap after it
    };
    // The node whose line holds the point within its box, gap and name; nothing outside the content.
    Hit hitTest(int32_t x, int32_t y);

    TreeNode* root() { return &root_; }
    const TreeNode* root() const { return &root_; }
    TreeNode* currentNode() const { return current_; }
    TreeNode* dropTargetNode() const { return dropNode_; }
    int32_t autoScrollStep() const { return autoScrollStep_; }
    bool isDragPending() const { return dragPending_; }

    int32_t textStyleId() const { return style_.id(); }
    void setTextStyleId(int32_t id);
    int32_t iconPictureId() const { return iconPictureId_; }
    void setIconPictureId(int32_t id);
    uint32_t lineSpacing() const { return lineSpacing_; }
    void setLineSpacing(uint32_t pixels);
    uint32_t iconGap() const { return iconGap_; }
    void setIconGap(uint32_t pixels);
    uint32_t indent() const { return indent_; }
    void setIndent(uint32_t pixels);
    uint32_t selectionColour() const { return selectionColour_; }
    void setSelectionColour(uint32_t colour);
    uint32_t markColour() const { return markColour_; }
    void setMarkColour(uint32_t colour);
    bool multiSelect() const { return multiSelect_; }
    void setMultiSelect(bool on) { multiSelect_ = on; }
    bool reservedFlag() const { return reservedFlag_; }
    bool showRoot() const { return showRoot_; }
    void setShowRoot(bool on);
    bool isDragSource() const { return dragSource_; }
    void setDragSource(bool on) { dragSource_ = on; }
    bool isDropTarget() const { return dropTarget_; }
    void setDropTarget(bool on) { dropTarget_ = on; }

    const TextStyle* textStyle() const { return style_.object(); }
    const Picture* iconPicture() const { return icon_; }

private:
    // A node pointer held across notifications: it turns null when a listener removes the node.
    class NodeWatch;

    struct Geometry {
        int32_t boxWidth;
        int32_t boxHeight;
        int32_t textHeight;
        int32_t line;
    };

    Geometry geometry() const;
    int32_t textWidth(const TreeNode& node) const;
    // Calls f(node, line top) for each visible line in order until f returns false.
    template <class F> void forEachLine(F f);
    void drawLine(Picture& picture, const TreeNode& node, int32_t x, int32_t y, const Geometry& g);
    bool press(const MouseButtonEventData& event, void* data, const Hit& hit);
    bool doubleClick(const MouseButtonEventData& event, void* data, const Hit& hit);
    bool dragOver(void* data);
    // Deselects every node, each with 100106 when notify; false when a listener deleted the view.
    bool deselectAll(bool notify);
    // Tells the listeners; false when one deleted the view.
    bool send(int32_t notification, const TreeNotification& record, bool stopAtFirst, bool* answer = nullptr);
    void forgetNodesIn(const TreeNode* subtree);
    void acquireResources();
    void releaseResources();
    void structureChanged();
    // The content size changed: measure again, lay out the bars, redraw.
    void relayout();

    TreeNode root_;
    FontHandle style_;
    int32_t iconPictureId_ = 0;
    Picture* icon_ = nullptr;
    int32_t heldIconId_ = 0;
    bool iconHeld_ = false;
    bool attached_ = false;
    uint32_t lineSpacing_ = defaultLineSpacing;
    uint32_t iconGap_ = defaultIconGap;
    uint32_t indent_ = defaultIndent;
    uint32_t selectionColour_ = defaultSelectionColour;
    uint32_t markColour_ = defaultMarkColour;
    bool multiSelect_ = false;
    bool reservedFlag_ = false;
    bool showRoot_ = true;
    bool dragSource_ = false;
    bool dropTarget_ = false;

    TreeNode* current_ = nullptr;
    TreeNode* dropNode_ = nullptr;
    int32_t autoScrollStep_ = 0;
    bool dragPending_ = false;
    // Counts changes of the node structure, so that a walk that tells listeners can see it must start over.
    uint64_t structureVersion_ = 0;
    std::vector<NodeWatch*> watches_;
    bool contentKnown_ = false;
    int32_t contentWidth_ = 0;
    int32_t contentHeight_ = 0;
};

void registerTreeViewKind();
