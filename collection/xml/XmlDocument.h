#pragma once
// One XML file in memory: loaded from a file (through the hardened parser), or created with a root element
// and saved pretty-printed as UTF-8 with line feeds. Every XML reader and writer of the program walks it
// with XmlElement cursors. Holds at most one document; load and create release the previous one.
// Not copied; one thread at a time (the GUI thread, or a job thread while the GUI waits). The XML layer
// must be started (xmlInit) for as long as a document is used.

#include "collection/xml/XmlElement.h"

#include <cstdint>
#include <memory>
#include <string>

class Path;
class XmlParser;

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
XERCES_CPP_NAMESPACE_END

class XmlDocument {
public:
    XmlDocument();
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // False, and no document, when the file is missing, cannot be read or is not wholly well-formed: a
    // damaged file never yields part of its contents.
    bool load(const Path& file);
    // A new document with that root element (no namespace, no document type).
    bool create(const char* rootName);
    // Index 0 is the document element, whatever comments, processing instructions or document type come
    // before it. False without a document or such an element.
    bool root(XmlElement& out, int32_t index) const;
    // Writes the document to file through a temporary file that replaces it only when complete (the path
    // must carry a FileType). False when the file cannot be written, the document cannot be serialised or
    // a write falls short; the old file then stands as it was.
    bool save(const Path& file);
    void release();

    // Why the last load or save failed; "" after a success.
    const std::string& error() const { return error_; }

private:
    XERCES_CPP_NAMESPACE::DOMDocument* created_ = nullptr;
    XERCES_CPP_NAMESPACE::DOMDocument* document_ = nullptr; // created_, or owned by parser_
    std::unique_ptr<XmlParser> parser_;
    std::string error_;
};
