#pragma once
// The process's application object: the program's static entry object derives from it. The first one
// constructed is the process singleton. It starts and stops the program (init and exit), holds the main
// module, and gives access to the program's resources, its file version and the opening of links.
// GUI thread only.

#include <cstdint>
#include <string>

class Module;
class ResourceStream;

class Application {
public:
    Application();
    // Deletes a main module that is still registered.
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    virtual bool init() = 0;
    virtual void exit(bool initResult) = 0;

    static Application* instance();

    // Marks the application started and runs init, keeping its result.
    bool startUp();
    // Runs exit with init's result and clears the started mark (only when it was set).
    void shutDown();
    bool isStarted() const { return started_; }
    bool initResult() const { return initResult_; }

    // False when a module is registered already. Otherwise the result of the module's open; a module whose
    // open failed is closed at once and stays registered.
    bool registerMainModule(Module* module);
    // Closes (when it opened) and releases the main module; null when there is none.
    Module* unregisterMainModule();
    void deleteMainModule();
    Module* mainModule() const { return mainModule_; }
    bool hasMainModule() const { return mainModule_ != nullptr; }

    // A new stream over the program resource, with the byte order set; null when there is none. The caller
    // deletes it.
    ResourceStream* openResource(int32_t id, const char* type, int32_t byteOrder);
    // Appends the program's version ("?.??.???" and false when it is unknown).
    bool getFileVersion(std::string& text);
    // Opens a web or file link with the desktop's opener; false for null, for other texts, or when the
    // opener cannot start.
    bool openDocument(const char* text);

    void setInstanceHandle(void* handle) { instanceHandle_ = handle; }
    void* instanceHandle() const { return instanceHandle_; }

private:
    void* instanceHandle_ = nullptr;
    bool initResult_ = false;
    bool started_ = false;
    bool mainModuleOpen_ = false;
    Module* mainModule_ = nullptr;
};
