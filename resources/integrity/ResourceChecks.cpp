/*
 * Checks that a module's pictures, text styles and forms fit together and that they hold what the
 * program's code looks up, and returns one sentence per problem. Checker works in layers: it
 * gathers facts about the pictures, then the styles that draw with them, then the forms that use
 * both, and last the code's own lookups. Each layer leaves its result in a member that the next
 * one reads, so the order in run() matters. A problem is recorded and the work goes on, so one
 * call can report many; an empty result means that none was found.
 */
#include "resources/integrity/ResourceChecks.h"

#include "xgl/src/ControlKindRegistry.h"
#include "xgl/src/Form.h"
#include "xgl/src/Label.h"
#include "xgl/src/LevelMonitor.h"
#include "xgl/src/List.h"
#include "xgl/src/PictureManager.h"
#include "xgl/src/PictureMapEntry.h"
#include "xgl/src/Selector.h"
#include "xgl/src/Switch.h"
#include "xgl/src/TextEdit.h"
#include "xgl/src/TreeView.h"
#include "xgl/src/ValueEdit.h"

#include "gp/src/Common/ResourceStream.h"
#include "uia/src/Picture.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <strings.h>

namespace {

// mapIds() uses this both to test the map's length and to step through it: a map of 10 pictures
// must be 8 + 10 * 37 = 378 bytes long.
constexpr uint32_t pictureMapEntryBytes = 37;
constexpr uint32_t styleRecordBytes = 40;

// Joins what PM 1 and the PICTURE resources say about one id. Either side may create the entry, so
// the two flags show which of them knows the picture.
struct PictureFacts {
    bool inMap = false;
    bool resource = false;
    bool readable = false;
    int32_t frames = 1; // as the map gives them (0 counts as 1)
    // Counts the pixels in the image's first row that are not zero. It stays 0 when the image
    // cannot be read, so it means something only together with readable.
    int32_t markers = 0;
};

// The kind a control was made as: the program's own kinds are stored as "Generic" with the real kind second.
std::string kindOf(const Control& control) {
    return control.secondKindName().empty() ? control.kindName() : control.secondKindName();
}

// Meant for a single run: the facts pile up in the members, and run() hands the problem list away
// at its end.
class Checker {
public:
    explicit Checker(const ResourceModule* module) : module_(module) {}

    std::vector<std::string> run(std::span<const ControlLookup> controls, std::span<const PictureLookup> pictures,
                                 std::span<const int32_t> styles) {
        // Has to come first. Until pictures_ is filled, needPicture() would report every picture a
        // style, form or lookup uses as missing.
        readPictures();
        readStyles();
        for (int32_t id : idsOf("FRM"))
            checkForm(id);
        for (const ControlLookup& lookup : controls)
            checkLookup(lookup);
        // The code's pictures need a minimum number of frames, not an exact one, hence the final
        // false.
        for (const PictureLookup& lookup : pictures)
            needPicture(lookup.picture, "the program's code", lookup.minimumFrames, lookup.glyphStrip, false);
        for (int32_t style : styles)
            needStyle(style, "the program's code");
        // The move is written out because a returned member, unlike a local variable, would
        // otherwise be copied.
        return std::move(problems_);
    }

private:
    void problem(std::string text) { problems_.push_back(std::move(text)); }

    std::vector<int32_t> idsOf(const char* type) const {
        std::vector<int32_t> ids;
        // With no module given, the ids come from the program's own resources. If there are none
        // either, the loop condition ends at once and the list is empty.
        const ResourceModule* module = module_ ? module_ : programResources();
        for (uint32_t i = 0; module && i < module->count; ++i)
            if (module->entries[i].type && strcasecmp(module->entries[i].type, type) == 0)
                ids.push_back(module->entries[i].id);
        return ids;
    }

    // The bytes of a resource, or nothing.
    std::optional<std::vector<unsigned char>> bytesOf(int32_t id, const char* type) const {
        const unsigned char* bytes = nullptr;
        uint32_t size = 0;
        if (!findResource(module_, id, type, bytes, size)) return std::nullopt;
        // Copies the bytes, so callers do not depend on the module's memory.
        return std::vector<unsigned char>(bytes, bytes + size);
    }

