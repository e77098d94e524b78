#include "collection/xml/XmlParser.h"

#include "collection/xml/XmlText.h"
#include "gp/src/Common/File.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/InputSource.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/BinInputStream.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/validators/DTD/DTDEntityDecl.hpp>

#include <new>

using namespace XERCES_CPP_NAMESPACE;

namespace {

const XMLCh noName[] = {0};
const XMLCh documentName[] = {'d', 'o', 'c', 'u', 'm', 'e', 'n', 't', 0};

// The file's bytes as the parser asks for them.
class FileBytes : public BinInputStream {
public:
    explicit FileBytes(File& file) : file_(file) {}
    XMLFilePos curPos() const override { return position_; }
    XMLSize_t readBytes(XMLByte* const buffer, const XMLSize_t size) override {
        size_t got = file_.read(buffer, size);
        position_ += got;
        return got;
    }
    const XMLCh* getContentType() const override { return nullptr; }

private:
    File& file_;
    XMLFilePos position_ = 0;
};

class FileSource : public InputSource {
public:
    explicit FileSource(File& file) : file_(file) { setSystemId(documentName); }
    BinInputStream* makeStream() const override { return new FileBytes(file_); }

private:
    File& file_;
};

// Every external entity and DTD reads as empty: nothing is fetched or opened.
class NoExternalEntities : public XMLEntityResolver {
public:
    InputSource* resolveEntity(XMLResourceIdentifier*) override {
        static const XMLByte nothing[] = {0};
        return new MemBufInputSource(nothing, 0, noName, false);
    }
};

class FirstError : public ErrorHandler {
public:
    void warning(const SAXParseException&) override {}
    void error(const SAXParseException& e) override { note(e); }
    void fatalError(const SAXParseException& e) override { note(e); }
    void resetErrors() override {}

    bool failed = false;
    std::string message;

private:
    void note(const SAXParseException& e) {
        if (failed) return;
        failed = true;
        message = "line " + std::to_string(e.getLineNumber()) + ": " + xmlToLocal(e.getMessage());
    }
};

struct EntityTooLong {};

class GuardedParser : public XercesDOMParser {
public:
    void entityDecl(const DTDEntityDecl& decl, const bool isPEDecl, const bool isIgnored) override {
        if (!decl.isExternal() && decl.getValueLen() > XmlParser::maxEntityText) throw EntityTooLong{};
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
        parser.setDisableDefaultEntityResolution(true);
        parser.setCreateEntityReferenceNodes(false);
        parser.setSecurityManager(&security);
        parser.setXMLEntityResolver(&resolver);
        parser.setErrorHandler(&errors);
    }

    SecurityManager security;
    NoExternalEntities resolver;
    FirstError errors;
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
    FileSource source(input);
    try {
        impl_->parser.parse(source);
    } catch (const OutOfMemoryException&) {
        throw std::bad_alloc();
    } catch (const XMLException& e) {
        error_ = xmlToLocal(e.getMessage());
    } catch (const DOMException& e) {
        error_ = xmlToLocal(e.getMessage());
    } catch (const EntityTooLong&) {
        error_ = "an entity text is too long";
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        error_ = "the parser failed";
    }
    if (error_.empty() && impl_->errors.failed) error_ = impl_->errors.message;
    DOMDocument* document = impl_->parser.getDocument();
    if (error_.empty() && document == nullptr) error_ = "no document";
    return error_.empty() ? document : nullptr;
}
