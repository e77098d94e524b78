#include "resources/compiler/Embed.h"

#include "resources/compiler/FormSource.h"
#include "resources/compiler/Manifest.h"
#include "resources/compiler/PictureTable.h"
#include "resources/compiler/StringTable.h"
#include "resources/compiler/StyleTable.h"
#include "resources/compiler/Tga.h"

#include <cstdio>
#include <set>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

struct Resource {
    std::string type;
    int32_t id = 0;
    std::string file;  // absolute, for .incbin; empty for inline text
    std::string label; // what embeddedResourceFiles() reports
    std::string text;  // inline bytes (strings)
    uint64_t size = 0;
    uint64_t hash = 0;
};

uint64_t fnv1a64(const std::vector<unsigned char>& bytes) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char b : bytes) {
        hash ^= b;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::string hex64(uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// The assembler string of a path: the folders come from the build, so a quote cannot be written safely.
bool assemblerString(const std::string& path, std::string& quoted) {
    quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '\n' || c == '\r') return false;
        if (c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    return true;
}

std::string cString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\%03o", c);
            out += escaped;
        }
    }
    return out + "\"";
}

bool addFile(Resource resource, const std::string& path, std::vector<Resource>& out, std::string& error) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        error = path + ": missing (listed in the manifest as " + resource.label + ")";
        return false;
    }
    std::vector<unsigned char> bytes;
    if (!readWholeFile(path, bytes)) {
        error = path + ": cannot be read";
        return false;
    }
    if (bytes.size() > 0xFFFFFFFFull) {
        error = path + ": larger than a resource can be";
        return false;
    }
    resource.file = path;
    resource.size = bytes.size();
    resource.hash = fnv1a64(bytes);
    out.push_back(std::move(resource));
    return true;
}

bool expand(const EmbedPaths& paths, std::vector<Resource>& out, std::string& error) {
    std::vector<ManifestLine> manifest;
    if (!loadManifest(paths.manifest, manifest, error)) return false;
    for (const ManifestLine& line : manifest) {
        const std::string source = paths.sourceDir + "/" + line.path;
        if (!line.table) {
            Resource r{line.type, line.id, "", (line.generated ? "gen:" : "") + line.path, "", 0, 0};
            if (!addFile(r, (line.generated ? paths.genDir : paths.sourceDir) + "/" + line.path, out, error))
                return false;
        } else if (line.type == "PICTURE") {
            std::vector<PictureSpec> table;
            if (!loadPictureTable(source, table, error)) return false;
            for (const PictureSpec& spec : table) {
                const std::string relative = generatedPicturePath(spec.id);
                Resource r{"PICTURE", spec.id, "", "gen:" + relative, "", 0, 0};
                if (!addFile(r, paths.genDir + "/" + relative, out, error)) return false;
            }
        } else if (line.type == "FNT") {
            std::vector<StyleSpec> table;
            if (!loadStyleTable(source, table, error)) return false;
            for (const StyleSpec& style : table) {
                const std::string relative = generatedStylePath(style.id);
                Resource r{"FNT", style.id, "", "gen:" + relative, "", 0, 0};
                if (!addFile(r, paths.genDir + "/" + relative, out, error)) return false;
            }
        } else if (line.type == "FRM") {
            std::vector<std::string> files;
            if (!listFormSources(source, files, error)) return false;
            for (const std::string& file : files) {
                const int32_t id = formIdOfFileName(file);
                const std::string relative = generatedFormPath(id);
                Resource r{"FRM", id, "", "gen:" + relative, "", 0, 0};
                if (!addFile(r, paths.genDir + "/" + relative, out, error)) return false;
            }
        } else {
            std::vector<StringEntry> table;
            if (!loadStringTable(source, table, error)) return false;
            for (const StringEntry& entry : table)
                out.push_back(Resource{"STRING", entry.id, "", line.path + ":" + std::to_string(entry.id),
                                       entry.text, entry.text.size(), 0});
        }
    }
    std::set<std::pair<std::string, int32_t>> seen;
    for (const Resource& r : out)
        if (!seen.emplace(r.type, r.id).second) {
            error = paths.manifest + ": " + r.type + " " + std::to_string(r.id) + " is listed twice";
            return false;
        }
    return true;
}

} // namespace

std::string generatedPicturePath(int id) {
    return "pictures/" + std::to_string(id) + ".tga";
}

std::string generatedFormPath(int id) {
    return "forms/" + std::to_string(id) + ".frm";
}

std::string generatedStylePath(int id) {
    return "styles/" + std::to_string(id) + ".fnt";
}

bool writeEmbeddedTable(const EmbedPaths& paths, std::string& error) {
    std::vector<Resource> resources;
    if (!expand(paths, resources, error)) return false;

    std::string text =
        "// Generated from resources/manifest.txt by the resource compiler; do not edit.\n"
        "#include \"resources/EmbeddedResources.h\"\n\n"
        "// The files come in through the assembler. Each carries its content's hash, so this text\n"
        "// changes whenever a file does and neither the build nor a compiler cache keeps old bytes.\n"
        "asm(\n";
    auto assembler = [&text](const std::string& line) { text += "    " + cString(line + "\n") + "\n"; };
    assembler("\t.section .rodata.selvane_resources,\"a\"");
    std::string declarations;
    std::string arrays;
    for (size_t i = 0; i < resources.size(); ++i) {
        const Resource& r = resources[i];
        const std::string symbol = "selvane_resource_" + std::to_string(i);
        if (r.file.empty()) {
            arrays += "const unsigned char " + symbol + "[] = " + cString(r.text) + ";\n";
            continue;
        }
        std::string quoted;
        if (!assemblerString(r.file, quoted)) {
            error = r.file + ": the path cannot be given to the assembler";
            return false;
        }
        assembler("\t.balign 16");
        assembler("\t.globl " + symbol);
        assembler("\t.hidden " + symbol);
        assembler(symbol + ": /* " + r.label + " fnv1a64 " + hex64(r.hash) + " */");
        assembler("\t.incbin " + quoted);
        declarations +=
            "extern \"C\" __attribute__((visibility(\"hidden\"))) const unsigned char " + symbol + "[];\n";
    }
    assembler("\t.previous");
    text += ");\n\n";
    text += declarations;
    text += "\nnamespace {\n\n" + arrays + "\nconst ResourceEntry entries[] = {\n";
    for (size_t i = 0; i < resources.size(); ++i)
        text += "    {\"" + resources[i].type + "\", " + std::to_string(resources[i].id) +
                ", selvane_resource_" + std::to_string(i) + ", " + std::to_string(resources[i].size) +
                "u},\n";
    if (resources.empty()) text += "    {\"\", 0, nullptr, 0u},\n";
    text += "};\n\nconst char* const files[] = {\n";
    for (const Resource& r : resources)
        text += "    " + cString(r.label) + ",\n";
    if (resources.empty()) text += "    nullptr,\n";
    text += "};\n\n} // namespace\n\n"
            "const ResourceModule& embeddedResources() {\n"
            "    static const ResourceModule module{entries, " +
            std::to_string(resources.size()) +
            "u};\n    return module;\n}\n\n"
            "const char* const* embeddedResourceFiles() { return files; }\n";
    if (!writeFileIfChanged(paths.output, std::vector<unsigned char>(text.begin(), text.end()))) {
        error = paths.output + ": cannot be written";
        return false;
    }
    return true;
}
