// The resource compiler: draws the program's pictures and glyph strips from resources/pictures.txt, writes
// the picture map, the font map and the text styles, compiles the form sources through the toolkit, embeds
// everything resources/manifest.txt lists into a C++ source, and makes a contact sheet of the pictures.
//
//   resource-compiler pictures --table T --palette P --fonts DIR --out DIR
//   resource-compiler maps --table T --styles S --out DIR
//   resource-compiler forms --forms DIR --table T --styles S --palette P --out DIR
//   resource-compiler embed --manifest M --source DIR --gen DIR --out FILE.cpp
//   resource-compiler sheet --table T --palette P --fonts DIR --gen DIR --out FILE.png [--only PAINTER,...]

#include "resources/compiler/ContactSheet.h"
#include "resources/compiler/Embed.h"
#include "resources/compiler/Fonts.h"
#include "resources/compiler/FormCompiler.h"
#include "resources/compiler/GlyphStrip.h"
#include "resources/compiler/MapWriter.h"
#include "resources/compiler/PaintContext.h"
#include "resources/compiler/Palette.h"
#include "resources/compiler/PictureTable.h"
#include "resources/compiler/StyleTable.h"
#include "resources/compiler/Tga.h"

#include "kinds/ProgramKinds.h"
#include "xgl/src/Init_XGL.h"
#include "xgl/src/ToolkitKinds.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <sys/stat.h>

namespace {

using Options = std::map<std::string, std::string>;

// Options come in name and value pairs after the command, so "maps --out D" stores "D" under
// "out". A name without a value fails, and a repeated name keeps its last value.
bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 2; i < argc; i += 2) {
        if (std::strncmp(argv[i], "--", 2) != 0 || i + 1 >= argc) return false;
        options[argv[i] + 2] = argv[i + 1];
    }
    return true;
}

// Each command calls this before it reads its options, so that options.at finds the names listed
// here and does not throw. Only the first missing name is reported.
bool need(const Options& options, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (options.find(name) == options.end()) {
            std::fprintf(stderr, "resource-compiler: --%s is missing\n", name);
            return false;
        }
    return true;
}

// The result is the exit status for failed work, 1; wrong usage gives 2 instead.
int failWith(const std::string& error) {
    std::fprintf(stderr, "resource-compiler: %s\n", error.c_str());
    return 1;
}

// Why a drawn picture disagrees with its row, or empty when it does not.
std::string checkPicture(const PictureSpec& spec, const std::vector<Image>& frames, Image& joined) {
    // Counted before joining, while the number of frames the painter drew is still known.
    if (frames.size() != static_cast<size_t>(spec.frames))
        return "the painter drew " + std::to_string(frames.size()) + " frames, the table says " +
               std::to_string(spec.frames);
    // The joined picture goes back to the caller, which encodes it once all the checks have
    // passed.
    joined = joinFrames(frames, spec.layout);
    if (joined.empty()) return "the frames are empty or differ in size";
    // The limit is on the joined picture, since frames that fit alone can exceed it together: 300
    // frames of width 256 side by side make 76800.
    if (joined.width > 65535 || joined.height > 65535) return "the picture is larger than a TGA file takes";
    if (joined.hasAlpha() != spec.transparent)
        return spec.transparent ? "the table says alpha, but every pixel is opaque"
                                : "the table says opaque, but pixels carry alpha";
    const PictureBorders& b = spec.borders;
    // Borders are measured against one frame, not the joined picture. Flag bit 1 turns on the
    // vertical check and bit 2 the horizontal one. Equality fails too: borders of 10 and 10 in a
    // frame 20 high leave no row, while 21 leaves one.
    if ((b.flags & 1) && b.top + b.bottom >= static_cast<int>(frames[0].height))
        return "the top and bottom borders leave no middle";
    if ((b.flags & 2) && b.left + b.right >= static_cast<int>(frames[0].width))
        return "the left and right borders leave no middle";
    // Only the verdict of readMarkerRow matters here; the positions and widths it fills in are
    // dropped.
    if (spec.painter == "strip") {
        std::vector<uint32_t> x;
        std::vector<uint32_t> w;
        if (!readMarkerRow(joined, x, w)) return "the marker row does not hold exactly 256 markers";
    }
    return {};
}

