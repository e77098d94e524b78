// The tree view: building and searching the node tree, removals that leave nothing dangling, the mouse
// (icons, selection, double-clicks, drags), drop targets with their automatic scroll, drawing and the record.

#include "support/ItemResources.h"
#include "support/ToolkitFixture.h"

#include "xgl/testing/ByteBuffer.h"
#include "xgl/testing/GlyphStrips.h"

#include "xgl/src/ControlListener.h"
#include "xgl/src/Form.h"
#include "xgl/src/TreeView.h"

#include "uia/src/Drag.h"
#include "uia/src/FrameworkEvents.h"
#include "uia/src/KeyCodes.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// What a listener saw of one notification (the node read while it was alive).
struct Seen {
    int32_t notification;
    int32_t event;
    // Kept for comparing addresses. A hook may delete the node right after the record is made, so
    // the name and the expanded flag are copies and this pointer is not followed later.
    TreeNode* node;
    std::string name;
    bool expanded;
    int32_t x, y;
};

// Logs what the tree tells its listener and lets a test answer in the listener's place through
// hook. The log is filled before the hook runs, so a notification is recorded even if the hook
// then removes the node or the view.
class Recorder : public ControlListener {
public:
    bool onControlEvent(int32_t, int32_t notification, const void* data) override {
        // The keyboard focus news carries the shared record, not the kind's.
        if (notification == NotifyFocusChanged) return false;
        // The cast relies on the focus notification having been filtered out above; the rest are
        // read as the tree's own record.
        const auto* record = static_cast<const TreeNotification*>(data);
        // A notification may carry no node, as a drag start does; it is then logged with an empty
        // name and expanded false.
        seen.push_back({notification, record->event, record->node, record->node ? record->node->name() : "",
                        record->node && record->node->expanded, record->x, record->y});
        // With no hook set the answer is false, which for a drag over means that the drop is
        // refused.
        return hook ? hook(notification, *record) : false;
    }
    std::vector<int32_t> notifications() const {
        std::vector<int32_t> ids;
        for (const Seen& s : seen)
            ids.push_back(s.notification);
        return ids;
    }
    std::vector<Seen> seen;
    std::function<bool(int32_t, const TreeNotification&)> hook;
};

// Geometry with the coded style (8 rows) and no icon picture: the box is 10 x 10, a line 11 high, the
// content starts at (3, 3), a level indents by 4 and the name starts 13 right of its line.
constexpr int32_t line = 11;
// The tree sits at (0, 0) in the form, so these offsets serve both as event positions and as pixel
// positions in the painted picture.
constexpr int32_t top = 3;
constexpr int32_t left = 3;

// Puts one tree into a form and drives it mainly through form->event(), so that a test covers the
// form's dispatch as well as the view. The recorder listens from the start; tests clear
// recorder.seen before a step whose notifications they count from index 0.
class TreeTest : public ResourceTest {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        // The items must be in the table before reopen(), and the provider whose picture manager
        // is used below is the one in place after it.
        addItemResources(table);
        reopen();
        describeItemPictures(*provider->pictureManager());
        form = std::make_unique<Form>();
        form->setResourceProvider(provider.get());
        form->setHost(&host);
        form->setSize(Size{300, 300});
        form->acquireResources();
        // The form owns the tree once addControl has taken it; the pointer here is just for access
        // and dangles when a test has the form delete the control.
        tree = new TreeView;
        tree->setBounds(Rect{0, 0, 206, 206});
        tree->setTextStyleId(items::codedStyle);
        form->addControl(tree);
        tree->addListener(&recorder);
    }
    void TearDown() override {
        // The form goes before the base class tears down the resources, so that the tree can give
        // back what it uses. It also goes while the recorder still exists: as a later member, the
        // recorder would otherwise be destroyed ahead of the form.
        form.reset();
        ResourceTest::TearDown();
    }

    // Top of line n (0: the first line drawn) and the x of a node's name and icon.
    static int32_t lineTop(int32_t n) { return top + n * line; }
    // For depth 1 this is 3 + 4 + 13 = 20, the left edge of the name's first glyph.
    static int32_t nameX(int32_t depth) { return left + depth * 4 + 13; }
    // Two pixels inside the icon box, which is also where the "+" glyph begins: 3 + 4 + 2 = 9 for
    // depth 1.
    static int32_t iconX(int32_t depth) { return left + depth * 4 + 2; }

    bool button(int32_t x, int32_t y, int32_t action, int32_t modifiers = 0,
                int32_t which = MouseButtonLeft) {
        MouseButtonEventData data{x, y, modifiers, which, action};
        return form->event(EventMouseButton, &data);
    }
    // Returns what the press gave; the answer to the release is dropped. A handled click therefore
    // leaves the log with the notifications of two events.
    bool click(int32_t x, int32_t y, int32_t modifiers = 0) {
        const bool handled = button(x, y, MouseActionDown, modifiers);
        button(x, y, MouseActionUp, modifiers);
        return handled;
    }
    bool moveTo(int32_t x, int32_t y) {
        MouseMoveEventData data{x, y, 0};
        return form->event(EventMouseMove, &data);
    }
    // The target is cleared first, so a non-null drop.target afterwards was set by this very
    // event. The record stays in the fixture because a later EventDrop is sent with the same one.
    bool dragOver(int32_t x, int32_t y) {
        drop.x = x;
        drop.y = y;
        drop.target = nullptr;
        return form->event(EventDragOver, &drop);
    }
    // Draws the whole form on opaque black, so a test can compare single pixels without regard to
    // earlier paints.
    std::unique_ptr<Picture> paint() {
        auto picture = canvas(300, 300, 0xFF000000);
        const Region whole(Rect{0, 0, 300, 300});
        form->draw(*picture, whole);
        return picture;
    }

    // Declared before the form, which keeps a pointer to it, so the host outlives the form.
    RecordingHost host;
    std::unique_ptr<Form> form;
    TreeView* tree = nullptr;
    Recorder recorder;
    DropState drop;
};