    // Joins four bytes, lowest first: 25 01 00 00 in hexadecimal gives 37 + 256 = 293. It does not
    // test the length, so callers must know that at + 3 lies inside the record.
    static uint32_t word(const std::vector<unsigned char>& bytes, size_t at) {
        return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
               uint32_t(bytes[at + 3]) << 24;
    }

    // A map's entry ids, when its record is version 3 and exactly as long as its count says.
    std::optional<std::vector<int32_t>> mapIds(const char* type, uint32_t entryBytes) {
        const auto bytes = bytesOf(1, type);
        if (!bytes) {
            problem(std::string(type) + " 1 is missing");
            return std::nullopt;
        }
        // The length test comes first because word() needs the eight header bytes. The product is
        // taken in 64 bits: with 8-byte entries a count of 536870912 would wrap to 0 in 32 bits,
        // and a bare 8-byte header would pass as a full map.
        if (bytes->size() < 8 || word(*bytes, 0) != 3 ||
            bytes->size() != 8 + uint64_t(word(*bytes, 4)) * entryBytes) {
            problem(std::string(type) + " 1 is not a version-3 map whose size matches its count");
            return std::nullopt;
        }
        std::vector<int32_t> ids;
        // Each entry starts with its id. In the picture map the third entry (i = 2) begins at 8 +
        // 2 * 37 = 82.
        for (uint32_t i = 0; i < word(*bytes, 4); ++i)
            ids.push_back(static_cast<int32_t>(word(*bytes, 8 + size_t(i) * entryBytes)));
        return ids;
    }

    void readPictures() {
        // When the map is missing or malformed no picture gets inMap, so each PICTURE resource is
        // reported as unlisted after the map itself.
        if (auto ids = mapIds("PM", pictureMapEntryBytes)) {
            // The toolkit's own reader gives the properties, as the program sees them.
            PictureManager map(nullptr);
            if (auto stream = openStream(1, "PM")) map.readMap(*stream);
            for (int32_t id : *ids) {
                PictureFacts& facts = pictures_[id];
                facts.inMap = true;
                // A frame count below 1 is raised to 1, which also keeps the height test below
                // from dividing by zero.
                if (const PictureMapEntry* entry = map.findPictureEntry(id))
                    facts.frames = std::max(entry->properties().frameCount(), 1);
            }
        }
        for (int32_t id : idsOf("PICTURE")) {
            // Creates the entry for a picture the map does not list, which then keeps the default
            // of one frame.
            PictureFacts& facts = pictures_[id];
            facts.resource = true;
            if (!facts.inMap) problem("PICTURE " + std::to_string(id) + " is not listed in PM 1");
            Picture picture;
            auto stream = openStream(id, "PICTURE");
            if (!stream || !picture.readTga(*stream, true) || picture.width() == 0 || picture.height() == 0) {
                problem("PICTURE " + std::to_string(id) + " does not read as a TGA image");
                continue;
            }
            facts.readable = true;
            // Counted for every readable picture, because which ones serve as glyph strips is
            // known only later, from the styles and the code's lookups.
            for (uint32_t x = 0; x < picture.width(); ++x)
                facts.markers += picture.pixels()[x] != 0;
            // The frames must have equal height: 70 pixels split into 7 frames of 10, while 72
            // would leave 2 over.
            if (picture.height() % static_cast<uint32_t>(facts.frames) != 0)
                problem("PICTURE " + std::to_string(id) + " is " + std::to_string(picture.height()) +
                        " pixels high, which does not split into its " + std::to_string(facts.frames) +
                        " frames");
        }
        for (const auto& [id, facts] : pictures_)
            if (facts.inMap && !facts.resource)
                problem("PM 1 lists picture " + std::to_string(id) + ", which is no PICTURE resource");
    }

    std::unique_ptr<BinaryStream> openStream(int32_t id, const char* type) const {
        auto stream = std::make_unique<ResourceStream>();
        // Returns null when the resource cannot be opened, which callers test before reading. The
        // byte order is set here so that they all read little-endian values.
        if (!stream->open(module_, id, type)) return nullptr;
        stream->setByteOrder(BinaryStream::littleEndian);
        return stream;
    }

