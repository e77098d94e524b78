/*
 * Finds, reads, replaces and removes single frames of an id3lib tag. Lookups and removals share
 * one pattern: a predicate on the frame id, often with one text field, is run over the tag's
 * frames by findFirst or removeAll. Reading picks the decoder from the field's encoding and gives
 * UTF-8. Writing removes the matching frames first, then builds a new frame and attaches it, which
 * passes its ownership to the tag.
 */
#include "collection/id3/Id3Frames.h"

#include "collection/TextField.h"
#include "collection/analysis/StripeFiles.h"
#include "collection/id3/Id3Text.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

using FramePredicate = std::function<bool(const ID3_Frame&)>;

// The constant iterator yields constant frames; the cast lets callers change the frame found,
// which still belongs to the tag.
ID3_Frame* findFirst(const ID3_Tag& tag, const FramePredicate& matches) {
    Id3FrameIterator frames(tag.CreateIterator());
    while (const ID3_Frame* frame = frames->GetNext())
        if (matches(*frame)) return const_cast<ID3_Frame*>(frame);
    return nullptr;
}

void removeAll(ID3_Tag& tag, const FramePredicate& matches) {
    // Matches are collected first and removed afterwards, because taking a frame out during the
    // walk would pull the list from under the iterator. The inner block also releases the iterator
    // before the first removal.
    std::vector<const ID3_Frame*> doomed;
    {
        // The cast selects the constant overload of CreateIterator, whose result type
        // Id3FrameIterator holds.
        Id3FrameIterator frames(static_cast<const ID3_Tag&>(tag).CreateIterator());
        while (const ID3_Frame* frame = frames->GetNext())
            if (matches(*frame)) doomed.push_back(frame);
    }
    for (const ID3_Frame* frame : doomed)
        delete tag.RemoveFrame(frame);
}

FramePredicate withId(ID3_FrameID id) {
    return [id](const ID3_Frame& frame) { return frame.GetID() == id; };
}

// Whether the field's text is exactly text, looking at no more of the field than text could match: every
// character of the field takes at least one byte of UTF-8, so a field longer than text in characters never
// equals it, however long it is. Keeps a lookup over many large frames linear.
bool fieldTextIs(const ID3_Frame& frame, ID3_FieldID id, std::string_view text) {
    const ID3_Field* field = frame.GetField(id);
    if (field == nullptr) return text.empty();
    // One more than could match, so that a longer field shows itself. For a text of 3 bytes at
    // most 4 units are looked at; if none of them is zero, count is 4 and the comparison fails
    // without any conversion.
    const size_t limit = text.size() + 1;
    switch (field->GetEncoding()) {
    case ID3TE_UTF16:
    case ID3TE_UTF16BE: {
        const unicode_t* units = field->GetRawUnicodeText();
        size_t count = units == nullptr ? 0 : std::min(field->Size() / 2, limit);
        // Lowering count to the position of the first zero also ends the loop.
        for (size_t i = 0; i < count; ++i)
            if (units[i] == 0) count = i;
        return count <= text.size() && libraryUnitsToUtf8(units, count) == text;
    }
    case ID3TE_UTF8: {
        const char* raw = field->GetRawText();
        const size_t length = raw == nullptr ? 0 : ::strnlen(raw, std::min(field->Size(), limit));
        return length <= text.size() && sanitizeUtf8(std::string_view(raw, length)) == text;
    }
    default: {
        const char* raw = field->GetRawText();
        const size_t length = raw == nullptr ? 0 : ::strnlen(raw, std::min(field->Size(), limit));
        return length <= text.size() && latin1ToUtf8(std::string_view(raw, length)) == text;
    }
    }
}

// The predicate keeps a view, not a copy, so the text must outlive it. The callers here use it up
// within the same call.
FramePredicate withText(ID3_FrameID id, ID3_FieldID field, std::string_view text) {
    return [id, field, text](const ID3_Frame& frame) {
        return frame.GetID() == id && fieldTextIs(frame, field, text);
    };
}

std::string latin1Field(const ID3_Field& field) {
    const char* raw = field.GetRawText();
    if (raw == nullptr) return {};
    // The length is bounded by the field size, so a text without a terminating zero is not read
    // past its end.
    return latin1ToUtf8(std::string_view(raw, ::strnlen(raw, field.Size())));
}

// Size() counts bytes; Get() would copy that many units and read past the text, so the raw units are
// taken instead.
std::string unicodeField(const ID3_Field& field) {
    const unicode_t* units = field.GetRawUnicodeText();
    return libraryUnitsToUtf8(units, units == nullptr ? 0 : field.Size() / 2);
}

// ISO-8859-1 where every text fits, else UTF-16.
ID3_TextEnc encodingFor(std::string_view text, const char* description) {
    std::string latin1;
    // A frame has one encoding for both texts, so a description that does not fit forces UTF-16
    // even on a plain main text. The converted string itself is not used.
    bool fits = utf8ToLatin1(text, latin1) && (description == nullptr || utf8ToLatin1(description, latin1));
    return fits ? ID3TE_ISO8859_1 : ID3TE_UTF16;
}

void setField(ID3_Frame& frame, ID3_FieldID id, std::string_view text, ID3_TextEnc encoding) {
    ID3_Field* field = frame.GetField(id);
    if (field == nullptr) return;
    // fieldText and fieldTextIs choose their decoder by this encoding, so it must agree with the
    // form of the text set below.
    field->SetEncoding(encoding);
    if (encoding == ID3TE_ISO8859_1) {
        std::string latin1;
        // The result can be ignored: encodingFor chose ISO-8859-1 only after this same conversion
        // had succeeded.
        utf8ToLatin1(text, latin1);
        field->Set(latin1.c_str());
    } else {
        std::u16string units = utf8ToLibraryUnits(text);
        field->Set(reinterpret_cast<const unicode_t*>(units.c_str()));
    }
}

} // namespace