// Names of the direct children in their stored order, without descending further.
std::vector<std::string> childNames(const TreeNode* node) {
    std::vector<std::string> names;
    for (size_t i = 0; i < node->childCount(); ++i)
        names.push_back(node->child(i)->name());
    return names;
}

// --- The node tree ----------------------------------------------------------------------------------------

TEST_F(TreeTest, SortedInsertionIgnoresCaseAndPutsEqualNamesLast) {
    TreeNode* root = tree->root();
    EXPECT_EQ(root->name(), "<root>");
    EXPECT_TRUE(root->expanded);
    // The first four names end up as alpha, Bravo, Charlie, delta, whatever their case. BRAVO then
    // goes behind delta, so the list is no longer strictly sorted when echo arrives.
    for (const char* name : {"delta", "Bravo", "alpha", "Charlie", "BRAVO", "echo"})
        tree->addNode(root, name, 0, true, nullptr);
    // BRAVO equals Bravo, so it goes last; echo is greater than delta but not less than BRAVO, so it too.
    EXPECT_EQ(childNames(root),
              (std::vector<std::string>{"alpha", "Bravo", "Charlie", "delta", "BRAVO", "echo"}));

    // Unsorted: behind a given sibling, at the front when "after" is the parent, else at the end.
    TreeNode* folder = tree->addNode(root, "folder", 7, false, nullptr);
    // The children grow as a; a c; a b c; first a b c; first a b c last.
    TreeNode* a = tree->addNode(folder, "a", 0, false, nullptr);
    tree->addNode(folder, "c", 0, false, nullptr);
    tree->addNode(folder, "b", 0, false, a);
    tree->addNode(folder, "first", 0, false, folder);
    // root->child(0) is alpha, which is not a child of folder, so there is no sibling to insert
    // behind and the node goes to the end.
    tree->addNode(folder, "last", 0, false, root->child(0));
    EXPECT_EQ(childNames(folder), (std::vector<std::string>{"first", "a", "b", "c", "last"}));
    EXPECT_EQ(folder->userValue, 7);
    EXPECT_EQ(folder->depth(), 1);
    EXPECT_EQ(a->depth(), 2);
    // A new node has no frame of its own for either state until one is assigned.
    EXPECT_EQ(a->closedFrame, -1);
    EXPECT_EQ(a->openFrame, -1);
    EXPECT_EQ(tree->addNode(nullptr, "orphan", 0, false, nullptr), nullptr);
}

// Two siblings named "A" and a name that contains the separator make the search ambiguous on
// purpose; both must still be resolved to the right node.
TEST_F(TreeTest, PathsAreCaseSensitiveAndFollowPreOrder) {
    TreeNode* root = tree->root();
    TreeNode* a = tree->addNode(root, "A", 0, false, nullptr);
    TreeNode* b = tree->addNode(a, "B", 0, false, nullptr);
    TreeNode* a2 = tree->addNode(root, "A", 0, false, nullptr);
    TreeNode* c = tree->addNode(a2, "C", 0, false, nullptr);
    TreeNode* slash = tree->addNode(root, "x/y", 0, false, nullptr);
    TreeNode* deep = tree->addNode(slash, "z", 0, false, nullptr);

    // A marker text, to tell a path that was written from a string that was left alone.
    std::string path = "untouched";
    // The start node's own name is not part of the path: from the root it is "A/B", from a it is
    // just "B".
    EXPECT_TRUE(tree->nodePath(root, b, '/', path));
    EXPECT_EQ(path, "A/B");
    EXPECT_TRUE(tree->nodePath(a, b, ':', path));
    EXPECT_EQ(path, "B");
    path = "untouched";
    // Start and node being the same counts as success, but the string is not touched, so a caller
    // must not expect it to be emptied.
    EXPECT_TRUE(tree->nodePath(b, b, '/', path));
    EXPECT_EQ(path, "untouched");
    // b hangs below the first "A", and a2 is merely its namesake, so there is no path from a2.
    EXPECT_FALSE(tree->nodePath(a2, b, '/', path));
    EXPECT_FALSE(tree->nodePath(nullptr, b, '/', path));

    struct Case {
        TreeNode* start;
        const char* path;
        TreeNode* found;
    };
    // "A" yields the first match, yet "A/C" must go on to the second "A" because the first has no
    // child C. "x/y/z" works although "x/y" is a single name, so the path cannot simply be split
    // at each separator. An empty path is the start itself, while a trailing separator finds
    // nothing.
    const Case cases[] = {
        {root, "A/B", b},      {root, "a/B", nullptr},  {root, "A/b", nullptr},
        {root, "A", a},        {root, "A/C", c},        {root, "", root},
        {a, "B", b},           {root, "x/y/z", deep},   {root, "x/y", slash},
        {root, "A/", nullptr}, {root, "A/B/", nullptr},
    };
    for (const Case& k : cases)
        EXPECT_EQ(tree->findNodeByPath(k.start, '/', k.path), k.found) << k.path;
}

