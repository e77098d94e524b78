#pragma once
// Frame-level work on an open id3lib tag, shared by the tag reader and writer: texts in and out as UTF-8
// (ISO-8859-1 in the tag where every character fits, else UTF-16 with a byte-order mark), the program's
// user text frames found by description, its private frame found by owner. Callers hold the id3lib lock
// (Id3Library.h) and own the tag.

#include "collection/analysis/StripeData.h"

#include <id3/tag.h>

#include <memory>
#include <string>
#include <string_view>

// The library's iterators have no virtual destructor, so a delete through the base type is undefined;
// their implementation holds only list positions, so the block is released untyped.
struct Id3IteratorRelease {
    template <typename Iterator> void operator()(Iterator* iterator) const {
        ::operator delete(static_cast<void*>(iterator));
    }
};
using Id3FrameIterator = std::unique_ptr<ID3_Tag::ConstIterator, Id3IteratorRelease>;

// The owner of the program's private frame and the e-mail field of its popularimeter frame.
inline constexpr const char* id3OwnerId = "selvanecx@kyrelle.com";
// The text length read from a user text frame: a 1024-byte buffer with its terminating zero.
inline constexpr size_t id3UserTextLimit = 1023;

// The text of one field as UTF-8; "" for a missing field.
std::string fieldText(const ID3_Frame& frame, ID3_FieldID field);
// The main text of the first frame of the id; false when there is none.
bool frameText(const ID3_Tag& tag, ID3_FrameID id, std::string& text);

// The first TXXX frame whose description is exactly description, or null.
ID3_Frame* findUserText(const ID3_Tag& tag, std::string_view description);
// The first PRIV frame owned by id3OwnerId, or null.
ID3_Frame* findOwnPrivate(const ID3_Tag& tag);
// The first COMM frame whose description is exactly description, or null.
ID3_Frame* findComment(const ID3_Tag& tag, std::string_view description);

// The text of the first TXXX frame of the description, cut to id3UserTextLimit bytes; false without one.
bool getUserText(const ID3_Tag& tag, std::string_view description, std::string& text);
// The data of the own private frame; false without one, true with data untouched when it has no data.
// Data longer than a stripe may be are refused (false).
bool getPrivateData(const ID3_Tag& tag, StripeData& data);

// Removes every TXXX frame of the description; adds one with the text unless text is null or empty.
void setUserText(ID3_Tag& tag, std::string_view description, const char* text);
// Removes the own private frames; adds one with the bytes unless bytes is null or length 0.
void setPrivateData(ID3_Tag& tag, const uint8_t* bytes, size_t length);
// Removes every frame of the id; adds one with the text unless it is empty.
void replaceTextFrame(ID3_Tag& tag, ID3_FrameID id, std::string_view text);
void removeFrames(ID3_Tag& tag, ID3_FrameID id);
// Removes the COMM frames of the description.
void removeComments(ID3_Tag& tag, std::string_view description);
// A new frame of the id with the encoding and the texts set (main text, and a description where the
// frame has one), attached to the tag, which owns it.
ID3_Frame* addTextFrame(ID3_Tag& tag, ID3_FrameID id, std::string_view text,
                        const char* description = nullptr);