std::string fieldText(const ID3_Frame& frame, ID3_FieldID id) {
    const ID3_Field* field = frame.GetField(id);
    if (field == nullptr) return {};
    switch (field->GetEncoding()) {
    case ID3TE_UTF16:
    case ID3TE_UTF16BE:
        return unicodeField(*field);
    case ID3TE_UTF8: {
        const char* raw = field->GetRawText();
        return raw == nullptr ? std::string()
                              : sanitizeUtf8(std::string_view(raw, ::strnlen(raw, field->Size())));
    }
    default:
        return latin1Field(*field);
    }
}

bool frameText(const ID3_Tag& tag, ID3_FrameID id, std::string& text) {
    ID3_Frame* frame = tag.Find(id);
    // The caller's text stays as it was when there is no such frame.
    if (frame == nullptr) return false;
    text = fieldText(*frame, ID3FN_TEXT);
    return true;
}

ID3_Frame* findUserText(const ID3_Tag& tag, std::string_view description) {
    return findFirst(tag, withText(ID3FID_USERTEXT, ID3FN_DESCRIPTION, description));
}

ID3_Frame* findOwnPrivate(const ID3_Tag& tag) {
    return findFirst(tag, withText(ID3FID_PRIVATE, ID3FN_OWNER, id3OwnerId));
}

ID3_Frame* findComment(const ID3_Tag& tag, std::string_view description) {
    return findFirst(tag, withText(ID3FID_COMMENT, ID3FN_DESCRIPTION, description));
}

bool getUserText(const ID3_Tag& tag, std::string_view description, std::string& text) {
    ID3_Frame* frame = findUserText(tag, description);
    if (frame == nullptr) return false;
    std::string full = fieldText(*frame, ID3FN_TEXT);
    // The cut comes after decoding, so the limit counts bytes of UTF-8 whatever the encoding in
    // the tag.
    text = cutToCharacter(full, id3UserTextLimit);
    return true;
}

bool getPrivateData(const ID3_Tag& tag, StripeData& data) {
    ID3_Frame* frame = findOwnPrivate(tag);
    if (frame == nullptr) return false;
    ID3_Field* field = frame->GetField(ID3FN_DATA);
    if (field == nullptr) return true;
    size_t size = field->Size();
    // Checked before the resize, so an oversized frame neither allocates memory nor changes data,
    // and the narrowing cast below loses nothing.
    if (size > maxStripeLength) return false;
    data.resize(static_cast<uint32_t>(size));
    const uchar* bytes = field->GetRawBinary();
    if (bytes != nullptr && size > 0) std::memcpy(data.data(), bytes, size);
    return true;
}

void setUserText(ID3_Tag& tag, std::string_view description, const char* text) {
    removeAll(tag, withText(ID3FID_USERTEXT, ID3FN_DESCRIPTION, description));
    // Must come before addTextFrame, whose string_view parameter cannot be built from null. The
    // old frames are already gone here, so a null or empty text clears the entry.
    if (text == nullptr || *text == '\0') return;
    // A view need not end in a zero, but addTextFrame takes the description as a C string.
    std::string name(description);
    addTextFrame(tag, ID3FID_USERTEXT, text, name.c_str());
}

void setPrivateData(ID3_Tag& tag, const uint8_t* bytes, size_t length) {
    removeAll(tag, withText(ID3FID_PRIVATE, ID3FN_OWNER, id3OwnerId));
    if (bytes == nullptr || length == 0) return;
    auto frame = std::make_unique<ID3_Frame>(ID3FID_PRIVATE);
    frame->GetField(ID3FN_OWNER)->Set(id3OwnerId);
    frame->GetField(ID3FN_DATA)->Set(bytes, length);
    // The tag owns the frame from here on, so the unique_ptr must let go of it or it would be
    // deleted twice.
    tag.AttachFrame(frame.release());
}

void replaceTextFrame(ID3_Tag& tag, ID3_FrameID id, std::string_view text) {
    removeFrames(tag, id);
    if (!text.empty()) addTextFrame(tag, id, text);
}

void removeFrames(ID3_Tag& tag, ID3_FrameID id) {
    removeAll(tag, withId(id));
}

// Only id and description are compared, so comments of the same description in different languages
// all go.
void removeComments(ID3_Tag& tag, std::string_view description) {
    removeAll(tag, withText(ID3FID_COMMENT, ID3FN_DESCRIPTION, description));
}

// Existing frames of the id are left alone; a caller that wants to replace them removes them
// first, as setUserText and replaceTextFrame do.
ID3_Frame* addTextFrame(ID3_Tag& tag, ID3_FrameID id, std::string_view text, const char* description) {
    auto frame = std::make_unique<ID3_Frame>(id);
    ID3_TextEnc encoding = encodingFor(text, description);
    // The frame's own encoding field has to name the same encoding as the text fields set below.
    if (ID3_Field* field = frame->GetField(ID3FN_TEXTENC)) field->Set(static_cast<uint32>(encoding));
    if (description != nullptr) setField(*frame, ID3FN_DESCRIPTION, description, encoding);
    setField(*frame, ID3FN_TEXT, text, encoding);
    ID3_Frame* attached = frame.release();
    tag.AttachFrame(attached);
    return attached;
}
