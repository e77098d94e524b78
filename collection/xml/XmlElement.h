#pragma once
// A cursor on one node of an XmlDocument: moves to the first child element, the next sibling element and
// the parent, reads and writes attributes as texts (the typed forms are those of XmlItem), appends child
// elements. Copying a cursor copies the position. A cursor must not outlive its document; one thread.

#include "collection/xml/XmlItem.h"

#include <xercesc/util/XercesDefs.hpp>

#include <string>

XERCES_CPP_NAMESPACE_BEGIN
class DOMNode;
XERCES_CPP_NAMESPACE_END

class XmlElement : public XmlItem {
public:
    XmlElement() = default;
    XmlElement(const XmlElement&) = default;
    XmlElement& operator=(const XmlElement&) = default;
    ~XmlElement() override = default;

    // An element carries no value of its own: null, and setValue does nothing.
    const char* value() const override { return nullptr; }
    void setValue(const char*) override {}

    // The text when the element has exactly one child node and it is text; "" otherwise.
    virtual void getText(std::string& out) const;
    virtual void getName(std::string& out) const;

    bool isNamed(const char* name) const;
    // Each move leaves the cursor where it was and returns false when there is nowhere to go.
    bool firstChild();
    bool nextElement();
    bool toParent();
    // Appends an element (with a text child when text is given) as the last child; out, when given, is set
    // to it (pass the cursor itself to descend). False when the cursor is not on a node.
    bool appendChild(const char* name, const char* text, XmlElement* out);
    // False when the node is not an element or has no such attribute; an empty value gives "" and true.
    bool getAttribute(const char* name, XmlItem& out) const;
    // Sets (or replaces) the attribute with value.value(), "" when that is null.
    bool setAttribute(const char* name, const XmlItem& value);
    // The same for a text at hand, without going through an item.
    bool setAttribute(const char* name, const std::string& text);

    bool isNull() const { return node_ == nullptr; }
    XERCES_CPP_NAMESPACE::DOMNode* node() const { return node_; }
    void setNode(XERCES_CPP_NAMESPACE::DOMNode* node) { node_ = node; }

private:
    XERCES_CPP_NAMESPACE::DOMNode* node_ = nullptr;
};