TEST_F(TreeTest, WalksSelectionAndExpansion) {
    TreeNode* root = tree->root();
    TreeNode* a = tree->addNode(root, "a", 0, false, nullptr);
    TreeNode* a1 = tree->addNode(a, "a1", 0, false, nullptr);
    TreeNode* b = tree->addNode(root, "b", 0, false, nullptr);
    a->expanded = true;
    a1->expanded = true;
    b->expanded = true;

    std::vector<TreeNode*> expanded;
    // The start node is included and parents come before their children, hence root, a, a1, b.
    tree->collectExpandedNodes(expanded, root);
    EXPECT_EQ(expanded, (std::vector<TreeNode*>{root, a, a1, b}));
    // The given node is collapsed along with its descendants; its sibling b keeps its state.
    tree->collapseSubtree(a);
    EXPECT_FALSE(a->expanded);
    EXPECT_FALSE(a1->expanded);
    EXPECT_TRUE(b->expanded);

    EXPECT_EQ(tree->firstSelectedNode(), nullptr);
    // b is flagged first but a1 is found first: the search follows the order of the tree, not the
    // order of selection.
    b->selected = true;
    a1->selected = true;
    EXPECT_EQ(tree->firstSelectedNode(), a1);
    // Makes b the sole selected node. It changes the selected flags without the notifications that
    // a click would send.
    tree->markNode(b);
    EXPECT_TRUE(b->selected);
    EXPECT_FALSE(a1->selected);
    EXPECT_TRUE(recorder.seen.empty()) << "marking tells nobody";
}

TEST_F(TreeTest, RemovalsForgetTheCurrentAndTheDropTargetNode) {
    tree->setDropTarget(true);
    TreeNode* root = tree->root();
    TreeNode* folder = tree->addNode(root, "folder", 0, false, nullptr);
    TreeNode* inner = tree->addNode(folder, "inner", 0, false, nullptr);
    TreeNode* other = tree->addNode(root, "other", 0, false, nullptr);
    folder->expanded = true;
    // Accepting the drag over is what makes the view remember a drop target node; with a refusal
    // dropTargetNode() would stay null.
    recorder.hook = [](int32_t n, const TreeNotification&) { return n == NotifyItemDragOver; };

    // The drawn lines are root 0, folder 1, inner 2 and other 3.
    click(nameX(2), lineTop(2) + 2); // inner
    ASSERT_EQ(tree->currentNode(), inner);
    dragOver(nameX(1), lineTop(1) + 2); // folder
    ASSERT_EQ(tree->dropTargetNode(), folder);
    // inner is the current node and dies here, so the view must let go of it; the drop target
    // folder survives, as just its children are deleted.
    tree->deleteChildren(folder);
    EXPECT_EQ(tree->currentNode(), nullptr);
    EXPECT_EQ(tree->dropTargetNode(), folder) << "the node itself stays";
    tree->removeNode(folder);
    EXPECT_EQ(tree->dropTargetNode(), nullptr);
    EXPECT_EQ(childNames(root), (std::vector<std::string>{"other"}));

    // The root, and nodes of no parent in this view, are not removed.
    tree->removeNode(root);
    // This node lives on the stack, so a view that took it for its own and deleted it would
    // corrupt memory.
    TreeNode detached("detached", 0);
    tree->removeNode(&detached);
    tree->removeNode(nullptr);
    EXPECT_EQ(root->childCount(), 1u);

    // The drop lands on no node once its target went.
    dragOver(nameX(1), lineTop(1) + 2);
    ASSERT_EQ(tree->dropTargetNode(), other);
    tree->removeNode(other);
    recorder.seen.clear();
    // The listener is still told of the drop although the target node is gone; the notification
    // then carries null instead of a stale pointer.
    tree->event(EventDrop, &drop);
    ASSERT_EQ(recorder.notifications(), std::vector<int32_t>{NotifyItemDrop});
    EXPECT_EQ(recorder.seen[0].node, nullptr);
    paint(); // nothing left to draw the target on
}

