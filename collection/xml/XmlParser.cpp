/*
 * Runs the library's DOM parser over one opened file and reduces the outcome to a document or an
 * error text. Impl configures the parser once and holds the helpers it points to; parse feeds it
 * the file, turns exceptions into error_ and then adds what the error handler recorded. Lack of
 * memory is not an error text: it leaves as std::bad_alloc.
 */
#include "collection/xml/XmlParser.h"

#include "collection/xml/XmlInput.h"
#include "collection/xml/XmlText.h"
#include "gp/src/Common/File.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/validators/DTD/DTDEntityDecl.hpp>

#include <new>

using namespace XERCES_CPP_NAMESPACE;

namespace {

// Checks an entity declaration before the base class takes it in, so an exception from the check
// ends the parse before the entity can be used.
class GuardedParser : public XercesDOMParser {
public:
    void entityDecl(const DTDEntityDecl& decl, const bool isPEDecl, const bool isIgnored) override {
        checkXmlEntity(decl);
        XercesDOMParser::entityDecl(decl, isPEDecl, isIgnored);
    }
};

} // namespace

class XmlParser::Impl {
public:
    Impl() {
        security.setEntityExpansionLimit(maxEntityExpansions);
        parser.setValidationScheme(XercesDOMParser::Val_Never);
        parser.setDoNamespaces(false);
        parser.setDoSchema(false);
        parser.setLoadSchema(false);
        parser.setLoadExternalDTD(false);
        parser.setSkipDTDValidation(true);
        // Without this the library would try to open an external entity itself when the resolver
        // supplies no source.
        parser.setDisableDefaultEntityResolution(true);
        parser.setCreateEntityReferenceNodes(false);
        parser.setSecurityManager(&security);
        parser.setXMLEntityResolver(&resolver);
        parser.setErrorHandler(&errors);
    }

    // The parser keeps plain pointers to these three, so it is declared after them and destroyed
    // before them.
    SecurityManager security;
    XmlNoExternalEntities resolver;
    XmlFirstError errors;
    GuardedParser parser;
};

XmlParser::XmlParser() : impl_(std::make_unique<Impl>()) {}

XmlParser::~XmlParser() = default;

DOMDocument* XmlParser::parse(const Path& file) {
    error_.clear();
    File input;
    if (!input.open(file, FileMode::Read)) {
        error_ = "cannot open the file";
        return nullptr;
    }
    XmlFileSource source(input);
    try {
        impl_->parser.parse(source);
    } catch (const OutOfMemoryException&) {
        throw std::bad_alloc();
    } catch (const XMLException& e) {
        error_ = xmlToLocal(e.getMessage());
    } catch (const DOMException& e) {
        error_ = xmlToLocal(e.getMessage());
    } catch (const XmlEntityTooLong&) {
        error_ = "an entity text is too long";
    } catch (const std::bad_alloc&) {
        // Needs its own handler, or the catch (...) below would report lack of memory as a parser
        // failure.
        throw;
    } catch (...) {
        error_ = "the parser failed";
    }
    // An error can reach the handler without an exception, so a parse that returned normally may
    // still have failed; the text of an exception takes precedence.
    if (error_.empty() && impl_->errors.failed) error_ = impl_->errors.message;
    DOMDocument* document = impl_->parser.getDocument();
    if (error_.empty() && document == nullptr) error_ = "no document";
    return error_.empty() ? document : nullptr;
}
