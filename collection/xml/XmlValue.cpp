/*
 * Stores a text and marks it as set, null counting as empty.
 */
#include "collection/xml/XmlValue.h"

#include <utility>

void XmlValue::setValue(const char* text) {
    text_ = text != nullptr ? text : "";
    hasText_ = true;
}

void XmlValue::setText(std::string text) {
    text_ = std::move(text);
    hasText_ = true;
}
