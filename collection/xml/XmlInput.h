#pragma once
// What the document parser and the stream reader share, so that both read files under the same rules: the
// file's bytes through the program's File layer (the path is never taken as a URL), no external DTD or
// entity (every one reads as empty), an internal entity text of bounded length, and the first error kept,
// so that a file that is not wholly well-formed fails instead of giving part of its contents. One thread.

#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/InputSource.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>

#include <cstddef>
#include <string>

class File;

XERCES_CPP_NAMESPACE_BEGIN
class DTDEntityDecl;
class SAXParseException;
XERCES_CPP_NAMESPACE_END

// Entity references expanded in one document, and the longest internal entity text.
constexpr size_t xmlMaxEntityExpansions = 1000;
constexpr size_t xmlMaxEntityText = 1024;

// Thrown from a parser's entity declaration hook to end the parse.
struct XmlEntityTooLong {};

// Throws XmlEntityTooLong for an internal entity whose text is longer than xmlMaxEntityText.
void checkXmlEntity(const XERCES_CPP_NAMESPACE::DTDEntityDecl& decl);

// The bytes of an open File as the parser asks for them.
class XmlFileSource : public XERCES_CPP_NAMESPACE::InputSource {
public:
    explicit XmlFileSource(File& file);
    XERCES_CPP_NAMESPACE::BinInputStream* makeStream() const override;

private:
    File& file_;
};

class XmlNoExternalEntities : public XERCES_CPP_NAMESPACE::XMLEntityResolver {
public:
    XERCES_CPP_NAMESPACE::InputSource* resolveEntity(XERCES_CPP_NAMESPACE::XMLResourceIdentifier*) override;
};

class XmlFirstError : public XERCES_CPP_NAMESPACE::ErrorHandler {
public:
    void warning(const XERCES_CPP_NAMESPACE::SAXParseException&) override {}
    void error(const XERCES_CPP_NAMESPACE::SAXParseException& e) override { note(e); }
    void fatalError(const XERCES_CPP_NAMESPACE::SAXParseException& e) override { note(e); }
    void resetErrors() override {}

    bool failed = false;
    std::string message;

private:
    void note(const XERCES_CPP_NAMESPACE::SAXParseException& e);
};