// Listeners run in the middle of the view's own event handling. After each notification the view
// has to assume that nodes it was holding, or the view itself, may no longer exist.
TEST_F(TreeTest, ListenersMayRemoveNodesOrTheViewWhileTheyAreTold) {
    TreeNode* root = tree->root();
    TreeNode* a = tree->addNode(root, "a", 0, false, nullptr);
    TreeNode* b = tree->addNode(root, "b", 0, false, nullptr);
    tree->addNode(root, "c", 0, false, nullptr);
    a->selected = true;
    b->selected = true;

    // Deselecting a removes b (selected too) and the clicked node c: the walk starts over and the click ends.
    recorder.hook = [&](int32_t n, const TreeNotification& r) {
        if (n == NotifyItemDeselected && r.node == a) {
            tree->removeNode(b);
            // With b already removed the children are a and c, so index 1 is c, the very node
            // being clicked.
            tree->removeNode(root->child(1)); // c
        }
        return false;
    };
    // The press on c must first deselect a, which triggers the hook. Since c is then gone, nothing
    // is selected and no current node remains.
    click(nameX(1), lineTop(3) + 2);
    EXPECT_EQ(childNames(root), (std::vector<std::string>{"a"}));
    EXPECT_FALSE(a->selected);
    EXPECT_EQ(tree->currentNode(), nullptr);

    // A double-click whose listener removes the node does not flip it afterwards.
    TreeNode* d = tree->addNode(root, "d", 0, false, nullptr);
    recorder.hook = [&](int32_t n, const TreeNotification& r) {
        // The notification comes before the flip, so the view would write to a deleted node if it
        // did not check again.
        if (n == NotifyItemActivated && r.node == d) tree->removeNode(d);
        return false;
    };
    button(nameX(1), lineTop(2) + 2, MouseActionDoubleClick);
    EXPECT_EQ(root->childCount(), 1u);

    // A listener that deletes the view on the first notification ends the event there.
    recorder.hook = [&](int32_t n, const TreeNotification&) {
        // NotifyItemMouse is the first notification of a press, so the view is destroyed before
        // any selecting has begun.
        if (n == NotifyItemMouse) form->deleteControl(tree->id());
        return false;
    };
    recorder.seen.clear();
    // a is unselected by now, so with the view alive a NotifyItemSelected would have followed.
    // From here on the tree pointer is stale, and the checks go through the recorder and the form.
    button(nameX(1), lineTop(1) + 2, MouseActionDown);
    EXPECT_EQ(recorder.notifications(), std::vector<int32_t>{NotifyItemMouse});
    EXPECT_EQ(form->controls().size(), 0u);
}

// --- The mouse --------------------------------------------------------------------------------------------

TEST_F(TreeTest, TheIconExpandsBeforeTellingAndADoubleClickTellsBeforeFlipping) {
    TreeNode* root = tree->root();
    TreeNode* folder = tree->addNode(root, "folder", 0, false, nullptr);
    tree->addNode(folder, "inner", 0, false, nullptr);

    // Press and release on the icon give three notifications: mouse and activated from the press,
    // then mouse from the release.
    EXPECT_TRUE(click(iconX(1), lineTop(1) + 2));
    EXPECT_TRUE(folder->expanded);
    ASSERT_EQ(recorder.notifications(),
              (std::vector<int32_t>{NotifyItemMouse, NotifyItemActivated, NotifyItemMouse}));
    EXPECT_TRUE(recorder.seen[1].expanded) << "100107 after the flag changed";
    EXPECT_EQ(recorder.seen[1].event, EventMouseButton);
    EXPECT_FALSE(folder->selected) << "the icon does not select";

    recorder.seen.clear();
    click(iconX(1), lineTop(1) + 2);
    EXPECT_FALSE(folder->expanded);
    EXPECT_EQ(recorder.seen[1].notification, NotifyItemCollapsed);

    // Down, up, double-click, up: the first click selects, the double-click flips after telling.
    recorder.seen.clear();
    button(nameX(1), lineTop(1) + 2, MouseActionDown);
    button(nameX(1), lineTop(1) + 2, MouseActionUp);
    // The log now holds mouse and selected from the press, mouse from the release, then mouse and
    // activated from the double-click, which puts the activation at index 4.
    EXPECT_TRUE(button(nameX(1), lineTop(1) + 2, MouseActionDoubleClick));
    EXPECT_TRUE(folder->expanded);
    ASSERT_EQ(recorder.notifications(),
              (std::vector<int32_t>{NotifyItemMouse, NotifyItemSelected, NotifyItemMouse, NotifyItemMouse,
                                    NotifyItemActivated}));
    EXPECT_FALSE(recorder.seen[4].expanded) << "100107 before the flag changed";
    recorder.seen.clear();
    button(nameX(1), lineTop(1) + 2, MouseActionDoubleClick);
    EXPECT_EQ(recorder.seen.back().notification, NotifyItemCollapsed);
    // As the notification precedes the flip, a listener hearing "collapsed" still sees the node
    // expanded. With the icon it is the other way round, so a listener cannot derive the new state
    // from the flag alone.
    EXPECT_TRUE(recorder.seen.back().expanded);
    EXPECT_FALSE(folder->expanded);
}

