/*
 * Streams an XML file to a handler, trying the quick reader first and falling back to the
 * library's SAX2 reader when that one gives up. On the second path the library calls Events, which
 * converts names and values to UTF-8, filters out what is not element content and passes the rest
 * on. The handler gets startDocument before each attempt, so it must drop what it has gathered
 * whenever that call comes. What it heard counts only when read returns true.
 */
#include "collection/xml/XmlStreamReader.h"

#include "collection/xml/XmlInput.h"
#include "collection/xml/XmlLayer.h"
#include "collection/xml/XmlPlainReader.h"
#include "collection/xml/XmlText.h"
#include "gp/src/Common/File.h"
#include "gp/src/Common/Path.h"

#include <xercesc/parsers/SAX2XMLReaderImpl.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUniDefs.hpp>
#include <xercesc/validators/DTD/DTDEntityDecl.hpp>

#include <new>
#include <string>
#include <vector>

using namespace XERCES_CPP_NAMESPACE;

namespace {

// The check comes before the base class call, so that an exception from it stops the reading
// before the declaration is registered.
class GuardedReader : public SAX2XMLReaderImpl {
public:
    void entityDecl(const DTDEntityDecl& decl, const bool isPEDecl, const bool isIgnored) override {
        checkXmlEntity(decl);
        SAX2XMLReaderImpl::entityDecl(decl, isPEDecl, isIgnored);
    }
};

// Turns the reader's events into the handler's, with the document layer's view of element content:
// characters inside a CDATA section belong to that section, and only nodes inside the document element
// count (comments and instructions of the prolog and the document type are not content).
class Events : public DefaultHandler {
public:
    void begin(XmlStreamHandler& handler) {
        handler_ = &handler;
        depth_ = 0;
        inCdata_ = false;
    }

    // Namespace processing is switched off in Impl, so the name as written in the file arrives in
    // the third argument; the first two carry nothing useful.
    void startElement(const XMLCh* const, const XMLCh* const, const XMLCh* const name,
                      const Attributes& attributes) override {
        ++depth_;
        // The texts in UTF-8, in buffers kept from element to element.
        const XMLSize_t count = attributes.getLength();
        // Slot 0 holds the element name, slots 2i+1 and 2i+2 the name and value of attribute i, so
        // three attributes need seven slots. The vector grows before any view is taken, because
        // moving the strings would leave the views dangling. It never shrinks, and the next
        // element overwrites the slots, so the views handed to the handler last only for the call.
        if (texts_.size() < 2 * count + 1) texts_.resize(2 * count + 1);
        views_.resize(count);
        xmlToLocal(name, texts_[0]);
        for (XMLSize_t i = 0; i < count; ++i) {
            xmlToLocal(attributes.getQName(i), texts_[2 * i + 1]);
            xmlToLocal(attributes.getValue(i), texts_[2 * i + 2]);
            views_[i] = {texts_[2 * i + 1], texts_[2 * i + 2]};
        }
        handler_->startElement(XmlStreamElement(texts_[0], views_.data(), count));
    }
    void endElement(const XMLCh* const, const XMLCh* const, const XMLCh* const) override {
        // Back at 0 after the document element, which silences comments and instructions that
        // follow it.
        --depth_;
        handler_->endElement();
    }
    void characters(const XMLCh* const text, const XMLSize_t length) override {
        // Text of a CDATA section is dropped here; the handler learns of the section through the
        // single otherNode call made at its start.
        if (depth_ > 0 && !inCdata_ && length > 0) handler_->characters(text, length);
    }
    void ignorableWhitespace(const XMLCh* const text, const XMLSize_t length) override {
        // White space goes the same way as other text, so the handler sees it even if the library
        // classes it as ignorable.
        characters(text, length);
    }
    void processingInstruction(const XMLCh* const, const XMLCh* const) override { other(); }
    void comment(const XMLCh* const, const XMLSize_t) override { other(); }
    void startCDATA() override {
        other();
        inCdata_ = true;
    }
    void endCDATA() override { inCdata_ = false; }

private:
    void other() {
        if (depth_ > 0) handler_->otherNode();
    }