    // True when the picture exists as PICTURE and in PM 1 with at least the frames; a problem otherwise.
    bool needPicture(int32_t id, const std::string& user, int32_t frames, bool strip, bool exactFrames) {
        const std::string name = "picture " + std::to_string(id);
        auto found = pictures_.find(id);
        // Uses find() because pictures_[id] would add an empty entry for a picture that does not
        // exist.
        if (found == pictures_.end() || !found->second.resource) {
            problem(user + " uses " + name + ", which is no PICTURE resource");
            return false;
        }
        const PictureFacts& facts = found->second;
        if (!facts.inMap) {
            problem(user + " uses " + name + ", which PM 1 does not list");
            return false;
        }
        // The checks run from existence to detail and stop at the first failure, so one use of a
        // picture gives at most one problem here.
        if (exactFrames ? facts.frames != frames : facts.frames < frames) {
            problem(user + " needs " + (exactFrames ? "" : "at least ") + std::to_string(frames) +
                    " frames of " + name + ", which has " + std::to_string(facts.frames));
            return false;
        }
        // An unreadable strip is passed over: readPictures() has already reported it, and its
        // marker count of 0 would only add a misleading second message.
        if (strip && facts.readable && facts.markers != 256) {
            problem(user + " draws text from " + name + ", a glyph strip with " +
                    std::to_string(facts.markers) + " markers instead of 256");
            return false;
        }
        return true;
    }

    void readStyles() {
        const auto ids = mapIds("FM", 8);
        std::set<int32_t> listed;
        if (ids) listed.insert(ids->begin(), ids->end());
        // The test of ids keeps a missing or malformed FM 1 to one message instead of adding one
        // for every FNT record.
        for (int32_t id : idsOf("FNT"))
            if (ids && !listed.count(id)) problem("FNT " + std::to_string(id) + " is not listed in FM 1");
        for (int32_t id : listed) {
            const std::string name = "style " + std::to_string(id);
            const auto record = bytesOf(id, "FNT");
            if (!record) {
                problem("FM 1 lists " + name + ", which has no FNT record");
                continue;
            }
            // The size is tested before any word is read; the last one used, at 28, ends at byte
            // 31 and so lies within the 40.
            if (record->size() != styleRecordBytes || word(*record, 4) != 0) {
                problem("FNT " + std::to_string(id) + " is not a 40-byte text style of glyph strips");
                continue;
            }
            // The style counts as present even if its pictures fail below, so a bad strip is
            // reported against the style and not again by each control using it.
            styles_.insert(id);
            const int32_t glyph = static_cast<int32_t>(word(*record, 12));
            const int32_t selection = static_cast<int32_t>(word(*record, 20));
            const int32_t caret = static_cast<int32_t>(word(*record, 28));
            if (glyph == 0) problem(name + " names no glyph strip");
            // Glyph and selection pictures must be strips with 256 markers, while the caret
            // picture need only exist. Selection and caret may be 0 for none; the glyph strip may
            // not.
            if (glyph != 0) needPicture(glyph, name, 1, true, false);
            if (selection != 0) needPicture(selection, name, 1, true, false);
            if (caret != 0) needPicture(caret, name, 1, false, false);
        }
    }

    void needStyle(int32_t id, const std::string& user) {
        // Style 0 means that no style is set and always passes.
        if (id != 0 && !styles_.count(id))
            problem(user + " uses style " + std::to_string(id) +
                    ", which FM 1 and its FNT records do not give");
    }

    void needBoxResources(const TextBox& box, const std::string& user) {
        needStyle(box.style().id(), user);
        // The picture matters only for framed and tiled boxes. There an id of 0 is accepted,
        // unlike in a form's background or a selector's track, where 0 is looked up like any other
        // id.
        if ((box.kind() == Background::KindFrame || box.kind() == Background::KindTiled) &&
            box.picture().id() != 0)
            needPicture(box.picture().id(), user, 1, false, false);
    }