TEST_F(TreeTest, ClicksSelectAloneAndShiftTogglesInAMultiSelectTree) {
    TreeNode* root = tree->root();
    TreeNode* a = tree->addNode(root, "a", 0, false, nullptr);
    TreeNode* b = tree->addNode(root, "b", 0, false, nullptr);
    TreeNode* c = tree->addNode(root, "c", 0, false, nullptr);
    tree->setMultiSelect(true);
    // Setting the flags directly sends no notifications, so the log starts with the first click.
    a->selected = true;
    b->selected = true;

    // Shift toggles one node and leaves the others.
    click(nameX(1), lineTop(3) + 2, KeyShift);
    EXPECT_TRUE(a->selected && b->selected && c->selected);
    click(nameX(1), lineTop(1) + 2, KeyShift);
    EXPECT_FALSE(a->selected);
    EXPECT_EQ(recorder.seen[1].notification, NotifyItemSelected);
    // Each click logs three entries. Indices 0 to 2 belong to c, 3 to 5 to a, so the two selection
    // changes are at 1 and 4.
    EXPECT_EQ(recorder.seen[4].notification, NotifyItemDeselected);
    EXPECT_EQ(recorder.seen[4].event, EventMouseButton);
    // The current node is the one last clicked, even if that click deselected it.
    EXPECT_EQ(tree->currentNode(), a);

    // A plain click on an unselected node: one 100106 per node deselected (no causing event), then 100105.
    recorder.seen.clear();
    // At this point b and c are selected and a is not. The others are deselected in tree order
    // before a is selected, so a listener never sees the old and the new selection mixed at the
    // NotifyItemSelected.
    click(nameX(1), lineTop(1) + 2);
    ASSERT_EQ(recorder.notifications(),
              (std::vector<int32_t>{NotifyItemMouse, NotifyItemDeselected, NotifyItemDeselected,
                                    NotifyItemSelected, NotifyItemMouse}));
    EXPECT_EQ(recorder.seen[1].node, b);
    // Deselection as a side effect reports event 0, whereas the Shift toggle above reported
    // EventMouseButton; this lets a listener tell the two apart.
    EXPECT_EQ(recorder.seen[1].event, 0);
    EXPECT_EQ(recorder.seen[2].node, c);
    EXPECT_EQ(recorder.seen[3].node, a);
    EXPECT_EQ(recorder.seen[3].x, nameX(1));
    EXPECT_TRUE(a->selected && !b->selected && !c->selected);

    // A click on a selected node changes nothing; without multiSelect Shift is a plain click.
    recorder.seen.clear();
    click(nameX(1), lineTop(1) + 2);
    EXPECT_EQ(recorder.notifications(), (std::vector<int32_t>{NotifyItemMouse, NotifyItemMouse}));
    tree->setMultiSelect(false);
    click(nameX(1), lineTop(2) + 2, KeyShift);
    EXPECT_TRUE(b->selected && !a->selected);

    // The root deselects everything and leaves no current node; empty space and other buttons select nothing.
    recorder.seen.clear();
    click(nameX(0), lineTop(0) + 2);
    EXPECT_FALSE(b->selected);
    EXPECT_EQ(tree->currentNode(), nullptr);
    EXPECT_EQ(recorder.seen[1].notification, NotifyItemDeselected);
    // The name "a" is a single glyph 6 wide starting at x 20, so 150 is far outside it although
    // the line is the right one.
    EXPECT_FALSE(click(150, lineTop(1) + 2)) << "right of the name: no node";
    recorder.seen.clear();
    // The listener still learns which node was hit, but the press counts as not handled and leaves
    // the selection alone.
    EXPECT_FALSE(button(nameX(1), lineTop(3) + 2, MouseActionDown, 0, MouseButtonRight));
    EXPECT_EQ(recorder.notifications(), std::vector<int32_t>{NotifyItemMouse});
    EXPECT_EQ(recorder.seen[0].node, c);
    EXPECT_FALSE(c->selected);
}

TEST_F(TreeTest, APressOnADragSourceStartsADragOnTheNextMove) {
    TreeNode* a = tree->addNode(tree->root(), "a", 0, false, nullptr);
    // A move without a press before it is not handled and starts nothing.
    EXPECT_FALSE(moveTo(20, 20));
    tree->setDragSource(true);
    button(nameX(1), lineTop(1) + 2, MouseActionDown);
    // The press just arms the drag; the listener is told on the first move after it.
    EXPECT_TRUE(tree->isDragPending());
    recorder.seen.clear();
    EXPECT_TRUE(moveTo(nameX(1) + 5, lineTop(1) + 2));
    ASSERT_EQ(recorder.notifications(), std::vector<int32_t>{NotifyItemDragStart});
    EXPECT_EQ(recorder.seen[0].event, EventMouseMove);
    // The drag start names no node, so a listener has to get the dragged nodes from the tree's
    // state.
    EXPECT_EQ(recorder.seen[0].node, nullptr);
    EXPECT_FALSE(moveTo(nameX(1) + 6, lineTop(1) + 2)) << "one drag per press";

    button(nameX(1), lineTop(1) + 2, MouseActionDown);
    button(nameX(1), lineTop(1) + 2, MouseActionUp);
    EXPECT_FALSE(tree->isDragPending()) << "a release ends it";
    // Arming a drag does not replace the normal effect of the press: the node is selected as well.
    EXPECT_TRUE(a->selected);
}

// --- Drops ------------------------------------------------------------------------------------------------

