#pragma once
// Fixed-size text fields of the track record: a text is cut to the field's limit on a UTF-8 character
// boundary (never inside a multi-byte character) and always terminated. Pure functions, any thread.

#include <cstddef>
#include <string_view>

// The longest prefix of text that holds at most maxBytes bytes and ends on a character boundary.
std::string_view cutToCharacter(std::string_view text, size_t maxBytes);

// Copies text into a field of size bytes (limit size - 1), terminated. A size of 0 writes nothing.
void copyFieldText(char* field, size_t size, std::string_view text);

template <size_t N> void setFieldText(char (&field)[N], std::string_view text) {
    copyFieldText(field, N, text);
}
