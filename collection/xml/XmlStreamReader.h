#pragma once
// Reads an XML file from start to end as a stream of events (the XML library's SAX2 reader), for files too
// large to hold as a document: nothing of the document is kept but the element being read. The reader is
// hardened exactly as XmlDocument::load is (XmlInput.h: no external DTD or entity, bounded entity
// expansion and entity texts, the first error ends the read), and it hands out the same texts: attribute
// values and names as the document layer gives them. Files of the plain form the program writes are read
// without the library (XmlPlainReader.h), all others through it. A handler hears events for the part of a
// file read before an error too: it must keep what it gathers apart until read() has returned true. One
// thread; the XML layer must be started.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

class Path;

// One attribute of an element as read: its name and its value in UTF-8, as the document layer gives them.
struct XmlStreamAttribute {
    std::string_view name;
    std::string_view value;
};

// Whether a name read equals an ASCII name. Asked for every element and attribute of a large file, so done
// without measuring the wanted name first.
inline bool sameXmlName(std::string_view name, const char* wanted) {
    for (char c : name) {
        if (*wanted == '\0' || c != *wanted) return false;
        ++wanted;
    }
    return *wanted == '\0';
}

// The element at hand in XmlStreamHandler::startElement: its name and attributes, valid during the call.
class XmlStreamElement {
public:
    XmlStreamElement(std::string_view name, const XmlStreamAttribute* attributes, size_t count)
        : name_(name), attributes_(attributes), count_(count) {}

    // name is ASCII.
    bool isNamed(const char* name) const { return sameXmlName(name_, name); }
    // False when the element has no such attribute (name is ASCII); out receives the value as
    // XmlElement::getAttribute gives it ("" for an empty one).
    bool attribute(const char* name, std::string& out) const;

private:
    std::string_view name_;
    const XmlStreamAttribute* attributes_;
    size_t count_;
};

class XmlStreamHandler {
public:
    virtual ~XmlStreamHandler() = default;
    // Comes before the first event of each pass over the file. The reader may begin a file again from its
    // start (when its quick reading meets a form it leaves to the XML library, XmlPlainReader.h): a handler
    // that gathers drops here whatever it heard before.
    virtual void startDocument() {}
    virtual void startElement(const XmlStreamElement& element) = 0;
    virtual void endElement() = 0;
    // Character data of element content, as the document layer would gather it into text nodes. A run of
    // calls with no other event between them is one text node; a piece may end inside a surrogate pair.
    virtual void characters(const char16_t* text, size_t length) = 0;
    // A node of element content that is neither an element nor text: a comment, a processing
    // instruction or a CDATA section (whose characters are not reported).
    virtual void otherNode() = 0;
};

class XmlStreamReader {
public:
    XmlStreamReader();
    ~XmlStreamReader();
    XmlStreamReader(const XmlStreamReader&) = delete;
    XmlStreamReader& operator=(const XmlStreamReader&) = delete;

    // True when the whole file was read and is well-formed; false with error() saying why otherwise.
    bool read(const Path& file, XmlStreamHandler& handler);
    const std::string& error() const { return error_; }

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
    std::string error_;
};