TEST_F(TreeTest, DropTargetsHighlightOnlyWhatAListenerAccepts) {
    TreeNode* a = tree->addNode(tree->root(), "a", 0, false, nullptr);
    EXPECT_TRUE(dragOver(nameX(1), lineTop(1) + 2)) << "handled also when not a drop target";
    EXPECT_TRUE(recorder.seen.empty());

    tree->setDropTarget(true);
    // The event is handled, but with no hook the listener refuses, so neither the drop record nor
    // the view gets a target.
    EXPECT_TRUE(dragOver(nameX(1), lineTop(1) + 2));
    ASSERT_EQ(recorder.notifications(), std::vector<int32_t>{NotifyItemDragOver});
    EXPECT_EQ(recorder.seen[0].node, a);
    EXPECT_EQ(drop.target, nullptr);
    EXPECT_EQ(tree->dropTargetNode(), nullptr);

    // Taken before any target is accepted, as the baseline for the comparison below; the node is
    // already selected or not as it will be then, so the highlight is the sole difference.
    const uint32_t plain = pixelAt(*paint(), nameX(1) + 1, lineTop(1) + 2);
    recorder.hook = [](int32_t n, const TreeNotification&) { return n == NotifyItemDragOver; };
    dragOver(nameX(1), lineTop(1) + 2);
    EXPECT_EQ(drop.target, tree);
    EXPECT_EQ(tree->dropTargetNode(), a);
    const uint32_t target = pixelAt(*paint(), nameX(1) + 1, lineTop(1) + 2);
    // The pixel is compared by channel, red in bits 16 to 23 and blue in the lowest byte. Red must
    // rise by more than 48 and blue must fall, which leaves the exact blend open.
    EXPECT_GT((target >> 16) & 0xFF, ((plain >> 16) & 0xFF) + 0x30) << "red laid over the name";
    EXPECT_LT(target & 0xFF, plain & 0xFF);

    recorder.seen.clear();
    tree->event(EventDrop, &drop);
    ASSERT_EQ(recorder.notifications(), std::vector<int32_t>{NotifyItemDrop});
    EXPECT_EQ(recorder.seen[0].node, a);
    EXPECT_EQ(recorder.seen[0].event, EventDrop);
    DragEventData finished;
    // The end of the drag clears the target node, so the highlight does not outlive it.
    form->event(EventDragFinished, &finished);
    EXPECT_EQ(tree->dropTargetNode(), nullptr);
}

TEST_F(TreeTest, DraggingNearAnEdgeScrollsOnEveryTick) {
    tree->setDropTarget(true);
    // With the root that is 41 lines of 11, or 451 pixels, more than the 206 of the view, so there
    // is something to scroll.
    for (int i = 0; i < 40; ++i)
        tree->addNode(tree->root(), "node " + std::to_string(i), 0, false, nullptr);
    // The layout has to be current before contentRect() is used to place the test points at the
    // edges.
    tree->updateLayout();
    const Rect content = tree->contentRect();
    struct Case {
        int32_t y;
        int32_t step;
    };
    // The step is 20 less the distance to the edge, so it grows towards the edge: 5 from the top
    // gives 15, 6 from the bottom gives -14, and the middle gives 0. A positive step moves the
    // content down, a negative one up.
    const Case cases[] = {{content.top + 5, 20 - 5}, {100, 0}, {content.bottom - 6, -(20 - 6)}};
    for (const Case& c : cases) {
        dragOver(50, c.y);
        EXPECT_EQ(tree->autoScrollStep(), c.step) << c.y;
    }
    // Timer 1 runs on every tick while the view is in a form.
    const int32_t before = tree->scrollY();
    form->event(EventTimer, nullptr);
    form->event(EventTimer, nullptr);
    EXPECT_EQ(tree->scrollY(), before - 2 * 14);
    MouseCrossingEventData gone{0, 0};
    tree->event(EventMouseLeave, &gone);
    DragEventData finished;
    form->event(EventDragFinished, &finished);
    EXPECT_EQ(tree->autoScrollStep(), 0);
}

// --- Geometry and drawing ---------------------------------------------------------------------------------

TEST_F(TreeTest, DrawsIconsOrAPlusAndFillsSelectedAndMarkedNames) {
    // Lines drawn: root 0, plain 1, folder 2, inner 3.
    TreeNode* root = tree->root();
    TreeNode* plain = tree->addNode(root, "plain", 0, false, nullptr);
    TreeNode* folder = tree->addNode(root, "folder", 0, false, nullptr);
    tree->addNode(folder, "inner", 0, false, nullptr);
    folder->expanded = true;
    folder->selected = true;
    plain->marked = true;

    auto picture = paint();
    // Without frames a "+" is centred in the 10 x 10 box: 2 right and 1 down.
    EXPECT_EQ(decodeGlyphPixel(pixelAt(*picture, iconX(1), lineTop(1) + 1)).code, '+');
    EXPECT_EQ(decodeGlyphPixel(pixelAt(*picture, nameX(1), lineTop(1) + 1)).code, 'p');
    // Glyphs are 6 wide, so 6 to the right of the name's start is the second letter of "inner".
    EXPECT_EQ(decodeGlyphPixel(pixelAt(*picture, nameX(2) + 6, lineTop(3) + 1)).code, 'n');
    // The name "plain" ends long before x 150; the fill of a marked name does not run on across
    // the line.
    EXPECT_EQ(pixelAt(*picture, 150, lineTop(1) + 2), tree->scrollAreaColour());

    // With the icon picture the box is 16 x 16: closed, open (expanded with children) and openWhenSelected.
    tree->setIconPictureId(items::iconPicture);
    plain->closedFrame = 1;
    plain->openFrame = 2;
    folder->closedFrame = 3;
    folder->openFrame = 4;
    root->closedFrame = root->openFrame = 0;
    picture = paint();
    // One more than the 16 pixel box, just as 11 is one more than the box of 10.
    const int32_t bigLine = 17;
    // Reads the centre of the icon box. The picture is captured by reference, so the same helper
    // reads the new picture after each repaint.
    auto frameAt = [&](int32_t depth, int32_t n) {
        return pixelAt(*picture, left + depth * 4 + 8, top + n * bigLine + 8);
    };
    EXPECT_EQ(frameAt(1, 1), items::frameColour(items::iconPicture, 1));
    EXPECT_EQ(frameAt(1, 2), items::frameColour(items::iconPicture, 4));
    folder->expanded = false;
    // plain has no children, so its open frame can come from the selection alone. folder is
    // selected too but lacks this flag, and shows its closed frame 3 once collapsed.
    plain->openWhenSelected = true;
    plain->selected = true;
    picture = paint();
    EXPECT_EQ(frameAt(1, 1), items::frameColour(items::iconPicture, 2)) << "open while selected";
    EXPECT_EQ(frameAt(1, 2), items::frameColour(items::iconPicture, 3));
}

