#pragma once
// Writes an XML document element by element straight into a byte stream, with the same bytes that
// XmlDocument::save gives for the same elements, attributes and texts: the XML declaration of the document
// layer, pretty-printed lines, attributes in the byte order of their names, the same escaping and
// character conversion, and the serialiser's rules for where line ends and indentation go around text
// content. Nothing of the document is kept: a large collection goes out through a buffer of 64 KB.
// One thread; the stream stays the caller's and must outlive the writer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ByteStream;

class XmlStreamWriter {
public:
    explicit XmlStreamWriter(ByteStream& out);
    XmlStreamWriter(const XmlStreamWriter&) = delete;
    XmlStreamWriter& operator=(const XmlStreamWriter&) = delete;

    // Opens an element inside the current one (the first is the document element). The names of elements
    // and attributes are kept as pointers: they must stay valid until the element is ended (literals).
    void startElement(const char* name);
    // An attribute of the element just started, in any order; a second value for a name replaces the first.
    void attribute(const char* name, std::string_view value);
    // A text node as the next child of the current element ("" too: the element then is not empty).
    void text(std::string_view content);
    void endElement();

    // Ends the document (every element must be closed) and hands the rest of the bytes to the stream.
    // False when a write to the stream fell short, now or before.
    bool finish();

private:
    struct Open {
        const char* name;
        int64_t line;     // the output line the start tag is on
        bool hasChildren; // the start tag is closed with ">"
    };
    struct Attribute {
        const char* name;
        std::string value;
    };

    void closeStartTag(bool withChildren);
    void newLine();
    void indent(size_t level);
    void flushIfFull();
    void flush();

    ByteStream& out_;
    std::string buffer_;
    std::vector<Open> open_;
    std::vector<Attribute> attributes_; // of the start tag not yet closed; values reused
    size_t attributeCount_ = 0;
    bool tagOpen_ = false;
    int64_t line_ = 0;
    // The serialiser's memory of the last text node: whether it ended a line itself, and how many
    // characters followed its last line end (they count against the next indentation).
    bool textEndedLine_ = false;
    size_t textIndent_ = 0;
    bool failed_ = false;
};
