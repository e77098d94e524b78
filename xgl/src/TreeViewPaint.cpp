// The tree view's geometry: its lines, their drawing, the hit test and scrolling to a node.

#include "xgl/src/TreeView.h"

#include "xgl/src/Clamp32.h"
#include "xgl/src/TextStyle.h"

#include "uia/src/Picture.h"
#include "uia/src/PictureStateSaver.h"

#include <algorithm>

namespace {

// Spacing values come from form records; a few screens' worth is the most any of them can mean.
constexpr int64_t maximumSpacing = 1 << 16;

// An unsigned record value may be as large as 4294967295; capped at 65536 it can be added and
// multiplied by a depth in 64 bits without overflow.
int64_t spacing(uint32_t pixels) {
    return std::min<int64_t>(pixels, maximumSpacing);
}

} // namespace

// Box and text sizes fall back to defaults without an icon or a style. A line is as high as the
// taller of the two plus the spacing: text 12, box 16 and spacing 2 give 18. It is at least 1, so
// forEachLine moves down with each node.
TreeView::Geometry TreeView::geometry() const {
    Geometry g{defaultBoxSize, defaultBoxSize, defaultTextHeight, 1};
    if (icon_) {
        g.boxWidth = clamp32(std::min<int64_t>(icon_->frameWidth(), maximumSpacing));
        g.boxHeight = clamp32(std::min<int64_t>(icon_->frameHeight(), maximumSpacing));
    }
    if (const TextStyle* style = style_.object()) g.textHeight = style->height();
    g.line = clamp32(std::max<int64_t>(1, std::max(g.textHeight, g.boxHeight) + spacing(lineSpacing_)));
    return g;
}

int32_t TreeView::textWidth(const TreeNode& node) const {
    const TextStyle* style = style_.object();
    return style ? style->measure(node.name(), -1) : 0;
}

// The visible lines from the root's (or, with the root hidden, from the first top-level node's) down:
// f(node, line top) for each until f returns false. f must not change the tree.
template <class F> void TreeView::forEachLine(F f) {
    const int64_t line = geometry().line;
    // Scrolling is added to the content's top, so a negative scrollY() moves the lines up.
    int64_t top = int64_t{contentRect().top} + scrollY();
    std::vector<const TreeNode*> stack;
    if (showRoot_) {
        stack.push_back(&root_);
    } else {
        // Pushed last to first, so the first child is popped first and the lines come out in
        // display order. With the root hidden its children are listed whether or not it is
        // expanded.
        for (size_t i = root_.childCount(); i-- > 0;)
            stack.push_back(root_.child(i));
    }
    while (!stack.empty()) {
        const TreeNode* node = stack.back();
        stack.pop_back();
        if (!f(*node, top)) return;
        top += line;
        if (!node->expanded) continue;
        for (size_t i = node->childCount(); i-- > 0;)
            stack.push_back(node->child(i));
    }
}

// Measures the visible lines once and keeps the result until contentKnown_ is cleared. The width
// is the widest indented name plus the box and its gap. With the root hidden, three visible lines
// of height 18 give 4 * 18 = 72.
void TreeView::contentSize(int32_t& width, int32_t& height) {
    if (!contentKnown_) {
        const Geometry g = geometry();
        int64_t widest = 0;
        int64_t lines = showRoot_ ? 0 : 1; // the hidden root's line still counts
        forEachLine([&](const TreeNode& node, int64_t) {
            widest = std::max(widest, int64_t{textWidth(node)} + spacing(indent_) * node.depth());
            ++lines;
            return true;
        });
        contentWidth_ = clamp32(widest + spacing(iconGap_) + g.boxWidth);
        contentHeight_ = clamp32(lines * g.line);
        contentKnown_ = true;
    }
    width = contentWidth_;
    height = contentHeight_;
}

int32_t TreeView::lineHeight() {
    return geometry().line;
}

void TreeView::paint(Picture& picture) {
    // Names, styles and flags may have changed directly since the last paint.
    contentKnown_ = false;
    const Rect& b = bounds();
    picture.fillArea(b.left, b.top, clamp32(int64_t{b.right} - b.left), clamp32(int64_t{b.bottom} - b.top),
                     scrollAreaColour());
    SubForm::paint(picture);
    PictureStateSaver saver(picture);
    Rect clip = contentRect();
    // Nothing of the lines can show when the caller's clip misses the content. The saver above
    // puts the picture's own clip back on every way out.
    if (picture.isClipping() && !intersectRects(clip, picture.clipRect(), clip)) return;
    if (clip.isEmpty()) return;
    picture.setClipRect(clip);
    const Geometry g = geometry();
    const int64_t left = int64_t{contentRect().left} + scrollX();
    forEachLine([&](const TreeNode& node, int64_t top) {
        // Lines come from top to bottom, so the first one below the clip ends the walk. Those
        // wholly above it are passed over but still advance the position.
        if (top >= clip.bottom) return false;
        if (top + g.line > clip.top)
            drawLine(picture, node, clamp32(left + spacing(indent_) * node.depth()), clamp32(top), g);
        return true;
    });
}

