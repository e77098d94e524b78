// form-render: draws a form of the program to a PNG file, for reviewing the look outside the program.
//
//   form-render ID OUT.png          the form resource ID of the program
//   form-render FILE.frm OUT.png    an FRM record in a file
//   form-render --sheet OUT.png     every form, text style and picture of the program on one sheet
//
// Exit status 0 when the form (every form) was drawn whole, 1 when it was drawn but a record stops early or
// names an unknown kind, 2 when nothing could be drawn.

#include "tools/form-render/ContactSheet.h"
#include "tools/form-render/FormRenderer.h"
#include "xgl/testing/PngFile.h"

#include "xgl/src/Form.h"
#include "xgl/src/Init_XGL.h"
#include "xgl/src/ToolkitKinds.h"

#include "kinds/ProgramKinds.h"
#include "resources/EmbeddedResources.h"
#include "uia/src/Picture.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr size_t maximumRecordBytes = 64u << 20;

bool parseId(const std::string& text, int32_t& id) {
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, id);
    return error == std::errc() && stop == end && id > 0;
}

bool readFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<uint64_t>(size) > maximumRecordBytes) {
        error = path + " is not an FRM record of a sensible size";
        return false;
    }
    in.seekg(0);
    bytes.resize(static_cast<size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

int usage() {
    std::fprintf(stderr, "usage: form-render ID OUT.png\n       form-render FILE.frm OUT.png\n"
                         "       form-render --sheet OUT.png\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) return usage();
    const std::string source = argv[1];
    const std::string output = argv[2];
    if (!xglInit(xglVersion, xglBuild)) {
        std::fprintf(stderr, "form-render: the widget toolkit cannot start\n");
        return 2;
    }
    registerToolkitKinds();
    // The program's own widgets draw as the program draws them (empty until it gives them data).
    registerProgramKinds();
    defaultFormUpdateMode = Form::UpdateLayers;
    int status = 2;
    {
        FormRenderer renderer(&embeddedResources());
        if (renderer.usesFixtures())
            std::fprintf(stderr,
                         "form-render: the program has no picture and font maps yet; using the fixtures\n");
        Picture picture;
        std::string message;
        FormRenderer::Result result = FormRenderer::Result::Failed;
        int32_t id = 0;
        if (source == "--sheet") {
            int problems = 0;
            result = drawContactSheet(renderer, picture, problems, message) ? FormRenderer::Result::Rendered
                                                                            : FormRenderer::Result::Failed;
            if (problems > 0) {
                message = std::to_string(problems) + " forms did not draw whole";
                result = FormRenderer::Result::Incomplete;
            }
        } else if (parseId(source, id)) {
            result = renderer.renderResource(id, picture, message);
        } else {
            std::vector<uint8_t> record;
            if (readFile(source, record, message)) result = renderer.renderRecord(record, picture, message);
        }
        if (result != FormRenderer::Result::Failed) {
            std::string error;
            if (!writePng(picture, output, error)) {
                message = "cannot write " + output + ": " + error;
                result = FormRenderer::Result::Failed;
            }
        }
        if (!message.empty()) std::fprintf(stderr, "form-render: %s\n", message.c_str());
        status = result == FormRenderer::Result::Rendered     ? 0
                 : result == FormRenderer::Result::Incomplete ? 1
                                                              : 2;
    }
    xglExit();
    return status;
}