    // The kinds of a form record, entry by entry, so that an unregistered one is named.
    bool walkKinds(int32_t id, const std::vector<unsigned char>& bytes) {
        const std::string name = "FRM " + std::to_string(id);
        ResourceStream stream;
        if (!stream.open(module_, id, "FRM")) return false;
        stream.setByteOrder(BinaryStream::littleEndian);
        if (stream.readInt32() != Form::recordVersion) {
            problem(name + " is not a version-4 form record");
            return false;
        }
        // Read only to move the stream on to the control count.
        Background background;
        background.read(stream);
        stream.readUInt32();
        stream.readUInt32();
        const uint32_t count = stream.readUInt32();
        // Testing the stream on each turn ends the loop soon after the data runs out, even if a
        // damaged record claims a huge count.
        for (uint32_t i = 0; i < count && stream.isGood(); ++i) {
            stream.readInt32();
            const int32_t control = stream.readInt32();
            const std::string kind = stream.readString();
            const std::string second = stream.readString();
            if (!stream.isGood()) break;
            // The second name wins when it is registered. Otherwise the control is made from the
            // first, and a problem follows only if that fails too.
            const std::string made = !second.empty() && isControlKindRegistered(second) ? second : kind;
            const std::string what = name + ": control " + std::to_string(control);
            std::unique_ptr<Control> instance(createControl(made));
            if (!instance) {
                problem(what + " is of kind \"" + (second.empty() ? kind : second) +
                        "\", which is not registered");
                // The walk cannot go on, because only the control itself knows how long its record
                // is and so where the next one starts.
                return false;
            }
            if (!instance->read(stream)) {
                problem(what + " (" + made + ") does not read its record");
                return false;
            }
        }
        // Comparing the position with the size also catches bytes left over after the last
        // control, which a good stream alone would not show.
        if (!stream.isGood() || stream.byteStream().tell() != static_cast<int64_t>(bytes.size())) {
            problem(name + " does not read completely");
            return false;
        }
        return true;
    }

    void checkForm(int32_t id) {
        const auto bytes = bytesOf(id, "FRM");
        // walkKinds() has described what it found wrong in the record, so nothing is added here.
        if (!bytes || !walkKinds(id, *bytes)) return;
        auto form = std::make_unique<Form>();
        auto stream = openStream(id, "FRM");
        if (!stream || !form->read(*stream) || !stream->isGood()) {
            problem("FRM " + std::to_string(id) + " does not read completely");
            return;
        }
        const std::string name = "FRM " + std::to_string(id);
        const Background& background = form->background();
        if ((background.kind() == Background::KindFrame || background.kind() == Background::KindTiled))
            needPicture(background.picture().id(), name + "'s background", 1, false, false);
        for (Control* control : form->controls())
            checkControl(*control,
                         name + ": control " + std::to_string(control->id()) + " (" + kindOf(*control) + ")");
        // Only forms that read completely are kept. checkLookup() relies on this and treats an
        // absent form as missing or unreadable.
        forms_[id] = std::move(form);
    }

