/*
 * Builds a DOM tree by parsing a file or from a root name, and writes it back through the Xerces
 * serialiser. The tree belongs either to the parser that read it or to this object, and release
 * frees whichever it is before another takes its place. Xerces exceptions caught here become a
 * false result with an error text, except running out of memory, which goes on to the caller as
 * std::bad_alloc. Saving leaves the tree in memory as it was.
 */
#include "collection/xml/XmlDocument.h"

#include "collection/xml/XmlLayer.h"
#include "collection/xml/XmlParser.h"
#include "collection/xml/XmlText.h"
#include "gp/src/Common/File.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/XMLFormatter.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLException.hpp>

#include <new>

using namespace XERCES_CPP_NAMESPACE;

namespace {

const XMLCh core[] = {'C', 'o', 'r', 'e', 0};
// The feature asked of the registry when saving; an implementation with it can be cast to
// DOMImplementationLS.
const XMLCh loadSave[] = {'L', 'S', 0};
const XMLCh utf8[] = {'U', 'T', 'F', '-', '8', 0};
const XMLCh lineFeed[] = {'\n', 0};

// The serialiser's bytes go straight to the file: no second copy of a large collection in memory.
class FileTarget : public XMLFormatTarget {
public:
    explicit FileTarget(File& file) : file_(file) {}
    void writeChars(const XMLByte* const bytes, const XMLSize_t count, XMLFormatter* const) override {
        // The serialiser gets no result from this call, so a short write is marked on the file and
        // makes the save fail when the file is closed.
        if (file_.write(bytes, count) != count) file_.fail();
    }
    void flush() override {}

private:
    File& file_;
};

class SerialiserErrors : public DOMErrorHandler {
public:
    // True lets the serialiser go on after a warning. Anything worse stops it, and the first
    // message is kept as the reason.
    bool handleError(const DOMError& e) override {
        if (e.getSeverity() == DOMError::DOM_SEVERITY_WARNING) return true;
        if (message.empty()) message = xmlToLocal(e.getMessage());
        return false;
    }
    std::string message;
};

// A File destroyed while open commits what it holds: an exception on the way must drop the temporary file.
struct DropUnlessClosed {
    File& file;
    // Runs on every way out; on the ordinary returns the file is already closed by then.
    ~DropUnlessClosed() { file.fail(); }
};

// Xerces objects made by a factory are given back with release(), not delete; this does so when an
// exception leaves the block too.
template <typename T> struct Released {
    T* object;
    ~Released() {
        if (object != nullptr) object->release();
    }
};

} // namespace

XmlDocument::XmlDocument() = default;

XmlDocument::~XmlDocument() {
    release();
}

// document_ is only a second pointer to a tree owned by parser_ or created_, so it is cleared and
// never released itself. Cursors into the old tree are invalid afterwards.
void XmlDocument::release() {
    parser_.reset();
    if (created_ != nullptr) created_->release();
    created_ = nullptr;
    document_ = nullptr;
}

bool XmlDocument::load(const Path& file) {
    release();
    error_.clear();
    if (!xmlReady()) {
        error_ = "the XML layer is not started";
        return false;
    }
    // Held locally until the parse succeeds: on failure it goes away with whatever it built, and
    // this object stays empty. On success it must be kept, as it owns the tree.
    auto parser = std::make_unique<XmlParser>();
    DOMDocument* document = parser->parse(file);
    if (document == nullptr) {
        error_ = parser->error();
        return false;
    }
    parser_ = std::move(parser);
    document_ = document;
    return true;
}

bool XmlDocument::create(const char* rootName) {
    release();
    error_.clear();
    if (!xmlReady() || rootName == nullptr) return false;
    try {
        DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(core);
        if (implementation == nullptr) return false;
        created_ = implementation->createDocument(nullptr, xmlChars(xmlFromLocal(rootName)), nullptr);
    } catch (const OutOfMemoryException&) {
        throw std::bad_alloc();
    } catch (const DOMException& e) {
        // Reached, for example, with a root name that XML does not allow; created_ is still null,
        // so the result is false.
        error_ = xmlToLocal(e.getMessage());
    }
    document_ = created_;
    return document_ != nullptr;
}

bool XmlDocument::root(XmlElement& out, int32_t index) const {
    if (document_ == nullptr || index < 0) return false;
    for (DOMNode* child = document_->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        if (child->getNodeType() != DOMNode::ELEMENT_NODE) continue;
        // Only elements count down the index: with a comment before the root, index 0 passes over
        // the comment and gives the root, and index 1 finds nothing.
        if (index-- == 0) {
            out.setNode(child);
            return true;
        }
    }
    return false;
}

bool XmlDocument::save(const Path& file) {
    error_.clear();
    if (document_ == nullptr) {
        error_ = "no document";
        return false;
    }
    File output;
    if (!output.open(file, FileMode::Write)) {
        error_ = "cannot open the file for writing";
        return false;
    }
    // Declared after output and so destroyed before it: the file is marked as failed before its
    // own destructor could commit it.
    DropUnlessClosed guard{output};
    SerialiserErrors errors;
    bool written = false;
    try {
        DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(loadSave);
        if (implementation != nullptr) {
            Released<DOMLSSerializer> serialiser{
                static_cast<DOMImplementationLS*>(implementation)->createLSSerializer()};
            Released<DOMLSOutput> target{static_cast<DOMImplementationLS*>(implementation)->createLSOutput()};
            DOMConfiguration* config = serialiser.object->getDomConfig();
            config->setParameter(XMLUni::fgDOMWRTFormatPrettyPrint, true);
            config->setParameter(XMLUni::fgDOMErrorHandler, &errors);
            // Set explicitly, so that the line ends do not depend on the platform.
            serialiser.object->setNewLine(lineFeed);
            FileTarget sink(output);
            target.object->setByteStream(&sink);
            target.object->setEncoding(utf8);
            written = serialiser.object->write(document_, target.object);
        }
    } catch (const OutOfMemoryException&) {
        output.fail();
        output.close();
        throw std::bad_alloc();
    } catch (const XMLException& e) {
        errors.message = xmlToLocal(e.getMessage());
    } catch (const DOMException& e) {
        errors.message = xmlToLocal(e.getMessage());
    }
    // Both are checked, because an exception leaves written false and a reported error leaves a
    // message.
    if (!written || !errors.message.empty()) {
        output.fail(); // the temporary file is dropped; the old file stays
        output.close();
        error_ = errors.message.empty() ? "the document could not be written" : errors.message;
        return false;
    }
    // Closing is what puts the new file in place of the old one, so success is known only here.
    if (!output.close()) {
        error_ = "the file could not be written completely";
        return false;
    }
    return true;
}
