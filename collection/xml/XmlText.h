#pragma once
// Text crossing between the XML library's 16-bit characters and the program's UTF-8 texts. The conversion is
// done here, explicitly, never through the process locale, so a collection reads the same under any LANG.
// Bytes that are not valid UTF-8 (texts of older Latin-1 files and tags) are taken as Latin-1 characters;
// characters that XML 1.0 cannot carry become U+FFFD so that a document always serialises.
// Pure functions, any thread.

#include <xercesc/util/XercesDefs.hpp>

#include <string>
#include <string_view>

// Appends one character (at most U+10FFFF) as UTF-8.
void appendUtf8(std::string& out, char32_t c);

// Null and "" give "". A lone surrogate becomes U+FFFD.
std::string xmlToLocal(const XMLCh* text);
void xmlToLocal(const XMLCh* text, std::string& out);

// A zero-terminated 16-bit text for the XML library.
std::u16string xmlFromLocal(std::string_view text);

// The length of the character at text[i] when a document keeps it as it is (UTF-8 of a character XML 1.0
// can carry); 0 when the conversions above would turn the byte there into another character.
size_t xmlKeptCharacterLength(std::string_view text, size_t i);
// Whether text goes into a document and reads back as the same bytes.
bool xmlKeepsText(std::string_view text);

// The escaping of the serialiser the document layer writes with: attribute values (ampersand, less-than,
// quotation mark, tab, line feed and carriage return as references) and text content (ampersand,
// less-than, greater-than and carriage return as references).
enum class XmlEscapes { Attribute, Content };

// Appends text as a document written by the document layer holds it: UTF-8 with the same conversion as
// xmlFromLocal (bytes that are not UTF-8 taken as Latin-1, characters XML cannot carry as U+FFFD) and the
// escaping of the kind given.
void appendXmlEscaped(std::string& out, std::string_view text, XmlEscapes escapes);

inline const XMLCh* xmlChars(const std::u16string& text) {
    return reinterpret_cast<const XMLCh*>(text.c_str());
}
