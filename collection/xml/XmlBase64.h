#pragma once
// Byte arrays in XML attributes (the 256-byte audio fingerprint): Base64 without line breaks and without
// the trailing "=" padding, the form every stored file holds. Any thread once the XML layer is started.

#include <cstddef>
#include <cstdint>
#include <string>

// The XML library's Base64 of the bytes with the line feeds and the padding removed; 342 characters for
// 256 bytes. "" for no bytes or when the library fails.
std::string base64Encode(const uint8_t* bytes, size_t length);

// Decodes text (with or without its padding) into buffer. False, and the buffer untouched, when the text
// does not decode or gives more than size bytes; true with the bytes at the start of the buffer otherwise.
bool base64Decode(const char* text, uint8_t* buffer, size_t size);
