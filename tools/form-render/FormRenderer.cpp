/*
 * Turns a form into an opaque picture, from a resource id or from the bytes of an FRM record. Both
 * ways load the form against the same provider and end in draw(), which checks the size, clears
 * the picture, draws and gives the resources back. The provider looks in the program's table first
 * and in the fixtures second. It is initialised once in the constructor, and both ways refuse to
 * work if that failed.
 */
#include "tools/form-render/FormRenderer.h"

#include "xgl/testing/ByteBuffer.h"
#include "xgl/testing/FixtureResources.h"
#include "xgl/testing/ResourceTable.h"

#include "xgl/src/Form.h"
#include "xgl/src/Region.h"

#include "gp/src/Common/ProgramResources.h"
#include "gp/src/Common/ResourceStream.h"
#include "uia/src/Picture.h"

#include <algorithm>

namespace {

// The largest form drawn: beyond any screen, and small enough that a damaged size allocates no gigabytes.
constexpr int32_t maximumSide = 8192;

bool hasResource(const ResourceModule* module, int32_t id, const char* type) {
    const unsigned char* bytes = nullptr;
    uint32_t size = 0;
    return findResource(module, id, type, bytes, size);
}

// Resources of the program's table, and of the fixtures for whatever the table lacks.
class LayeredProvider : public ResourceProvider {
public:
    LayeredProvider(const ResourceModule* program, const ResourceModule* fallback)
        : ResourceProvider(program), fallback_(fallback) {}

    std::unique_ptr<BinaryStream> openResource(int32_t id, const char* type) override {
        std::unique_ptr<BinaryStream> stream = ResourceProvider::openResource(id, type);
        // The program's own resource wins; the fixtures are asked only when it has none.
        if (stream || !fallback_ || !type) return stream;
        auto fixture = std::make_unique<ResourceStream>();
        if (!fixture->open(fallback_, id, type)) return nullptr;
        // This stream is made here and not by the base class, so its byte order has to be set
        // before anyone reads from it.
        fixture->setByteOrder(BinaryStream::littleEndian);
        return fixture;
    }

private:
    const ResourceModule* fallback_;
};

} // namespace

FormRenderer::FormRenderer(const ResourceModule* program) {
    // One missing map is enough to bring in the fixtures. A table with PM 1 but no FM 1 still uses
    // its own PM 1, since the provider looks there first.
    if (!hasResource(program, 1, "PM") || !hasResource(program, 1, "FM")) {
        fixtures_ = std::make_unique<ResourceTable>();
        addFixtureResources(*fixtures_);
    }
    provider_ = std::make_unique<LayeredProvider>(program, fixtures_ ? fixtures_->module() : nullptr);
    ready_ = provider_->init(1, 1);
}

// The provider may point into the fixture table. It is declared after fixtures_ and so destroyed
// before it; keep that order of the members.
FormRenderer::~FormRenderer() {
    provider_->exit();
}

ResourceProvider& FormRenderer::provider() {
    return *provider_;
}

FormRenderer::Result FormRenderer::renderResource(int32_t id, Picture& out, std::string& message) {
    if (!ready_) {
        message = "the picture map or the font map cannot be read";
        return Result::Failed;
    }
    Form form;
    form.setUpdateMode(Form::UpdateLayers);
    form.setResourceProvider(provider_.get());
    // Opened only to tell a missing form from a damaged one: load() returns a bare bool, which
    // draw() reports as incomplete.
    std::unique_ptr<BinaryStream> exists = provider_->openResource(id, "FRM");
    if (!exists) {
        message = "there is no form " + std::to_string(id);
        return Result::Failed;
    }
    exists.reset();
    const bool complete = form.load(id);
    return draw(form, complete, out, message);
}

FormRenderer::Result FormRenderer::renderRecord(const std::vector<uint8_t>& record, Picture& out,
                                                std::string& message) {
    if (!ready_) {
        message = "the picture map or the font map cannot be read";
        return Result::Failed;
    }
    ByteBuffer buffer(record);
    BinaryStream stream(buffer);
    // Reads the version ahead of the form to reject bytes that are no record. Input shorter than
    // four bytes fails here too.
    const int32_t version = stream.readInt32();
    if (!stream.isGood() || version < 1 || version > Form::recordVersion) {
        message = "this is not an FRM record";
        return Result::Failed;
    }
    // The check has consumed the version, so form.read must start again from the first byte.
    buffer.rewind();
    Form form;
    form.setUpdateMode(Form::UpdateLayers);
    form.setResourceProvider(provider_.get());
    const bool complete = form.read(stream);
    form.acquireResources();
    return draw(form, complete, out, message);
}

FormRenderer::Result FormRenderer::draw(Form& form, bool complete, Picture& out, std::string& message) {
    const Size size = form.size();
    // The size comes from the record and may be anything, so it is checked before the casts to
    // unsigned and before any allocation.
    if (size.width <= 0 || size.height <= 0 || size.width > maximumSide || size.height > maximumSide) {
        message = "the form's size " + std::to_string(size.width) + " x " + std::to_string(size.height) +
                  " cannot be drawn";
        form.deleteAllControls();
        form.releaseResources();
        return Result::Failed;
    }
    if (!out.setSize(static_cast<uint32_t>(size.width), static_cast<uint32_t>(size.height), true)) {
        message = "no memory for the picture";
        return Result::Failed;
    }
    // A window shows the colour of each pixel and ignores its alpha (blending leaves alpha 0): so does the
    // picture, over the black of an empty back buffer.
    const size_t count = size_t(out.width()) * out.height();
    std::fill_n(out.pixels(), count, 0xFF000000u);
    out.clearOrigin();
    out.setClipRect(Rect{0, 0, size.width, size.height});
    // The region covers the full form, so no part is left out of the drawing.
    const Region whole(Rect{0, 0, size.width, size.height});
    form.draw(out, whole);
    for (size_t i = 0; i < count; ++i)
        out.pixels()[i] |= 0xFF000000u;
    // Controls give their pictures and styles back before the provider goes.
    form.deleteAllControls();
    form.releaseResources();
    // An incomplete form has been drawn by now; the caller gets both the picture and the message.
    if (!complete) {
        message = "the form record stops early or names a kind that is not registered";
        return Result::Incomplete;
    }
    return Result::Rendered;
}
