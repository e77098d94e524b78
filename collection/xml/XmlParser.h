#pragma once
// The hardened DOM parser behind XmlDocument::load. Files come from anywhere (a foreign playlist, a music
// library written by another program), so it never loads an external DTD or entity (they read as empty),
// limits entity expansion (a "billion laughs" file fails fast and small), refuses long internal entity
// texts, and records the first error: a file that is not wholly well-formed fails instead of giving a
// part of a document. Reads the file through the program's own File layer, so the path is never taken as
// a URL. One thread; the parser owns the document it produced.

#include "collection/xml/XmlInput.h"
#include "gp/src/Common/Path.h"

#include <memory>
#include <string>

#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
class XercesDOMParser;
XERCES_CPP_NAMESPACE_END

class XmlParser {
public:
    // Entity references expanded in one document, and the longest internal entity text.
    static constexpr size_t maxEntityExpansions = xmlMaxEntityExpansions;
    static constexpr size_t maxEntityText = xmlMaxEntityText;

    XmlParser();
    ~XmlParser();
    XmlParser(const XmlParser&) = delete;
    XmlParser& operator=(const XmlParser&) = delete;

    // The document, or null with error() saying why. The parser keeps ownership.
    XERCES_CPP_NAMESPACE::DOMDocument* parse(const Path& file);
    const std::string& error() const { return error_; }

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
    std::string error_;
};
