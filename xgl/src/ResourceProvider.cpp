/*
 * Opens resources as little-endian streams and owns the picture and font managers that draw on
 * them. A request goes to the provider's own module if it has one, else to the application, else
 * to openInModule with a null module. init makes the pictures before the fonts, because the font
 * manager is given the picture manager, and teardown runs the other way round.
 */
#include "xgl/src/ResourceProvider.h"

#include "xgl/src/FontManager.h"
#include "xgl/src/PictureManager.h"

#include "gp/src/Common/Init_GP.h"
#include "gp/src/Common/ResourceStream.h"
#include "uia/src/Application.h"

namespace {

std::unique_ptr<BinaryStream> openInModule(const ResourceModule* module, int32_t id, const char* type) {
    auto stream = std::make_unique<ResourceStream>();
    if (!stream->open(module, id, type)) return nullptr;
    stream->setByteOrder(BinaryStream::littleEndian);
    return stream;
}

void reportUsesLeft(const ResourceCache* cache) {
    if (cache && cache->totalUses() != 0)
        debugPrint("xgl: %s cache shut with %lld uses still held\n", cache->typeName(),
                   static_cast<long long>(cache->totalUses()));
}

} // namespace

std::unique_ptr<BinaryStream> openProgramResource(int32_t id, const char* type) {
    if (!type) return nullptr;
    if (Application* application = Application::instance())
        return std::unique_ptr<BinaryStream>(application->openResource(id, type, BinaryStream::littleEndian));
    return openInModule(nullptr, id, type);
}

ResourceProvider::ResourceProvider(const ResourceModule* module) : module_(module) {}

ResourceProvider::~ResourceProvider() {
    // The styles give their pictures back on their way out: fonts first.
    fonts_.reset();
    pictures_.reset();
}

std::unique_ptr<BinaryStream> ResourceProvider::openResource(int32_t id, const char* type) {
    if (!type) return nullptr;
    return module_ ? openInModule(module_, id, type) : openProgramResource(id, type);
}

bool ResourceProvider::init(int32_t pictureMapId, int32_t fontMapId) {
    // A repeated call ignores its ids and keeps the managers; after exit, init can run again.
    if (initialised_) return true;
    pictures_ = createPictureManager();
    bool ok = pictures_ && pictures_->init(pictureMapId);
    if (ok) {
        fonts_ = createFontManager();
        ok = fonts_ && fonts_->init(fontMapId);
    }
    if (!ok) {
        // This can run with one manager or none, so exit and reportUsesLeft check each pointer for
        // null.
        exit();
        return false;
    }
    initialised_ = true;
    return true;
}

void ResourceProvider::exit() {
    // Both totals are read before any clearing, since clear drops the entries that hold the
    // counts.
    reportUsesLeft(fonts_.get());
    reportUsesLeft(pictures_.get());
    // Called while the manager is still a complete object, so that a derived override of clear is
    // reached, which the base destructor could not do.
    if (fonts_) fonts_->clear();
    fonts_.reset();
    if (pictures_) pictures_->clear();
    pictures_.reset();
    initialised_ = false;
}

std::unique_ptr<PictureManager> ResourceProvider::createPictureManager() {
    return std::make_unique<PictureManager>(this);
}

std::unique_ptr<FontManager> ResourceProvider::createFontManager() {
    // The provider remains the owner of the picture manager, so the font manager must be made
    // after it and deleted before it.
    return std::make_unique<FontManager>(this, pictures_.get());
}
