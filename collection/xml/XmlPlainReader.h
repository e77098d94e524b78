#pragma once
// The quick way through the XML files the program writes itself, for XmlStreamReader: UTF-8 (with or
// without a byte order mark and XML declaration), no document type, no comment, processing instruction or
// CDATA section, names of ASCII letters, digits, '_', '.' and '-', and only the five predefined entities
// and character references. A file of that form is read here by the rules of XML 1.0, without the XML
// library, and the handler hears the events the library's reader would give for it; at several times the
// library's speed, which decides how fast a large collection opens.
// Anything else ends the quick reading: a form it leaves to the library, a character that XML cannot carry
// or that is rare enough to leave to the library (U+007F to U+009F, U+FDD0 to U+FDEF), bytes that are not
// UTF-8, or any error of well-formedness. The caller then reads the file again from its start with the
// library, which has the last word on every file that is not plainly well-formed. One thread.

#include <cstddef>

class ByteStream;
class XmlStreamHandler;

// The size of the reading buffer; a token longer than it (a long attribute value or text) grows it.
constexpr size_t xmlPlainBufferSize = 256 * 1024;

// True when the whole stream was read and is a well-formed document of the plain form: the handler has
// heard all of it. False when the library must read it; the handler may have heard a part of the file.
// bufferSize is where the reading starts (tests take small ones to cut tokens at every place).
bool readPlainXml(ByteStream& input, XmlStreamHandler& handler, size_t bufferSize = xmlPlainBufferSize);