TEST_F(TreeTest, MeasuresTheContentAndScrollsANodeToTheMiddle) {
    TreeNode* root = tree->root();
    TreeNode* folder = tree->addNode(root, "folder", 0, false, nullptr);
    TreeNode* inner = tree->addNode(folder, "a long inner name", 0, false, nullptr);
    int32_t width = 0;
    int32_t height = 0;
    tree->contentSize(width, height);
    // The widest name counts: "folder" has 6 glyphs of 6, plus 4 for depth 1, plus 13 in front of
    // the name, which makes 53. "<root>" is as long but not indented.
    EXPECT_EQ(width, 6 * 6 + 4 + 3 + 10);
    EXPECT_EQ(height, 2 * line);
    folder->expanded = true;
    // The flag was set straight on the node, so the view has to be told before it is measured
    // again.
    tree->invalidate(0);
    tree->contentSize(width, height);
    // Now the inner name is widest: 17 glyphs make 102, plus 8 for depth 2 and 13, which is 123.
    EXPECT_EQ(width, 17 * 6 + 8 + 3 + 10);
    EXPECT_EQ(height, 3 * line);
    tree->setShowRoot(false);
    tree->contentSize(width, height);
    EXPECT_EQ(height, 3 * line) << "the hidden root's line still counts";

    for (int i = 0; i < 60; ++i)
        tree->addNode(inner, "leaf " + std::to_string(i), 0, false, nullptr);
    TreeNode* leaf = inner->child(40);
    // Without leave to expand, a node under a collapsed parent cannot be scrolled to and the call
    // reports failure; with true the parents are opened first.
    EXPECT_FALSE(tree->scrollToNode(leaf, false)) << "inner is collapsed";
    EXPECT_FALSE(tree->scrollToNode(nullptr, true));
    EXPECT_TRUE(tree->scrollToNode(leaf, true));
    EXPECT_TRUE(inner->expanded);
    // With the root hidden leaf is the 43rd line drawn, yet its offset counts the root's line too.
    const int32_t contentHeight = tree->contentRect().bottom - tree->contentRect().top;
    // Counted from 0 with the root, the lines are root 0, folder 1, inner 2, leaf 0 at 3 and leaf
    // 40 at 43, so the offset is half the content height less 473.
    EXPECT_EQ(tree->scrollY(), contentHeight / 2 - 43 * line);
    const int32_t y = tree->contentRect().top + tree->scrollY() + 42 * line + 2;
    const TreeView::Hit hit = tree->hitTest(nameX(3), y);
    EXPECT_EQ(hit.node, leaf);
    EXPECT_FALSE(hit.onIcon);
    EXPECT_TRUE(tree->hitTest(iconX(3), y).onIcon);
    // "leaf 40" is 7 glyphs or 42 pixels wide, so 54 pixels from its start is past the end.
    EXPECT_EQ(tree->hitTest(nameX(3) + 9 * 6, y).node, nullptr) << "right of the name";
}

TEST_F(TreeTest, TheCaptureLostEndsPagingOnTheScrollBar) {
    for (int i = 0; i < 60; ++i)
        tree->addNode(tree->root(), "node " + std::to_string(i), 0, false, nullptr);
    paint();
    const Rect track = tree->verticalTrack();
    ASSERT_FALSE(track.isEmpty());
    // The view is not scrolled yet, so a press near the lower end of the track lands below the
    // thumb and starts paging.
    button(track.left + 2, track.bottom - 3, MouseActionDown);
    ASSERT_TRUE(tree->isRepeating());
    // Read after the press, so the page it scrolled at once is already included.
    const int32_t paged = tree->scrollY();
    form->event(NotifyActivated, nullptr);
    EXPECT_FALSE(tree->isRepeating());
    for (int i = 0; i < 12; ++i)
        form->event(EventTimer, nullptr);
    EXPECT_EQ(tree->scrollY(), paged) << "no more pages once the capture is gone";
}

// --- The record -------------------------------------------------------------------------------------------

