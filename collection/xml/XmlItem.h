#pragma once
// The common face of an XML attribute value and an element: a text, and the typed conversions the file
// formats use ("%i", "%9f", "%15f", Base64; atoi and atof on reading), always in the C locale.
// A plain object of the reader or writer that uses it; one thread.

#include <cstddef>
#include <cstdint>

class XmlItem {
public:
    virtual ~XmlItem() = default;

    // The item's text, null when it has none.
    virtual const char* value() const = 0;
    // Null stores "".
    virtual void setValue(const char* text) = 0;

    void setInt(int32_t number);
    // At least 9 characters, six decimals ("120.000000").
    void setFloat(float number);
    // At least 15 characters, six decimals, blanks in front ("       1.500000").
    void setDouble(double number);
    void setBase64(const uint8_t* bytes, size_t length);
    // False, and the buffer untouched, when the text does not decode or does not fit.
    bool getBase64(uint8_t* buffer, size_t size) const;
    // 0 for no text or a text that does not start with a number.
    double toDouble() const;
    int32_t toInt() const;

protected:
    XmlItem() = default;
    XmlItem(const XmlItem&) = default;
    XmlItem& operator=(const XmlItem&) = default;
};