    XmlStreamHandler* handler_ = nullptr;
    std::vector<std::string> texts_;
    std::vector<XmlStreamAttribute> views_;
    int depth_ = 0;
    bool inCdata_ = false;
};

} // namespace

// Takes the first attribute that matches and copies its value, so out stays valid after the
// element is gone. An empty value still gives true; when nothing matches, out is left as it was.
bool XmlStreamElement::attribute(const char* name, std::string& out) const {
    for (size_t i = 0; i < count_; ++i) {
        if (!sameXmlName(attributes_[i].name, name)) continue;
        out.assign(attributes_[i].value);
        return true;
    }
    return false;
}

class XmlStreamReader::Impl {
public:
    Impl() {
        security.setEntityExpansionLimit(xmlMaxEntityExpansions);
        reader.setFeature(XMLUni::fgSAX2CoreValidation, false);
        reader.setFeature(XMLUni::fgSAX2CoreNameSpaces, false);
        reader.setFeature(XMLUni::fgXercesSchema, false);
        reader.setFeature(XMLUni::fgXercesLoadSchema, false);
        reader.setFeature(XMLUni::fgXercesLoadExternalDTD, false);
        reader.setFeature(XMLUni::fgXercesSkipDTDValidation, true);
        reader.setFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
        reader.setProperty(XMLUni::fgXercesSecurityManager, &security);
        reader.setXMLEntityResolver(&resolver);
        reader.setErrorHandler(&errors);
        reader.setContentHandler(&events);
        // Comments and CDATA boundaries are reported only to a lexical handler; without this line
        // CDATA text would pass as ordinary characters.
        reader.setLexicalHandler(&events);
    }

    SecurityManager security;
    XmlNoExternalEntities resolver;
    XmlFirstError errors;
    Events events;
    // Declared last so that it is destroyed first: it points to the members above.
    GuardedReader reader;
};

XmlStreamReader::XmlStreamReader() = default;

XmlStreamReader::~XmlStreamReader() = default;

// Returns false with error() set when the layer is not started, the file cannot be opened or the
// library rejects it. A rejected file may already have sent the handler part of its events.
bool XmlStreamReader::read(const Path& file, XmlStreamHandler& handler) {
    error_.clear();
    if (!xmlReady()) {
        error_ = "the XML layer is not started";
        return false;
    }
    File input;
    if (!input.open(file, FileMode::Read)) {
        error_ = "cannot open the file";
        return false;
    }
    handler.startDocument();
    // A false result is no verdict on the file, so no error is set here.
    if (readPlainXml(input, handler)) return true;
    // Not of the plain form, or not well-formed: the library reads it from the start and judges it.
    if (!input.open(file, FileMode::Read)) {
        error_ = "cannot open the file";
        return false;
    }
    // The quick reader may have delivered elements before it stopped; this tells the handler to
    // begin again, or they would be counted twice.
    handler.startDocument();
    // A fresh reader for every file: nothing of an earlier document (its entities, its error) carries over.
    impl_ = std::make_unique<Impl>();
    impl_->events.begin(handler);
    XmlFileSource source(input);
    try {
        impl_->reader.parse(source);
    } catch (const OutOfMemoryException&) {
        // Gives callers one exception type for lack of memory; the handlers below belong to the
        // same try and do not catch it.
        throw std::bad_alloc();
    } catch (const XMLException& e) {
        error_ = xmlToLocal(e.getMessage());
    } catch (const SAXException& e) {
        error_ = xmlToLocal(e.getMessage());
    } catch (const XmlEntityTooLong&) {
        error_ = "an entity text is too long";
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        error_ = "the reader failed";
    }
    // Covers errors that the handler recorded while parse itself returned normally.
    if (error_.empty() && impl_->errors.failed) error_ = impl_->errors.message;
    // The error text has been copied by now, so the reader and its buffers can be freed instead of
    // being held until the next file.
    impl_.reset();
    return error_.empty();
}