TEST_F(TreeTest, WritesVersionFourAndReadsTheOlderOnes) {
    // Neither view here belongs to a form: writing and reading the record needs no resources.
    TreeView original;
    original.setBounds(Rect{1, 2, 30, 40});
    original.setMultiSelect(true);
    original.setLineSpacing(2);
    original.setIconGap(5);
    original.setIndent(9);
    original.setIconPictureId(items::iconPicture);
    original.setScrollAreaColour(0xFF102030);
    original.setScrollBarColour(0xFF405060);
    original.setSelectionColour(0x80112233);
    original.setMarkColour(0x80445566);
    original.setTextStyleId(items::codedStyle);
    const auto bytes = recordBytes([&](BinaryStream& s) { return original.write(s); });

    TreeView copy;
    ByteBuffer buffer(bytes);
    BinaryStream stream(buffer);
    ASSERT_TRUE(copy.read(stream));
    EXPECT_EQ(copy.bounds(), original.bounds());
    EXPECT_TRUE(copy.multiSelect());
    EXPECT_EQ(copy.lineSpacing(), 2u);
    EXPECT_EQ(copy.iconGap(), 5u);
    EXPECT_EQ(copy.indent(), 9u);
    EXPECT_EQ(copy.iconPictureId(), items::iconPicture);
    EXPECT_EQ(copy.scrollAreaColour(), 0xFF102030u);
    EXPECT_EQ(copy.scrollBarColour(), 0xFF405060u);
    EXPECT_EQ(copy.selectionColour(), 0x80112233u);
    EXPECT_EQ(copy.markColour(), 0x80445566u);
    EXPECT_EQ(copy.textStyleId(), items::codedStyle);
    // Writing the copy again and comparing the bytes also covers stored values that have no check
    // of their own above.
    EXPECT_EQ(recordBytes([&](BinaryStream& s) { return copy.write(s); }), bytes);

    // The control part is 4 + 16 + 1 + 4 + 4 bytes; the tree's own part follows.
    const size_t controlPart = 29;
    // Builds a record of another version from the one just written: the control part, the given
    // version number, then the first ownBytes bytes that follow the version in the tree's part.
    // The 4 skipped are the original version number.
    auto oldRecord = [&](int32_t version, size_t ownBytes) {
        std::vector<uint8_t> record(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(controlPart));
        // Written through a stream rather than by hand, so that the number has the byte order the
        // reader expects.
        const auto v = recordBytes([&](BinaryStream& s) {
            s.writeInt32(version);
            return s.isGood();
        });
        record.insert(record.end(), v.begin(), v.end());
        record.insert(record.end(), bytes.begin() + static_cast<ptrdiff_t>(controlPart + 4),
                      bytes.begin() + static_cast<ptrdiff_t>(controlPart + 4 + ownBytes));
        return record;
    };
    struct Case {
        int32_t version;
        size_t ownBytes;
        int32_t style;
        uint32_t indent;
    };
    // Version 3 has no reserved flag: its "1" and the style follow the mark colour directly.
    std::vector<uint8_t> v3 = oldRecord(3, 33);
    const auto tail = recordBytes([](BinaryStream& s) {
        s.writeInt32(1);
        s.writeInt32(items::codedStyle);
        return s.isGood();
    });
    v3.insert(v3.end(), tail.begin(), tail.end());
    const Case cases[] = {
        {2, 33, 0, 9}, {5, 0, 0, TreeView::defaultIndent}, {1, 0, 0, TreeView::defaultIndent}};
    {
        TreeView view;
        ByteBuffer b(v3);
        BinaryStream s(b);
        ASSERT_TRUE(view.read(s));
        EXPECT_EQ(view.textStyleId(), items::codedStyle);
        EXPECT_EQ(view.indent(), 9u);
        // The reader must stop exactly at the end of the record, or whatever follows it in a
        // stream would be read from the wrong place.
        EXPECT_EQ(b.tell(), static_cast<int64_t>(v3.size()));
    }
    for (const Case& c : cases) {
        const auto record = oldRecord(c.version, c.ownBytes);
        TreeView view;
        ByteBuffer b(record);
        BinaryStream s(b);
        // Version 2 has the values up to the mark colour but no style, so indent is 9 and style 0.
        // For versions 1 and 5 the record ends after the number: reading succeeds, takes nothing
        // more and leaves the defaults.
        EXPECT_TRUE(view.read(s)) << c.version;
        EXPECT_EQ(view.textStyleId(), c.style) << c.version;
        EXPECT_EQ(view.indent(), c.indent) << c.version;
        EXPECT_EQ(b.tell(), static_cast<int64_t>(record.size())) << c.version;
    }
    // A record that stops early fails.
    const std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 3);
    TreeView view;
    ByteBuffer b(cut);
    BinaryStream s(b);
    EXPECT_FALSE(view.read(s));
}

// This tree already holds a style and an icon picture when the record is read over it, so the old
// uses must be released and the new ones acquired, each once.
TEST_F(TreeTest, ReadingARecordInAFormKeepsTheResourcesBalanced) {
    tree->setIconPictureId(items::iconPicture);
    const auto bytes = recordBytes([&](BinaryStream& s) { return tree->write(s); });
    ByteBuffer buffer(bytes);
    BinaryStream stream(buffer);
    EXPECT_TRUE(tree->read(stream));
    // The resources are there directly after the read, without adding the tree to the form again.
    EXPECT_NE(tree->iconPicture(), nullptr);
    EXPECT_NE(tree->textStyle(), nullptr);
    // TearDown finds every use given back.
}

} // namespace
