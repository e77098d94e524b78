/*
 * Walks and edits DOM nodes through a bare pointer that the cursor does not own, converting
 * between the program's local text and the UTF-16 of Xerces at each call. Moves look for their
 * target first and change the pointer only when there is one. DOM exceptions raised by an edit
 * become a false result.
 */
#include "collection/xml/XmlElement.h"

#include "collection/xml/XmlText.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/XMLString.hpp>

using namespace XERCES_CPP_NAMESPACE;

namespace {

// Begins with the given node itself, so callers pass the first candidate. Skips the text nodes
// that line breaks and indentation leave between elements.
DOMNode* nextElementFrom(DOMNode* node) {
    while (node != nullptr && node->getNodeType() != DOMNode::ELEMENT_NODE)
        node = node->getNextSibling();
    return node;
}

// Guards the cast: after toParent from the root element the cursor stands on the document node,
// which has no attributes.
DOMElement* asElement(DOMNode* node) {
    if (node == nullptr || node->getNodeType() != DOMNode::ELEMENT_NODE) return nullptr;
    return static_cast<DOMElement*>(node);
}

} // namespace

void XmlElement::getText(std::string& out) const {
    out.clear();
    if (node_ == nullptr) return;
    DOMNode* child = node_->getFirstChild();
    // Mixed content gives no text: in <a>x<b/></a> the element a has two children, so the result
    // is "".
    if (child == nullptr || child->getNextSibling() != nullptr) return;
    if (child->getNodeType() != DOMNode::TEXT_NODE) return;
    xmlToLocal(child->getNodeValue(), out);
}

void XmlElement::getName(std::string& out) const {
    out.clear();
    if (node_ != nullptr) xmlToLocal(node_->getNodeName(), out);
}

bool XmlElement::isNamed(const char* name) const {
    if (node_ == nullptr || name == nullptr) return false;
    std::u16string wanted = xmlFromLocal(name);
    // Compared exactly, so case matters.
    return XMLString::equals(node_->getNodeName(), xmlChars(wanted));
}

bool XmlElement::firstChild() {
    if (node_ == nullptr) return false;
    DOMNode* child = nextElementFrom(node_->getFirstChild());
    if (child == nullptr) return false;
    node_ = child;
    return true;
}

bool XmlElement::nextElement() {
    if (node_ == nullptr) return false;
    DOMNode* sibling = nextElementFrom(node_->getNextSibling());
    if (sibling == nullptr) return false;
    node_ = sibling;
    return true;
}

// From the root element this reaches the document node; the next call finds no parent and returns
// false.
bool XmlElement::toParent() {
    if (node_ == nullptr || node_->getParentNode() == nullptr) return false;
    node_ = node_->getParentNode();
    return true;
}

bool XmlElement::appendChild(const char* name, const char* text, XmlElement* out) {
    if (node_ == nullptr || name == nullptr) return false;
    // A document node has no owner document, so it is used as the document itself.
    DOMDocument* document = node_->getNodeType() == DOMNode::DOCUMENT_NODE ? static_cast<DOMDocument*>(node_)
                                                                           : node_->getOwnerDocument();
    try {
        DOMElement* element = document->createElement(xmlChars(xmlFromLocal(name)));
        if (text != nullptr) element->appendChild(document->createTextNode(xmlChars(xmlFromLocal(text))));
        // Also throws when a second root element is added to a document node, which then returns
        // false.
        node_->appendChild(element);
        // Comes last because out may be this very cursor, whose old node is still needed as the
        // parent above.
        if (out != nullptr) out->node_ = element;
    } catch (const DOMException&) {
        return false; // a name that XML does not allow
    }
    return true;
}

bool XmlElement::getAttribute(const char* name, XmlItem& out) const {
    DOMElement* element = asElement(node_);
    if (element == nullptr || name == nullptr) return false;
    // Asks for the node rather than the value, since the value of a missing attribute would look
    // the same as an empty one.
    const DOMAttr* attribute = element->getAttributeNode(xmlChars(xmlFromLocal(name)));
    if (attribute == nullptr) return false;
    out.setValue(xmlToLocal(attribute->getValue()).c_str());
    return true;
}

bool XmlElement::setAttribute(const char* name, const std::string& text) {
    DOMElement* element = asElement(node_);
    if (element == nullptr || name == nullptr) return false;
    try {
        element->setAttribute(xmlChars(xmlFromLocal(name)), xmlChars(xmlFromLocal(text)));
    } catch (const DOMException&) {
        return false;
    }
    return true;
}

bool XmlElement::setAttribute(const char* name, const XmlItem& value) {
    const char* text = value.value();
    return setAttribute(name, std::string(text != nullptr ? text : ""));
}