    void checkControl(Control& control, const std::string& user) {
        // The casts below rely on the kind name matching the control's class. Controls of other
        // kinds pass without a check.
        const std::string kind = kindOf(control);
        if (kind == Switch::kind) {
            auto& s = static_cast<Switch&>(control);
            needBoxResources(s.box(), user);
            const int32_t picture = s.box().picture().id();
            const int32_t sets = 1 + s.hasPressedFrames() + s.hasHoverFrames();
            const int32_t extra = s.hasDisabledFrame() ? 1 : 0;
            auto found = pictures_.find(picture);
            // With pressed and hover frames a set is 3. Seven frames with a disabled one leave 6,
            // two whole sets; six leave 5, which is reported. The first comparison is needed
            // because a lone disabled frame leaves 0, which divides evenly.
            if (picture != 0 && found != pictures_.end() && found->second.inMap &&
                (found->second.frames - extra < sets || (found->second.frames - extra) % sets != 0))
                problem(user + ": picture " + std::to_string(picture) + " has " +
                        std::to_string(found->second.frames) + " frames, which do not make whole sets of " +
                        std::to_string(sets) + (extra ? " and a disabled frame" : ""));
        } else if (kind == Label::kind) {
            needBoxResources(static_cast<Label&>(control).box(), user);
        } else if (kind == TextEdit::kind) {
            needBoxResources(static_cast<TextEdit&>(control).box(), user);
        } else if (kind == ValueEdit::kind) {
            needBoxResources(static_cast<ValueEdit&>(control).box(), user);
        } else if (kind == LevelMonitor::kind) {
            const int32_t picture = static_cast<LevelMonitor&>(control).pictureId();
            if (picture == 0)
                problem(user + " has no meter picture");
            else
                needPicture(picture, user, 2, false, false);
        } else if (kind == Selector::kind) {
            auto& s = static_cast<Selector&>(control);
            if (s.knobPictureId() != 0) needPicture(s.knobPictureId(), user, 1, false, false);
            const Background& track = s.background();
            if ((track.kind() == Background::KindFrame || track.kind() == Background::KindTiled))
                needPicture(track.picture().id(), user, 1, false, false);
        } else if (kind == List::kind) {
            auto& l = static_cast<List&>(control);
            needBoxResources(l.headerBox(), user);
            needBoxResources(l.cellBox(), user);
            if (l.iconPictureId() != 0) needPicture(l.iconPictureId(), user, 1, false, false);
            if (l.markerPictureId() != 0) needPicture(l.markerPictureId(), user, 1, false, false);
        } else if (kind == TreeView::kind) {
            auto& t = static_cast<TreeView&>(control);
            needStyle(t.textStyleId(), user);
            if (t.iconPictureId() != 0) needPicture(t.iconPictureId(), user, 1, false, false);
        }
    }

    void checkLookup(const ControlLookup& lookup) {
        const std::string where =
            "control " + std::to_string(lookup.control) + " of FRM " + std::to_string(lookup.form);
        auto form = forms_.find(lookup.form);
        if (form == forms_.end()) {
            problem("the code looks up " + where + ", but the form is missing or does not read");
            return;
        }
        Control* control = form->second->findControl(lookup.control);
        if (!control) {
            problem("the code looks up " + where + ", which the form does not hold");
            return;
        }
        // The names must match exactly, including case. For the program's own kinds this compares
        // the second name, not "Generic".
        if (kindOf(*control) != lookup.kind) {
            problem("the code takes " + where + " for a " + lookup.kind + ", but it is a " +
                    kindOf(*control));
            return;
        }
        if (lookup.frames == 0) return;
        if (kindOf(*control) == LevelMonitor::kind) {
            needPicture(static_cast<LevelMonitor*>(control)->pictureId(), "the code's " + where,
                        lookup.frames, false, true);
        } else if (kindOf(*control) == Switch::kind) {
            auto* s = static_cast<Switch*>(control);
            const int32_t sets = 1 + s->hasPressedFrames() + s->hasHoverFrames();
            // Stricter than checkControl(), which accepts any number of whole sets. Two values
            // with pressed, hover and disabled frames need exactly 2 * 3 + 1 = 7, so 4 or 10
            // frames fail here though they pass there.
            const int32_t frames = lookup.frames * sets + (s->hasDisabledFrame() ? 1 : 0);
            needPicture(s->box().picture().id(),
                        "the code's " + where + " with " + std::to_string(lookup.frames) + " values", frames,
                        false, true);
        }
    }

    // Borrowed, so the module must outlive the check.
    const ResourceModule* module_;
    std::vector<std::string> problems_;
    std::map<int32_t, PictureFacts> pictures_;
    std::set<int32_t> styles_;
    std::map<int32_t, std::unique_ptr<Form>> forms_;
};

} // namespace

std::vector<std::string> checkResources(const ResourceModule* module, std::span<const ControlLookup> controls,
                                        std::span<const PictureLookup> pictures,
                                        std::span<const int32_t> styles) {
    // A fresh Checker for each call keeps facts and problems of one module out of the next result.
    return Checker(module).run(controls, pictures, styles);
}