// Draws, checks and writes one row at a time and stops at the first bad row, so pictures written
// before it stay on disk.
int drawPictures(const Options& options) {
    if (!need(options, {"table", "palette", "fonts", "out"})) return 2;
    std::string error;
    std::vector<PictureSpec> table;
    Palette palette;
    Fonts fonts;
    // The loaders run left to right and stop at the first failure, so error holds the message of
    // the one that failed.
    if (!loadPictureTable(options.at("table"), table, error) || !palette.load(options.at("palette"), error) ||
        !fonts.open(options.at("fonts"), error))
        return failWith(error);
    const std::string out = options.at("out") + "/pictures";
    // mkdir makes one level at a time, so the parent comes first. Its result is not looked at
    // because the folder usually exists already; if it could not be made, the write below fails
    // and reports it.
    mkdir(options.at("out").c_str(), 0777);
    mkdir(out.c_str(), 0777);
    size_t bytes = 0;
    for (const PictureSpec& spec : table) {
        // The prefix of each error about this row, for example "pictures.txt:12: picture 158
        // (name): ".
        const std::string where = options.at("table") + ":" + std::to_string(spec.line) + ": picture " +
                                  std::to_string(spec.id) + " (" + spec.name + "): ";
        const PainterEntry* painter = findPainter(spec.painter);
        if (!painter) return failWith(where + "no painter \"" + spec.painter + "\"");
        PaintContext context(spec, palette, fonts);
        const std::vector<Image> frames = painter->paint(context);
        // Tested before the unread arguments: a painter that gives up early may not have reached
        // all of them, and its own error is the one to show.
        if (context.failed()) return failWith(where + context.error());
        // An argument the painter did not ask for is an error, which catches misspelt names in the
        // table.
        if (const std::vector<std::string> unread = context.unreadArguments(); !unread.empty())
            return failWith(where + "the painter takes no argument \"" + unread.front() + "\"");
        Image joined;
        const std::string problem = checkPicture(spec, frames, joined);
        if (!problem.empty()) return failWith(where + problem);
        const std::vector<unsigned char> tga = encodeTga(joined);
        // Counts unchanged pictures too, so the printed total is the size of the whole set rather
        // than of what was written.
        bytes += tga.size();
        // No failWith here, because writeFileIfChanged has already printed the reason.
        if (!writeFileIfChanged(out + "/" + std::to_string(spec.id) + ".tga", tga)) return 1;
    }
    std::printf("resource-compiler: %zu pictures, %.1f MB\n", table.size(), bytes / 1048576.0);
    return 0;
}

// Makes at most one subfolder, the part of relative before its first slash: "a/b" creates
// folder/a. The folder itself must exist, so callers create it first.
bool writeOutput(const std::string& folder, const std::string& relative,
                 const std::vector<unsigned char>& bytes) {
    const size_t slash = relative.find('/');
    if (slash != std::string::npos) mkdir((folder + "/" + relative.substr(0, slash)).c_str(), 0777);
    if (writeFileIfChanged(folder + "/" + relative, bytes)) return true;
    std::fprintf(stderr, "resource-compiler: cannot write %s/%s\n", folder.c_str(), relative.c_str());
    return false;
}

// PM 1 from the picture table; FM 1 and one FNT a style from the style table.
int writeMaps(const Options& options) {
    if (!need(options, {"table", "styles", "out"})) return 2;
    std::string error;
    std::vector<PictureSpec> pictures;
    std::vector<StyleSpec> styles;
    if (!loadPictureTable(options.at("table"), pictures, error) ||
        !loadStyleTable(options.at("styles"), styles, error))
        return failWith(error);
    const std::string& out = options.at("out");
    mkdir(out.c_str(), 0777);
    // The || stops at the first failed write, and writeOutput has printed its message by then.
    if (!writeOutput(out, generatedPictureMapPath, pictureMapRecord(pictures)) ||
        !writeOutput(out, generatedFontMapPath, fontMapRecord(styles)))
        return 1;
    for (const StyleSpec& style : styles)
        if (!writeOutput(out, generatedStylePath(style.id), styleRecord(style))) return 1;
    return 0;
}

