/*
 * Builds the output text in a string and hands it to the byte stream in blocks. A start tag stays
 * open after startElement so that its attributes can be gathered; the next child, a text or the
 * element's end closes it through closeStartTag, which sorts and writes them. The stack of open
 * elements gives the nesting level and the names for the end tags, while the line counter and the
 * memory of the last text decide where line ends and blanks go. finish comes last: it writes what
 * the buffer still holds and reports failed writes.
 */
#include "collection/xml/XmlStreamWriter.h"

#include "collection/xml/XmlText.h"
#include "gp/src/Common/ByteStream.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t flushSize = 1 << 16;
constexpr std::string_view declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>";

// XML white space; an empty text counts as white space too.
bool isAllWhiteSpace(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

} // namespace

XmlStreamWriter::XmlStreamWriter(ByteStream& out) : out_(out) {
    buffer_.reserve(flushSize + 4096);
    buffer_ += declaration;
}

void XmlStreamWriter::startElement(const char* name) {
    if (tagOpen_) closeStartTag(true);
    const size_t level = open_.size();
    if (!textEndedLine_) {
        // The children of the document element stand apart by an empty line.
        if (level == 1) newLine();
        newLine();
    } else {
        textEndedLine_ = false;
    }
    indent(level);
    open_.push_back({name, line_, false});
    buffer_ += '<';
    buffer_ += name;
    tagOpen_ = true;
    attributeCount_ = 0;
}

void XmlStreamWriter::attribute(const char* name, std::string_view value) {
    if (!tagOpen_) return;
    // Tags carry few attributes, so a linear search finds a repeated name. The search stops at
    // attributeCount_, as the slots behind it hold leftovers of earlier tags.
    for (size_t i = 0; i < attributeCount_; ++i) {
        if (std::strcmp(attributes_[i].name, name) == 0) {
            attributes_[i].value.assign(value);
            return;
        }
    }
    if (attributeCount_ == attributes_.size()) attributes_.emplace_back();
    Attribute& slot = attributes_[attributeCount_++];
    slot.name = name;
    slot.value.assign(value);
}

// Writes the buffered attributes, sorted by name as the document layer keeps them, and ends the start tag.
void XmlStreamWriter::closeStartTag(bool withChildren) {
    auto first = attributes_.begin();
    auto last = first + static_cast<std::ptrdiff_t>(attributeCount_);
    // Few attributes, mostly given in order already: an insertion sort that swaps the values' buffers.
    for (auto i = first; i != last; ++i)
        for (auto j = i; j != first && std::strcmp((j - 1)->name, j->name) > 0; --j)
            std::swap(*(j - 1), *j);
    for (auto i = first; i != last; ++i) {
        buffer_ += ' ';
        buffer_ += i->name;
        buffer_ += "=\"";
        appendXmlEscaped(buffer_, i->value, XmlEscapes::Attribute);
        buffer_ += '"';
    }
    attributeCount_ = 0;
    tagOpen_ = false;
    open_.back().hasChildren = withChildren;
    if (withChildren) buffer_ += '>';
    flushIfFull();
}

void XmlStreamWriter::text(std::string_view content) {
    if (open_.empty()) return;
    if (tagOpen_) closeStartTag(true);
    textEndedLine_ = false;
    textIndent_ = 0;
    if (isAllWhiteSpace(content)) {
        size_t end = content.rfind('\n');
        if (end == std::string_view::npos) end = content.rfind('\r');
        if (end != std::string_view::npos) {
            textEndedLine_ = true;
            textIndent_ = content.size() - end;
        }
    }
    appendXmlEscaped(buffer_, content, XmlEscapes::Content);
    flushIfFull();
}

void XmlStreamWriter::endElement() {
    if (open_.empty()) return;
    if (tagOpen_) closeStartTag(false);
    const Open element = open_.back();
    open_.pop_back();
    if (!element.hasChildren) {
        buffer_ += "/>";
        return;
    }
    const size_t level = open_.size();
    // Counts the writer's own line ends and not those inside texts: an element holding nothing but
    // a text, as <B>text</B>, ends on the line it began on and gets no break.
    if (element.line != line_) {
        if (!textEndedLine_)
            newLine();
        else
            textEndedLine_ = false;
        if (level == 0) newLine();
        indent(level);
    }
    buffer_ += "</";
    buffer_ += element.name;
    buffer_ += '>';
}

bool XmlStreamWriter::finish() {
    while (!open_.empty())
        endElement();
    newLine();
    flush();
    return !failed_;
}

void XmlStreamWriter::newLine() {
    ++line_;
    buffer_ += '\n';
}

// Two blanks a level, less what a text that ended a line already wrote after its line end.
void XmlStreamWriter::indent(size_t level) {
    // A text of a line end and four blanks leaves textIndent_ at 5; halved and rounded down that
    // is 2 levels already written, so level 3 gets one more pair of blanks.
    if (textIndent_ != 0) {
        size_t written = textIndent_ / 2;
        textIndent_ = 0;
        level = written < level ? level - written : 0;
    }
    buffer_.append(2 * level, ' ');
}

void XmlStreamWriter::flushIfFull() {
    if (buffer_.size() >= flushSize) flush();
}

void XmlStreamWriter::flush() {
    // A short write sets the flag for good, but the buffer is emptied all the same and writing
    // goes on; the caller learns of it from finish.
    if (!buffer_.empty() && out_.write(buffer_.data(), buffer_.size()) != buffer_.size()) failed_ = true;
    buffer_.clear();
}
