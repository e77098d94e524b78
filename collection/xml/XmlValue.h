#pragma once
// One attribute or text value with its typed conversions (XmlItem): the readers fill it from an element,
// the writers set it and hand it to an element. It owns its text. A plain value; one thread.

#include "collection/xml/XmlItem.h"

#include <string>

class XmlValue : public XmlItem {
public:
    XmlValue() = default;
    XmlValue(const XmlValue&) = default;
    XmlValue& operator=(const XmlValue&) = default;
    ~XmlValue() override = default;

    // Null until the first setValue.
    const char* value() const override { return hasText_ ? text_.c_str() : nullptr; }
    void setValue(const char* text) override;

    // The text, "" when there is none.
    const std::string& text() const { return text_; }
    void setText(std::string text);

private:
    std::string text_;
    bool hasText_ = false;
};
