/*
 * Turns numbers and bytes into text for the virtual setValue, and parses what value() returns on
 * the way back, so a derived class supplies only the storage.
 */
#include "collection/xml/XmlItem.h"

#include "collection/xml/XmlBase64.h"
#include "collection/xml/XmlNumbers.h"

void XmlItem::setInt(int32_t number) {
    setValue(formatXmlInt(number).c_str());
}

void XmlItem::setFloat(float number) {
    setValue(formatXmlFixed(number, 9).c_str());
}

void XmlItem::setDouble(double number) {
    setValue(formatXmlFixed(number, 15).c_str());
}

void XmlItem::setBase64(const uint8_t* bytes, size_t length) {
    setValue(base64Encode(bytes, length).c_str());
}

bool XmlItem::getBase64(uint8_t* buffer, size_t size) const {
    // A missing text is passed on as null, which the decoder refuses.
    return base64Decode(value(), buffer, size);
}

double XmlItem::toDouble() const {
    const char* text = value();
    // Null is answered here and does not reach the parser.
    return text != nullptr ? parseXmlDouble(text) : 0.0;
}

int32_t XmlItem::toInt() const {
    const char* text = value();
    return text != nullptr ? parseXmlInt(text) : 0;
}
