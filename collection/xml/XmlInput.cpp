/*
 * Gives the Xerces parsers their bytes from an open File and applies the limits on entities and
 * errors. The parser asks the source for a stream, which reads on from where the File stands,
 * while declared entities, external references and errors come back through the other functions
 * here.
 */
#include "collection/xml/XmlInput.h"

#include "collection/xml/XmlText.h"
#include "gp/src/Common/File.h"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/BinInputStream.hpp>
#include <xercesc/validators/DTD/DTDEntityDecl.hpp>

using namespace XERCES_CPP_NAMESPACE;

namespace {

const XMLCh noName[] = {0};
const XMLCh documentName[] = {'d', 'o', 'c', 'u', 'm', 'e', 'n', 't', 0};

class FileBytes : public BinInputStream {
public:
    explicit FileBytes(File& file) : file_(file) {}
    XMLFilePos curPos() const override { return position_; }
    XMLSize_t readBytes(XMLByte* const buffer, const XMLSize_t size) override {
        size_t got = file_.read(buffer, size);
        // Counts the bytes really delivered; a read of 0 tells the parser that the input has
        // ended.
        position_ += got;
        return got;
    }
    const XMLCh* getContentType() const override { return nullptr; }

private:
    File& file_;
    XMLFilePos position_ = 0;
};

} // namespace

void checkXmlEntity(const DTDEntityDecl& decl) {
    // A text of 1024 units passes and one of 1025 throws. External entities are not measured,
    // since they are resolved to nothing.
    if (!decl.isExternal() && decl.getValueLen() > xmlMaxEntityText) throw XmlEntityTooLong{};
}

XmlFileSource::XmlFileSource(File& file) : file_(file) {
    setSystemId(documentName);
}

BinInputStream* XmlFileSource::makeStream() const {
    // The parser deletes the stream, but the File stays with the caller and must outlive it.
    return new FileBytes(file_);
}

InputSource* XmlNoExternalEntities::resolveEntity(XMLResourceIdentifier*) {
    static const XMLByte nothing[] = {0};
    // An empty source rather than null, because null would make Xerces open the entity itself. The
    // static buffer is not handed over for deletion.
    return new MemBufInputSource(nothing, 0, noName, false);
}

void XmlFirstError::note(const SAXParseException& e) {
    if (failed) return;
    failed = true;
    message = "line " + std::to_string(e.getLineNumber()) + ": " + xmlToLocal(e.getMessage());
}
