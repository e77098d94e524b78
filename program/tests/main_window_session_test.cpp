// Scripted sessions through the real main window: input goes through the headless window back-end and the
// program's message loop (with its tick driving the controller repeats, as in the program), modal dialogs
// run their own loops. Held keys across a dialog, the search field taking the keys, and header clicks that
// sort on the release while a border drag only resizes.

#include "support/MainWindowFixture.h"

#include "app/ControllerCommands.h"
#include "collection/Playlist.h"
#include "collection/TextField.h"
#include "collection/Track.h"
#include "engine/controls/ControlId.h"
#include "resources/forms/BrowserForm.h"
#include "resources/forms/DialogForms.h"
#include "ui/src/MessageDialog.h"
#include "ui/src/UiServices.h"
#include "ui/testing/DialogScript.h"
#include "uia/src/FrameworkEvents.h"
#include "uia/src/MessageLoop.h"
#include "uia/src/Timer.h"
#include "uia/src/WindowSpec.h"
#include "xgl/src/List.h"
#include "xgl/src/TextEdit.h"

#include <string>
#include <vector>

namespace {

// The application's services as the program installs them: the dialogs switch its keys.
class SessionServices : public UiServices {
public:
    explicit SessionServices(DjApp& app) : app_(app) {}
    void setKeysEnabled(bool on) override { app_.setKeysEnabled(on); }
    std::string applicationName() override { return "Selvane Caldrix"; }
    FormViewSite* mainSite() override { return site; }
    ResourceProvider* resourceProvider() override { return &app_.resourceProvider(); }
    FormViewSite* site = nullptr;

private:
    DjApp& app_;
};

// The application's tick, which repeats held keys, on every turn of the loop, modal loops included.
class ControllerTick : public EventReceiver {
public:
    explicit ControllerTick(DjApp& app) : app_(app) { timer_ = startTimer(0, 0); }
    ~ControllerTick() override { stopTimer(timer_); }
    bool handleEvent(int32_t id, void* data) override {
        if (id != EventTimer || !data || static_cast<TimerEventData*>(data)->timer != timer_) return false;
        app_.tickControllers(static_cast<float>(static_cast<TimerEventData*>(data)->period));
        return true;
    }

private:
    DjApp& app_;
    Timer* timer_ = nullptr;
};

struct SessionKey {
    int virtualKey, scanCode;
    bool extended;
};
constexpr SessionKey keyDown{0x28, 80, true};
constexpr SessionKey keyHome{0x24, 71, true};
constexpr SessionKey keyEnd{0x23, 79, true};
constexpr SessionKey keyTab{0x09, 15, false};
constexpr SessionKey keySpace{0x20, 57, false};
constexpr SessionKey keyEnter{0x0D, 28, false};

class MainWindowSession : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        openWindow();
        window->show(true);
        spy->realKeys = true;
        spy->shownWindow = window.get();
        services_ = std::make_unique<SessionServices>(*spy);
        services_->site = window.get();
        previous_ = setUiServices(services_.get());
        tick_ = std::make_unique<ControllerTick>(*spy);
        Playlist& list = spy->deckPlaylist();
        for (int32_t row = 0; row < 30; ++row) {
            Track t;
            setFieldText(t.title, "Track " + std::to_string(100 - row));
            list.appendTrack(&t, false, false);
        }
        spy->selectList(ListDeckPlaylist);
        drain(100);
    }
    void TearDown() override {
        tick_.reset();
        setUiServices(previous_);
        spy->shownWindow = nullptr;
        MainWindowTest::TearDown();
    }

    // Lets virtual time pass with the program's loop handling what was posted.
    void drain(uint64_t ms) {
        const uint64_t until = video->nowMs() + ms;
        for (int turns = 0; turns < 100000 && video->nowMs() < until; ++turns)
            spy->messageLoop().pumpOnce();
    }
    void key(const SessionKey& k, bool down, uint32_t modifiers = 0) {
        platform::VideoEvent event;
        event.type = down ? platform::VideoEventType::KeyDown : platform::VideoEventType::KeyUp;
        event.window = window->handle();
        event.virtualKey = k.virtualKey;
        event.scanCode = k.scanCode;
        event.extended = k.extended;
        event.modifiers = modifiers;
        video->post(event);
        drain(10);
    }
    void text(const std::string& typed) {
        platform::VideoEvent event;
        event.type = platform::VideoEventType::Text;
        event.window = window->handle();
        snprintf(event.text, sizeof event.text, "%s", typed.c_str());
        video->post(event);
        drain(10);
    }
    void mouse(platform::VideoEventType type, int32_t x, int32_t y) {
        post(type, x, y);
        drain(10);
    }
    void post(platform::VideoEventType type, int32_t x, int32_t y) {
        platform::VideoEvent event;
        event.type = type;
        event.window = window->handle();
        event.x = x;
        event.y = y;
        event.button = platform::MouseLeft;
        event.clicks = 1;
        video->post(event);
    }
    // The window point of a point of the browser form.
    Point inWindow(int32_t x, int32_t y) {
        const Rect form = formRect(window->browser());
        return {form.left + x, form.top + y};
    }
    Point centreOf(int32_t control) {
        const Rect r = window->browser().findControl(control)->bounds();
        return inWindow((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    List& list() { return *dynamic_cast<List*>(window->browser().findControl(browserForm::list)); }
    std::vector<std::string> titles() {
        std::vector<std::string> out;
        for (int32_t i = 0; i < spy->currentList()->count(); ++i)
            out.push_back(spy->currentList()->track(i)->title);
        return out;
    }
    // A message box run over the main window as the program's commands run one.
    void runMessage() {
        MessageDialog box(window.get(), "Auto-saving Collection...", 0);
        WindowSpec spec;
        spec.setTitle("Selvane Caldrix");
        box.run(spec, 0);
    }

    std::unique_ptr<SessionServices> services_;
    UiServices* previous_ = nullptr;
    std::unique_ptr<ControllerTick> tick_;
};

using Rows = std::vector<int32_t>;

// A key held when a dialog opens loses its release to the dialog: switching the keys off and on forgets it,
// so no repeat runs on after the dialog, and the Tab layer does not stick.
TEST_F(MainWindowSession, AKeyHeldOverADialogStopsRepeating) {
    MainBrowserPanel& browser = window->browser();
    key(keyDown, true);
    EXPECT_EQ(browser.selectedRows(), Rows{0});
    {
        DialogScripts scripts(*video);
        scripts.forTitle("Selvane Caldrix").advance(40).key(0x28).advance(1500).enter();
        runMessage();
    }
    drain(3000);
    EXPECT_EQ(browser.selectedRows(), Rows{0}) << "the held Down repeated on after the dialog";

    key(keyTab, true);
    EXPECT_TRUE(spy->tabHeld());
    {
        DialogScripts scripts(*video);
        scripts.forTitle("Selvane Caldrix").advance(40).key(0x09).enter();
        runMessage();
    }
    EXPECT_FALSE(spy->tabHeld());
    key(keyDown, true);
    key(keyDown, false);
    EXPECT_EQ(browser.selectedRows(), Rows{1}) << "a plain key acts again: no Tab layer stuck";
}

// A key on deck A's Play/Pause held while a dialog opens: the dialog takes the keys, and the release goes to
// it. Without toggle the command follows its key, so taking the keys away lets it go: the deck stops with
// the dialog and stays stopped after it. A toggle's release does nothing, so that deck plays on; so does a
// deck started with the mouse while no key is held.
TEST_F(MainWindowSession, AHeldKeyWithoutToggleIsLetGoWhenADialogTakesTheKeys) {
    ControllerEntry* play = spy->controllerMapping().find(CommandDeckPlayPause, TargetDeckA, StepCommand);
    ASSERT_NE(play, nullptr);
    play->key = 19; // Space
    struct Case {
        const char* what;
        int32_t toggle;
        bool held; // else the mouse started the deck
        int32_t inDialog, after;
    };
    const Case cases[] = {
        {"held, toggle off", 0, true, 0, 0},
        {"held, toggle on", 1, true, 1, 1},
        {"started with the mouse", 0, false, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        play->toggle = c.toggle;
        if (c.held) {
            key(keySpace, true);
        } else {
            spy->registry().set(ControlDeckStartStop, 0, 1, true, true);
            drain(200);
        }
        ASSERT_EQ(spy->registry().get(ControlDeckStartStop, 0), 1);
        int32_t inDialog = -1;
        {
            DialogScripts scripts(*video);
            scripts.forTitle("Selvane Caldrix")
                .advance(40)
                .call([&](ModalDialog& dialog) {
                    inDialog = spy->registry().get(ControlDeckStartStop, 0);
                    // The key let go over the dialog: the release reaches the dialog's window only.
                    platform::VideoEvent up;
                    up.type = platform::VideoEventType::KeyUp;
                    up.window = dialog.handle();
                    up.virtualKey = keySpace.virtualKey;
                    up.scanCode = keySpace.scanCode;
                    video->post(up);
                })
                .advance(200)
                .enter();
            runMessage();
        }
        drain(500);
        EXPECT_EQ(inDialog, c.inDialog);
        EXPECT_EQ(spy->registry().get(ControlDeckStartStop, 0), c.after);
        // The key acts again as its toggle says.
        key(keySpace, true);
        key(keySpace, false);
        EXPECT_EQ(spy->registry().get(ControlDeckStartStop, 0), c.toggle ? 1 - c.after : 0);
        spy->registry().set(ControlDeckStartStop, 0, 0, true, true);
        drain(200);
    }
}

// While the search field takes the keys, Home, End and the arrows edit the text and the key commands do
// nothing (a user's Space -> Play among them); Enter runs the search and gives the keys back.
TEST_F(MainWindowSession, TheSearchFieldTakesTheKeysWhileItEdits) {
    ControllerEntry* play = spy->controllerMapping().find(CommandDeckPlayPause, TargetDeckA, StepCommand);
    ASSERT_NE(play, nullptr);
    play->key = 19; // Space
    MainBrowserPanel& browser = window->browser();
    key(keyDown, true);
    key(keyDown, false);
    ASSERT_EQ(browser.selectedRows(), Rows{0});

    const Point field = centreOf(browserForm::searchField);
    mouse(platform::VideoEventType::MouseDown, field.x, field.y);
    mouse(platform::VideoEventType::MouseUp, field.x, field.y);
    auto& edit = *dynamic_cast<TextEdit*>(browser.findControl(browserForm::searchField));
    ASSERT_EQ(edit.mode(), TextEdit::Editing);
    EXPECT_FALSE(spy->keysEnabled());
    text("ab");
    for (const SessionKey& k : {keyHome, keyEnd, keyDown, keySpace}) {
        key(k, true);
        // As the keyboard gives it: the key, then its character.
        if (k.virtualKey == keySpace.virtualKey) text(" ");
        key(k, false);
    }
    text("c");
    drain(1500);
    EXPECT_EQ(browser.selectedRows(), Rows{0}) << "the keys moved the list";
    EXPECT_EQ(spy->registry().get(ControlDeckStartStop, 0), 0) << "Space played deck A";
    EXPECT_EQ(edit.text(), std::string("ab c"));

    key(keyEnter, true);
    key(keyEnter, false);
    EXPECT_EQ(edit.mode(), TextEdit::Idle);
    EXPECT_TRUE(spy->keysEnabled());
    EXPECT_EQ(spy->currentListIndex(), ListSearchResults);
    spy->selectList(ListDeckPlaylist);
    key(keyDown, true);
    key(keyDown, false);
    EXPECT_EQ(browser.selectedRows(), Rows{1});

    // A click elsewhere ends the edit and gives the keys back as well.
    mouse(platform::VideoEventType::MouseDown, field.x, field.y);
    mouse(platform::VideoEventType::MouseUp, field.x, field.y);
    EXPECT_FALSE(spy->keysEnabled());
    const Point tree = centreOf(browserForm::tree);
    mouse(platform::VideoEventType::MouseDown, tree.x, tree.y);
    mouse(platform::VideoEventType::MouseUp, tree.x, tree.y);
    EXPECT_TRUE(spy->keysEnabled());
}

// A header click sorts on its release; dragging a column border resizes and never sorts, nor asks.
TEST_F(MainWindowSession, HeaderClicksSortOnTheReleaseAndAResizeNeverSorts) {
    spy->playlistResortingSecurityCheck = true;
    List& rows = list();
    const Rect bounds = rows.bounds();
    // The Title column's right border and its middle, on the header row.
    int32_t border = -1, middle = -1;
    const int32_t y = bounds.top + 4;
    for (int32_t x = bounds.left; x < bounds.right && border < 0; ++x) {
        const List::Hit hit = rows.hitTest(x, y);
        if (!hit.onHeader) continue;
        if (hit.edgeColumn == 1) border = x;
        if (hit.column == 1 && hit.edgeColumn < 0 && middle < 0) middle = x + 10;
    }
    ASSERT_GE(border, 0);
    ASSERT_GE(middle, 0);
    const std::vector<std::string> before = titles();
    const int32_t width = rows.column(1).width;
    {
        DialogScripts none(*video);
        const Point press = inWindow(border, y);
        mouse(platform::VideoEventType::MouseDown, press.x, press.y);
        mouse(platform::VideoEventType::MouseMove, press.x + 30, press.y);
        mouse(platform::VideoEventType::MouseUp, press.x + 30, press.y);
        EXPECT_TRUE(none.opened().empty()) << "the sort question came with a resize";
    }
    EXPECT_EQ(titles(), before) << "the resize sorted the list";
    EXPECT_EQ(rows.column(1).width, width + 30);

    // A click on the column: nothing on the press, the question and the sort on the release.
    const Point click = inWindow(middle + 30, y);
    mouse(platform::VideoEventType::MouseDown, click.x, click.y);
    EXPECT_EQ(titles(), before) << "sorted on the press";
    {
        // The release is handled with the clock held, so that the question it opens plays its script.
        DialogScripts scripts(*video);
        scripts.forTitle("Selvane Caldrix").advance(40).click(dialogforms::messageFirstButton);
        post(platform::VideoEventType::MouseUp, click.x, click.y);
        spy->messageLoop().pumpOnce();
        EXPECT_EQ(scripts.opened().size(), 1u) << "no question on the release";
    }
    EXPECT_EQ(titles().front(), "Track 100") << "ascending by title";
    EXPECT_EQ(titles().back(), "Track 99");
    EXPECT_NE(titles(), before);
}

} // namespace