void TreeView::drawLine(Picture& picture, const TreeNode& node, int32_t x, int32_t y, const Geometry& g) {
    const TextStyle* style = style_.object();
    const bool open = (node.expanded && node.hasChildren()) || (node.openWhenSelected && node.selected);
    const int32_t frame = open ? node.openFrame : node.closedFrame;
    // A negative frame means no picture: a plus sign takes its place, centred in the box, provided
    // the text is lower than the box. A box 16 wide and a plus 6 wide put it 5 pixels in; a plus
    // too wide for the box starts at x.
    if (frame >= 0) {
        if (icon_) picture.drawFrame(x, y, *icon_, frame, nullptr);
    } else if (style && g.textHeight < g.boxHeight) {
        const int32_t plusWidth = style->measure("+", -1);
        const int32_t plusX = plusWidth < g.boxWidth ? x + (g.boxWidth - plusWidth) / 2 : x;
        const int32_t plusY = y + (g.boxHeight - g.textHeight) / 2;
        style->draw(picture, plusX, plusY, 0, 0, plusWidth, g.textHeight, "+", false);
    }
    const int32_t textX = clamp32(int64_t{x} + g.boxWidth + spacing(iconGap_));
    // The shift rounds down, also below zero: a box of 9 and a text of 12 give -2, where a
    // division would give -1. Text taller than its box therefore starts above y.
    const int32_t textY = y + ((g.boxHeight - g.textHeight) >> 1);
    const int32_t width = textWidth(node);
    // The order decides what lies on top: selection, then mark, then the name, and the drop colour
    // last, over the name.
    if (node.selected) picture.fillArea(textX, textY, width, g.textHeight, selectionColour_);
    if (node.marked) picture.fillArea(textX, textY, width, g.textHeight, markColour_);
    if (style) {
        if (node.selected || node.marked)
            style->drawFilled(picture, textX, textY, 0, 0, width, g.textHeight, node.name(), false);
        else
            style->draw(picture, textX, textY, 0, 0, width, g.textHeight, node.name(), false);
    }
    if (&node == dropNode_) picture.fillArea(textX, textY, width, g.textHeight, dropTargetColour);
}

// Finds the one line that contains y, then checks x against it. The indent to the left and the
// space behind the name hit nothing. The gap after the box counts as icon: with the box at 20,
// width 16 and gap 4, x from 20 to 39 is on the icon and the name starts at 40.
TreeView::Hit TreeView::hitTest(int32_t x, int32_t y) {
    const Rect& content = contentRect();
    if (x < content.left || x >= content.right || y < content.top || y >= content.bottom) return {};
    const Geometry g = geometry();
    const int64_t left = int64_t{content.left} + scrollX();
    Hit hit;
    forEachLine([&](const TreeNode& node, int64_t top) {
        if (y >= top + g.line) return true;
        // Reached only above the first line, when the content is scrolled down from the top.
        if (y < top) return false;
        const int64_t x0 = left + spacing(indent_) * node.depth();
        const int64_t iconEnd = x0 + g.boxWidth + spacing(iconGap_);
        if (x >= x0 && x < iconEnd + textWidth(node)) {
            // The walk hands out const nodes, but they belong to this view's own tree, which is
            // not const here.
            hit.node = const_cast<TreeNode*>(&node);
            hit.onIcon = x < iconEnd;
        }
        return false;
    });
    return hit;
}

// Returns false for a node outside this tree, and for one under a collapsed ancestor unless
// expandPath opens the way. The ancestors are expanded, the node itself is not.
bool TreeView::scrollToNode(TreeNode* node, bool expandPath) {
    if (!node || !root_.contains(node)) return false;
    if (expandPath) {
        for (TreeNode* ancestor = node->parent_; ancestor; ancestor = ancestor->parent_)
            ancestor->expanded = true;
        structureChanged();
    }
    // The offset counts lines from the root's, also when the root is hidden.
    int64_t index = 0;
    // The root's line is number 0 and needs no search; a hidden root would never turn up in the
    // walk.
    if (node != &root_) {
        bool found = false;
        int64_t counted = 0;
        forEachLine([&](const TreeNode& line, int64_t) {
            if (&line == node) {
                found = true;
                return false;
            }
            ++counted;
            return true;
        });
        if (!found) return false;
        index = counted + (showRoot_ ? 0 : 1);
    }
    // Expanding may have made the content taller, so it is measured afresh and laid out before the
    // scroll position is set.
    contentKnown_ = false;
    updateLayout();
    const int64_t offset = index * geometry().line;
    const int64_t height = int64_t{contentRect().bottom} - contentRect().top;
    scrollTo(scrollX(), clamp32(height / 2 - offset));
    invalidate(0);
    return true;
}