// All tables and the list of sources are loaded before the toolkit starts, so the early returns
// have nothing to shut down.
int compileForms(const Options& options) {
    if (!need(options, {"forms", "table", "styles", "palette", "out"})) return 2;
    std::string error;
    std::vector<PictureSpec> pictures;
    std::vector<StyleSpec> styles;
    Palette palette;
    std::vector<std::string> sources;
    if (!loadPictureTable(options.at("table"), pictures, error) ||
        !loadStyleTable(options.at("styles"), styles, error) || !palette.load(options.at("palette"), error) ||
        !listFormSources(options.at("forms"), sources, error))
        return failWith(error);
    FormNames names;
    // A pointer to the local palette, which must stay alive and in place until the last form is
    // compiled.
    names.palette = &palette;
    for (const PictureSpec& spec : pictures)
        names.pictures.emplace(spec.name, spec.id);
    for (const StyleSpec& style : styles)
        names.styles.emplace(style.name, style.id);
    if (!xglInit(xglVersion, xglBuild)) return failWith("the widget toolkit cannot start");
    // Both sets of kinds are registered once, after the toolkit has started and before the first
    // form is compiled.
    registerToolkitKinds();
    registerProgramKinds();
    // From here on failures set status and break instead of returning, so that xglExit runs on
    // each way out of the loop.
    int status = 0;
    const std::string& out = options.at("out");
    mkdir(out.c_str(), 0777);
    for (const std::string& path : sources) {
        FormSource source;
        std::vector<unsigned char> record;
        if (!loadFormSource(path, source, error) || !compileForm(source, names, record, error)) {
            status = failWith(error);
            break;
        }
        if (!writeOutput(out, generatedFormPath(source.id), record)) {
            status = 1;
            break;
        }
    }
    xglExit();
    return status;
}

int embed(const Options& options) {
    if (!need(options, {"manifest", "source", "gen", "out"})) return 2;
    std::string error;
    // The four paths are given by position, and all are strings, so a swapped pair would still
    // compile.
    if (!writeEmbeddedTable(
            {options.at("manifest"), options.at("source"), options.at("gen"), options.at("out")}, error))
        return failWith(error);
    return 0;
}

int sheet(const Options& options) {
    if (!need(options, {"table", "palette", "fonts", "gen", "out"})) return 2;
    std::string error;
    std::vector<PictureSpec> table;
    Palette palette;
    Fonts fonts;
    if (!loadPictureTable(options.at("table"), table, error) || !palette.load(options.at("palette"), error) ||
        !fonts.open(options.at("fonts"), error))
        return failWith(error);
    // The one optional setting, so need does not ask for it; without it the sheet shows the whole
    // table.
    if (auto only = options.find("only"); only != options.end()) {
        std::vector<PictureSpec> chosen;
        // Commas around both the list and the searched word make only whole entries match: "15"
        // does not select picture 158. An entry may be a painter or a picture id, and blanks are
        // not trimmed.
        const std::string list = "," + only->second + ",";
        for (const PictureSpec& spec : table)
            if (list.find("," + spec.painter + ",") != std::string::npos ||
                list.find("," + std::to_string(spec.id) + ",") != std::string::npos)
                chosen.push_back(spec);
        // The chosen rows keep their table order, whatever the order of the list, and a row named
        // twice appears once.
        table = chosen;
    }
    if (!writeContactSheet(table, palette, fonts, options.at("gen"), options.at("out"), error))
        return failWith(error);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    // The count is tested first, so argv[1] exists by the time the command is read.
    if (argc < 2 || !parseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: resource-compiler pictures|maps|forms|embed|sheet --option value ...\n");
        return 2;
    }
    const std::string command = argv[1];
    if (command == "pictures") return drawPictures(options);
    if (command == "maps") return writeMaps(options);
    if (command == "forms") return compileForms(options);
    if (command == "embed") return embed(options);
    if (command == "sheet") return sheet(options);
    std::fprintf(stderr, "resource-compiler: no command \"%s\"\n", command.c_str());
    return 2;
}
