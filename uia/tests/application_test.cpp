/*
 * Checks the application object and its main module from registration to exit: the quit dialogue,
 * the guards against running out of memory, and the services for resources, links and file
 * versions. The tests run on the application and video back-end of the headless fixture, whose
 * clock is simulated. Most install lambdas as module or application callbacks, drive one entry
 * point and then compare the recorded calls. Process-wide hooks a test replaces, such as the
 * resource table and the document opener, are put back before its final checks.
 */
#include "support/HeadlessApp.h"

#include "uia/src/ApplicationEntry.h"
#include "uia/src/DocumentOpener.h"
#include "uia/src/FrameworkEvents.h"
#include "uia/src/Window.h"

#include "gp/src/Common/ProgramResources.h"
#include "gp/src/Common/ResourceStream.h"

#include <memory>
#include <new>

namespace {

class ApplicationTest : public HeadlessAppTest {};

// Handler must be set before the first event arrives, since calling an empty std::function throws.
class LambdaReceiver : public EventReceiver {
public:
    std::function<bool(int32_t, void*)> handler;
    bool handleEvent(int32_t id, void* data) override { return handler(id, data); }
};

// The result says whether the command was handled, not whether the program will quit;
// quitRequested tells that.
bool sendQuit(Module& module) {
    CommandEventData command{CommandQuit};
    return module.event(EventCommand, &command);
}

TEST_F(ApplicationTest, FirstApplicationIsTheSingleton) {
    // The fixture's application exists already, so this one must not displace it, not even when it
    // is passed to the entry function below.
    TestApplication second;
    EXPECT_EQ(Application::instance(), &app);
    EXPECT_EQ(KyUIAEntry(nullptr, 0), &app);
    EXPECT_EQ(KyUIAEntry(&second, -5), &app);
    // Differs from the first entry call only in the second argument: 0 yields the application, 1
    // yields null.
    EXPECT_EQ(KyUIAEntry(nullptr, 1), nullptr);
    int handle = 0;
    EXPECT_EQ(uiaSetInstance(&handle), &app);
    EXPECT_EQ(app.instanceHandle(), &handle);
}

TEST_F(ApplicationTest, QuitCommandAsksFirstAndCountsAsHandledEitherWay) {
    TestModule* module = registerModule();
    bool allow = false;
    // The query's data points to a bool that the module fills in. Other events answer false, so
    // the quit command itself still reaches the framework's own handling.
    module->onEvent = [&](int32_t id, void* data) {
        if (id != EventQueryQuit) return false;
        *static_cast<bool*>(data) = allow;
        return true;
    };
    // A refused quit is still a handled command; only the request flag shows the refusal.
    EXPECT_TRUE(sendQuit(*module));
    EXPECT_FALSE(module->quitRequested());

    Window main;
    platform::WindowDesc desc;
    ASSERT_TRUE(main.create(desc));
    module->setMainWindow(&main);
    allow = true;
    EXPECT_TRUE(sendQuit(*module));
    EXPECT_TRUE(module->quitRequested());
    EXPECT_FALSE(main.isCreated()); // the main window goes with the program
    EXPECT_EQ(video->windowCount(), 0u);
    CommandEventData other{30003};
    EXPECT_FALSE(module->event(EventCommand, &other));
}

TEST_F(ApplicationTest, MainModuleRegistersOnce) {
    TestModule* module = registerModule();
    EXPECT_EQ(module->opens, 1);
    EXPECT_EQ(module->application(), &app);
    auto second = std::make_unique<TestModule>();
    // A refused module is not opened and stays with the caller, here the unique_ptr that frees it.
    EXPECT_FALSE(app.registerMainModule(second.get()));
    EXPECT_EQ(second->opens, 0);
    EXPECT_EQ(currentModule(), module);

    app.startUp();
    // Unregistering closes the module, detaches it from the application and hands it back, so the
    // test has to delete it.
    Module* released = app.unregisterMainModule();
    EXPECT_EQ(released, module);
    EXPECT_EQ(module->closes, (std::vector<bool>{true}));
    EXPECT_EQ(module->application(), nullptr);
    EXPECT_EQ(currentModule(), nullptr);
    EXPECT_EQ(app.unregisterMainModule(), nullptr);
    delete released;
}

TEST_F(ApplicationTest, FailedOpenClosesTheModuleOnlyOnce) {
    auto* module = new TestModule;
    module->openResult = false;
    EXPECT_FALSE(app.registerMainModule(module));
    EXPECT_TRUE(app.hasMainModule()); // stays registered until the application's exit deletes it
    // One entry checks both the number of closes and their argument: the failed registration has
    // closed the module with false, and unregistering must not add a second close.
    EXPECT_EQ(module->closes, (std::vector<bool>{false}));
    EXPECT_EQ(app.unregisterMainModule(), module);
    EXPECT_EQ(module->closes, (std::vector<bool>{false}));
    delete module;
}

TEST_F(ApplicationTest, OutOfMemoryInAnEventIsReportedAndUnhandled) {
    MessageCapture messages;
    TestModule* module = registerModule();
    module->onEvent = [](int32_t, void*) -> bool { throw std::bad_alloc(); };
    CommandEventData command{7};
    // The exception must not leave event(): it becomes a message and the answer false.
    EXPECT_FALSE(module->event(EventCommand, &command));
    EXPECT_EQ(messages.texts, (std::vector<std::string>{"Out of memory:\nCannot process GUI event!\n"}));
}

// uiaRun and its guards, with out of memory thrown at each step in turn.
TEST_F(ApplicationTest, RunGuardsEachStep) {
    struct Case {
        const char* throwIn;
        std::vector<std::string> texts;
        // True in each case, since the exit step has to run even after initialisation or the loop
        // has thrown.
        bool exited;
    };
    const Case cases[] = {
        {"init", {"Out of memory:\nCannot initialize application!\n"}, true},
        {"loop", {"Out of memory!"}, true},
        {"exit", {"Out of memory:\nCannot shut down application!\n"}, true},
        {"", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.throwIn);
        MessageCapture messages;
        std::string step = c.throwIn;
        bool exited = false;
        // A plain receiver: its events reach the loop unguarded, as a window's do.
        LambdaReceiver ticker;
        // The timer drives the loop step: it either throws or asks the module to quit, which is
        // what ends a normal run.
        ticker.handler = [&](int32_t id, void*) {
            if (id != EventTimer) return false;
            if (step == "loop") throw std::bad_alloc();
            currentModule()->quit();
            return true;
        };
        // Set anew on each pass, because the callbacks capture that pass's local variables by
        // reference.
        app.onInit = [&] {
            if (step == "init") throw std::bad_alloc();
            if (!app.registerMainModule(new TestModule)) return false;
            // Started after the module is registered, since a tick calls currentModule().
            ticker.startTimer(0, 0);
            return true;
        };
        app.onExit = [&](bool) {
            exited = true;
            // Deletes the module before throwing, because registration is refused while one is
            // present and the next pass registers its own. In the init case there is none to
            // delete.
            app.deleteMainModule();
            if (step == "exit") throw std::bad_alloc();
        };
        uiaRun();
        EXPECT_EQ(messages.texts, c.texts);
        EXPECT_EQ(exited, c.exited);
        // Only the pass that throws during exit may leave the application marked as started.
        EXPECT_FALSE(app.isStarted() && step != "exit");
    }
}

TEST_F(ApplicationTest, FailedInitSkipsTheLoopButStillExits) {
    // Starts as true so that the last check passes only if onExit was really called with false.
    bool exitedWith = true;
    app.onInit = [] { return false; };
    app.onExit = [&](bool initResult) { exitedWith = initResult; };
    registerModule()->startTimer(0, 0); // a loop would never end: no one quits
    EXPECT_FALSE(startApplication());
    uiaRun();
    EXPECT_FALSE(exitedWith);
}

TEST_F(ApplicationTest, SessionQuitBecomesTheQuitCommand) {
    TestModule* module = registerModule();
    int queries = 0;
    module->onEvent = [&](int32_t id, void*) {
        // The comparison adds 1 for a quit query and 0 for anything else. Answering false leaves
        // the query undecided, and the quit goes ahead.
        queries += id == EventQueryQuit;
        return false;
    };
    platform::VideoEvent quit;
    quit.type = platform::VideoEventType::Quit;
    video->post(quit, 500);
    module->run();
    EXPECT_EQ(queries, 1);
    // The clock stands at the posted time, so the run waited for the event at 500 ms and ended
    // without waiting further.
    EXPECT_EQ(video->nowMs(), 500u);
}

TEST_F(ApplicationTest, OpensProgramResourcesById) {
    static const unsigned char bytes[] = {1, 0, 0, 0, 0, 0, 0, 2};
    static const ResourceEntry entries[] = {{"PICTURE", 7, bytes, sizeof bytes}};
    static const ResourceModule table{entries, 1};
    const ResourceModule* previous = programResources();
    setProgramResources(&table);
    std::unique_ptr<ResourceStream> little(app.openResource(7, "picture", BinaryStream::littleEndian));
    // The type name matches in either case. The first four bytes 1,0,0,0 read as 1 in
    // little-endian order and as 0x01000000 in big-endian order.
    std::unique_ptr<ResourceStream> big(app.openResource(7, "PICTURE", BinaryStream::bigEndian));
    EXPECT_EQ(app.openResource(8, "PICTURE", 1), nullptr);
    EXPECT_EQ(app.openResource(7, "FRM", 1), nullptr);
    EXPECT_EQ(app.openResource(7, nullptr, 1), nullptr);
    // Restored before the assertion, which leaves the test on failure and would otherwise keep
    // this table installed for later tests.
    setProgramResources(previous);
    ASSERT_TRUE(little && big);
    EXPECT_EQ(little->readUInt32(), 1u);
    EXPECT_EQ(big->readUInt32(), 0x01000000u);
}

TEST_F(ApplicationTest, OpensOnlyWebAndFileLinks) {
    TestModule* module = registerModule();
    std::vector<std::string> opened;
    // The opener accepts whatever it is given, so a false result below comes from openDocument's
    // own filter, and the recorded list shows which links got through it.
    DocumentOpener previous = setDocumentOpener([&](const char* link) {
        opened.push_back(link);
        return true;
    });
    // The scheme decides, in upper or lower case, but a line break spoils even an http link.
    // Options, bare paths and script links are turned down.
    const std::pair<const char*, bool> cases[] = {
        {"http://selvane.example/help", true},
        {"HTTPS://selvane.example/", true},
        {"file:///home/ana/manual.pdf", true},
        {"--help", false},
        {"/etc/passwd", false},
        {"javascript:alert(1)", false},
        {"http://a\nb", false},
        {"", false},
    };
    for (auto& [text, accepted] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(app.openDocument(text), accepted);
    }
    EXPECT_FALSE(app.openDocument(nullptr));
    setDocumentOpener(previous);
    EXPECT_EQ(opened, (std::vector<std::string>{"http://selvane.example/help", "HTTPS://selvane.example/",
                                                "file:///home/ana/manual.pdf"}));
    EXPECT_EQ(module->reports.size(), std::size(cases)); // every text is reported, null is not
}

TEST_F(ApplicationTest, FileVersionIsAppended) {
    std::string text = "SelvaneCX ";
    bool known = app.getFileVersion(text);
    // Finding the prefix at position 0 means the text was kept; being longer than its ten
    // characters means something was appended, be it a version or the placeholder.
    EXPECT_EQ(text.rfind("SelvaneCX ", 0), 0u);
    EXPECT_GT(text.size(), 10u);
    if (!known) {
        EXPECT_EQ(text, "SelvaneCX ?.??.???");
    }
}

} // namespace
