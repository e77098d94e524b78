/*
 * Opens a fixed set of font files from one folder and hands them out by short name. Each file is
 * loaded twice, one FreeType face for direct use and another wrapped for cairo. The look-ups find
 * nothing until open() has run, and the pointers they return are valid only as long as the Fonts
 * object.
 */
#include "resources/compiler/Fonts.h"

#include <cairo/cairo-ft.h>

namespace {

struct FaceFile {
    const char* name;
    const char* file;
    const char* package;
};

constexpr FaceFile faceFiles[] = {
    {"sans", "DejaVuSans.ttf", "fonts-dejavu-core"},
    {"sans-bold", "DejaVuSans-Bold.ttf", "fonts-dejavu-core"},
    {"sans-condensed", "DejaVuSansCondensed.ttf", "fonts-dejavu-extra"},
    {"mono", "DejaVuSansMono.ttf", "fonts-dejavu-core"},
    {"mono-bold", "DejaVuSansMono-Bold.ttf", "fonts-dejavu-core"},
};

} // namespace

Fonts::~Fonts() {
    for (auto& [name, entry] : faces_) {
        if (entry.cairoFace) cairo_font_face_destroy(entry.cairoFace);
        // This face can go before cairo's caches are reset, because no cairo object was made from
        // it.
        if (entry.strip) FT_Done_Face(entry.strip);
    }
    // cairo may keep its side's face until its caches let go; the library outlives both.
    cairo_debug_reset_static_data();
    for (auto& [name, entry] : faces_)
        if (entry.cairoSide) FT_Done_Face(entry.cairoSide);
    if (library_) FT_Done_FreeType(library_);
}

bool Fonts::open(const std::string& folder, std::string& error) {
    if (FT_Init_FreeType(&library_) != 0) {
        error = "FreeType cannot start";
        return false;
    }
    for (const FaceFile& f : faceFiles) {
        const std::string path = folder + "/" + f.file;
        Entry entry;
        // The entry joins faces_ only after both openings succeed, so a strip face whose partner
        // failed must be closed here. Entries of earlier rounds are left to the destructor.
        if (FT_New_Face(library_, path.c_str(), 0, &entry.strip) != 0 ||
            FT_New_Face(library_, path.c_str(), 0, &entry.cairoSide) != 0) {
            error = path + ": cannot be opened (the package " + f.package + " has it)";
            if (entry.strip) FT_Done_Face(entry.strip);
            return false;
        }
        entry.cairoFace = cairo_ft_font_face_create_for_ft_face(entry.cairoSide, 0);
        faces_.emplace(f.name, entry);
    }
    return true;
}

FT_Face Fonts::face(std::string_view name) const {
    auto found = faces_.find(name);
    return found == faces_.end() ? nullptr : found->second.strip;
}

cairo_font_face_t* Fonts::cairoFace(std::string_view name) const {
    auto found = faces_.find(name);
    return found == faces_.end() ? nullptr : found->second.cairoFace;
}
