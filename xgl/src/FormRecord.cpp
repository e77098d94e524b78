// The FRM record of a form, little-endian; strings are an int32 length and that many bytes (UTF-8).
//
//   int32 version            1 to 4; 4 in every form of the program and whenever a form is written
//   int32 picture id         version 1 only: a picture background at the picture's natural size
//   Background record        versions 2 and later (Background.h)
//   uint32 width, height     versions 3 and later
//   uint32 count
//   count entries            in drawing order within each layer
//
// A version-4 entry: int32 1 (ignored), int32 id, string kind, string second kind (empty, or the real kind of
// a program control stored as "Generic"), then the control record (the common part, Control.h, followed by
// the kind's own part). An entry of versions 1 to 3: int32 id, int32 left, top, right, bottom, then a
// control record that starts with its own int32 version and a short string naming its kind (below version 4
// a file path, of which the file name counts).

#include "xgl/src/Control.h"
#include "xgl/src/ControlKindRegistry.h"
#include "xgl/src/Form.h"
#include "xgl/src/ResourceProvider.h"

#include "gp/src/Common/BinaryStream.h"
#include "gp/src/Common/Init_GP.h"

#include <memory>
#include <string>

namespace {

// The file name of an old entry's kind path ("...\switch.dll" gives "switch.dll").
std::string fileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of("\\/:");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The control of a version-4 entry: by the second kind when that one is registered, else by the kind.
std::unique_ptr<Control> createEntryControl(const std::string& kind, const std::string& secondKind) {
    std::unique_ptr<Control> control;
    if (!secondKind.empty()) {
        control.reset(createControl(secondKind));
        if (control) {
            control->setKindName(kind);
            control->setSecondKindName(secondKind);
            return control;
        }
    }
    control.reset(createControl(kind));
    if (control && !secondKind.empty()) control->setSecondKindName(secondKind);
    return control;
}

// A kind name fit for a debug line: a damaged record may hold any bytes.
std::string printable(const std::string& name) {
    std::string text = name.substr(0, 64);
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return text;
}

} // namespace

bool Form::read(BinaryStream& stream) {
    const int32_t version = stream.readInt32();
    if (!stream.isGood()) return false;
    if (version < 1 || version > recordVersion) {
        debugPrint("xgl: form record of unknown version %d\n", version);
        return false;
    }
    if (version == 1) {
        const int32_t pictureId = stream.readInt32();
        if (!stream.isGood()) return false;
        setBackgroundKind(Background::KindFrame);
        setBackgroundPicture(pictureId);
    } else {
        Background record;
        if (!record.read(stream)) return false;
        // A form read while it holds its resources gives the old picture back before it takes the new id.
        if (resourcesHeld_) background_.release(pictureManager());
        background_.setKind(record.kind());
        background_.setColour(record.colour());
        background_.picture().setId(record.picture().id(), nullptr, builtInOnly_);
        if (version >= 3) {
            const uint32_t width = stream.readUInt32();
            const uint32_t height = stream.readUInt32();
            if (!stream.isGood()) return false;
            width_ = static_cast<int32_t>(width);
            height_ = static_cast<int32_t>(height);
        }
        if (resourcesHeld_) attachBackground();
        invalidateAll();
    }
    const uint32_t count = stream.readUInt32();
    if (!stream.isGood()) return false;
    deleteAllControls();
    return readEntries(stream, version, count);
}

bool Form::readEntries(BinaryStream& stream, int32_t version, uint32_t count) {
    // The count is believed only as far as entries really arrive: the first failed read ends the loop.
    for (uint32_t i = 0; i < count; ++i) {
        std::unique_ptr<Control> control;
        int32_t id = 0;
        Rect rect;
        if (version >= 4) {
            stream.readInt32();
            id = stream.readInt32();
            const std::string kind = stream.readString();
            const std::string secondKind = stream.readString();
            if (!stream.isGood()) return false;
            control = createEntryControl(kind, secondKind);
            if (!control) {
                debugPrint("xgl: form entry %u of unknown kind \"%s\"\n", i, printable(kind).c_str());
                return false;
            }
        } else {
            id = stream.readInt32();
            rect.left = stream.readInt32();
            rect.top = stream.readInt32();
            rect.right = stream.readInt32();
            rect.bottom = stream.readInt32();
            const int64_t recordStart = stream.byteStream().tell();
            const int32_t entryVersion = stream.readInt32();
            std::string kind = stream.readPascalString();
            if (!stream.isGood() || recordStart < 0) return false;
            if (entryVersion < 4) kind = fileNameOf(kind);
            control.reset(createControl(kind));
            if (!control) {
                debugPrint("xgl: form entry %u of unknown kind \"%s\"\n", i, printable(kind).c_str());
                return false;
            }
            if (!stream.byteStream().seek(recordStart, SeekFromBegin)) return false;
        }
        if (!control->read(stream)) return false;
        control->setId(id);
        if (version < 4) control->setBounds(rect);
        addControl(control.release());
    }
    return stream.isGood();
}

bool Form::write(BinaryStream& stream) {
    stream.writeInt32(recordVersion);
    background_.write(stream);
    stream.writeUInt32(static_cast<uint32_t>(width_));
    stream.writeUInt32(static_cast<uint32_t>(height_));
    uint32_t count = 0;
    for (const Control* control : controls_)
        if (control->id() >= 0) ++count;
    stream.writeUInt32(count);
    for (Control* control : controls_) {
        if (control->id() < 0) continue;
        if (!stream.isGood()) break;
        stream.writeInt32(1);
        stream.writeInt32(control->id());
        stream.writeString(control->kindName());
        stream.writeString(control->secondKindName());
        control->write(stream);
    }
    return stream.isGood();
}

bool Form::load(int32_t resourceId) {
    id_ = -1;
    deleteAllControls();
    releaseResources();
    std::unique_ptr<BinaryStream> stream =
        provider_ ? provider_->openResource(resourceId, "FRM") : openProgramResource(resourceId, "FRM");
    if (!stream) return false;
    const bool complete = read(*stream);
    stream.reset();
    if (!complete) debugPrint("xgl: form %d stops early\n", resourceId);
    id_ = resourceId;
    acquireResources();
    return complete;
}
