#pragma once
// The toolkit's one source of resources: it opens the program's resources by id and type name and owns the
// two shared caches, the PictureManager and the FontManager, that every form acquires its pictures and text
// styles from. The application makes one at start-up, initialises it with the picture map and font map ids
// (1 and 1) and shuts it with exit after every window, and with it every form, is gone. Forms do not own it.
//
// By default resources come from the application (Application::openResource), or straight from the
// program's resource table when there is no application; a provider made with a ResourceModule reads that
// table instead, and subclasses may open resources any other way. GUI thread only; no locks.

#include <cstdint>
#include <memory>

class BinaryStream;
class FontManager;
class PictureManager;
struct ResourceModule;

class ResourceProvider {
public:
    explicit ResourceProvider(const ResourceModule* module = nullptr);
    // Deletes managers that exit has not deleted.
    virtual ~ResourceProvider();
    ResourceProvider(const ResourceProvider&) = delete;
    ResourceProvider& operator=(const ResourceProvider&) = delete;

    // A little-endian stream over the resource of that id and type ("FRM", "PM", "FM", "FNT", "PICTURE");
    // null when there is none.
    virtual std::unique_ptr<BinaryStream> openResource(int32_t id, const char* type);
    // Makes both managers and reads their maps (0: no map). True at once when initialised already; false,
    // with both managers deleted, when a map is missing.
    virtual bool init(int32_t pictureMapId, int32_t fontMapId);
    // Clears and deletes the font manager, then the picture manager. Uses still held are reported as debug
    // text: their holders now point at deleted objects.
    virtual void exit();
    virtual std::unique_ptr<PictureManager> createPictureManager();
    virtual std::unique_ptr<FontManager> createFontManager();

    PictureManager* pictureManager() const { return pictures_.get(); }
    FontManager* fontManager() const { return fonts_.get(); }
    bool isInitialised() const { return initialised_; }
    const ResourceModule* module() const { return module_; }

private:
    const ResourceModule* module_;
    bool initialised_ = false;
    std::unique_ptr<PictureManager> pictures_;
    std::unique_ptr<FontManager> fonts_;
};

// The resource of the application (or, without one, of the program's table); null when missing.
std::unique_ptr<BinaryStream> openProgramResource(int32_t id, const char* type);
