// The audio layer's list kinds and setup panel over the simulated sound cards: the routing list's rows for
// devices and clients of several shapes, a route to a port the device lacks, how both lists draw, their
// registration by the first audio client to open, and the setup panel on a test form of its control ids.

#include "ab/tests/support/DeviceDoubles.h"
#include "xgl/tests/support/ItemResources.h"
#include "xgl/tests/support/ToolkitFixture.h"

#include "ab/kinds/AudioListKinds.h"
#include "ab/kinds/AudioMidiList.h"
#include "ab/kinds/AudioRoutingList.h"
#include "ab/kinds/AudioSetupPanel.h"
#include "ab/src/AudioControlKinds.h"
#include "ab/src/sim/SimAudioSystem.h"

#include "xgl/testing/FixtureResources.h"
#include "xgl/testing/GlyphStrips.h"
#include "xgl/testing/ResourceTable.h"

#include "xgl/src/ControlKindRegistry.h"
#include "xgl/src/Form.h"
#include "xgl/src/Label.h"
#include "xgl/src/RegionPool.h"
#include "xgl/src/ResourceProvider.h"
#include "xgl/src/Selector.h"
#include "xgl/src/Switch.h"

#include "uia/src/FrameworkEvents.h"
#include "uia/src/Picture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The simulated cards' device names. handleOf looks the cards up by them, and the setup panel test
// expects the same texts in the device field and menu.
const std::string ds = "DS Simulated Output";
const std::string mme = "MME Simulated Output";
const std::string asio = "Simulated ASIO";

// The simulated cards, a form on the toolkit's fixture resources and the item pictures, and a client.
class AudioListsTest : public SimDevicesTest {
protected:
    // The order counts: the table is filled before the provider is built over its module, the item
    // pictures are described once the provider has a picture manager, and the form has its
    // provider, host and size before it acquires resources.
    void SetUp() override {
        SimDevicesTest::SetUp();
        ASSERT_TRUE(acquireRegionPool());
        addFixtureResources(table);
        addItemResources(table);
        provider = std::make_unique<ResourceProvider>(table.module());
        ASSERT_TRUE(provider->init(1, 1));
        describeItemPictures(*provider->pictureManager());
        form = std::make_unique<Form>();
        form->setResourceProvider(provider.get());
        form->setHost(&host);
        form->setSize(Size{700, 400});
        form->acquireResources();
    }
    // Users go before what they use. The panel's destructor looks up controls in the form, the
    // lists in the form point at the client and its engine, and the form draws on the provider's
    // resources.
    void TearDown() override {
        panel.reset();
        form.reset();
        if (client) client->close();
        client.reset();
        provider->exit();
        provider.reset();
        releaseRegionPool();
        SimDevicesTest::TearDown();
    }
    // Replaces any earlier client, so lists that point at the old one must be gone by now.
    // EXPECT_TRUE is used because gtest's ASSERT macros need a function that returns void.
    AudioEngine& open(int outputs, int inputs) {
        client = std::make_unique<RecordingClient>(std::set<int>{44100, 48000}, outputs, inputs);
        EXPECT_TRUE(client->open(nullptr));
        return *client->engine();
    }
    // Id and bounds are set before the control joins the form. The tests do not delete it
    // themselves; it goes with the form or with deleteAllControls.
    template <typename T> T* add(T* control, int32_t id, const Rect& bounds) {
        control->setId(id);
        control->setBounds(bounds);
        form->addControl(control);
        return control;
    }
    AudioRoutingList* addRoutingList() {
        // The styles are named before the list joins the form, which acquires them.
        auto* list = new AudioRoutingList;
        list->cellBox().style().setId(items::codedStyle, nullptr, false);
        list->headerBox().style().setId(items::codedStyle, nullptr, false);
        add(list, AudioSetupPanel::routingListId, Rect{10, 200, 400, 330});
        // This only stores the pointers, so the list has no rows until setInputMode or setDevice
        // is called. The client must already be open, as its engine is passed on here.
        list->setSource(client->engine(), client.get());
        return list;
    }
    static std::vector<std::string> column(const List& list, int32_t c) {
        std::vector<std::string> texts;
        for (int32_t r = 0; r < list.rowCount(); ++r)
            texts.emplace_back(list.row(r).cell(c));
        return texts;
    }
    // The canvas starts as opaque black, so a pixel that no control draws decodes to glyph code 0
    // and is passed over by glyphAt.
    std::unique_ptr<Picture> paint() {
        auto picture = std::make_unique<Picture>();
        EXPECT_TRUE(picture->setSize(700, 400, true));
        picture->fillArea(0, 0, 700, 400, 0xFF000000);
        form->draw(*picture, Region(Rect{0, 0, 700, 400}));
        return picture;
    }
    static uint32_t pixel(const Picture& picture, int32_t x, int32_t y) {
        // Pixels lie row after row: in a picture 700 wide, the point (3, 2) is entry 2 * 700 + 3 =
        // 1403.
        return picture.pixels()[size_t(y) * picture.width() + size_t(x)];
    }
    static int32_t glyphAt(const Picture& picture, int32_t x, int32_t rowTop);

    // The setup panel's controls (the form left to the panel's user) and the routing list.
    void addPanelControls() {
        add(new Selector, AudioSetupPanel::outputLatencySlider, Rect{10, 10, 210, 26});
        add(new Selector, AudioSetupPanel::inputLatencySlider, Rect{10, 30, 210, 46});
        // The labels line up with their sliders: id 4 runs from y 10 to 26 and id 5 from 30 to 46.
        for (int32_t id : {AudioSetupPanel::outputLatencyText, AudioSetupPanel::inputLatencyText})
            add(new Label, id, Rect{220, 10 + 20 * (id - 4), 300, 26 + 20 * (id - 4)});
        int32_t y = 60;
        // Each field has its menu switch at its right, and the four rows start at y 60, 84, 108
        // and 132, so no click meant for one lands on another.
        for (auto [field, arrow] :
             {std::pair{AudioSetupPanel::deviceField, AudioSetupPanel::deviceMenuSwitch},
              std::pair{AudioSetupPanel::driverField, AudioSetupPanel::driverMenuSwitch},
              std::pair{AudioSetupPanel::captureField, AudioSetupPanel::captureMenuSwitch},
              std::pair{AudioSetupPanel::rateField, AudioSetupPanel::rateMenuSwitch}}) {
            add(new Switch, field, Rect{10, y, 210, y + 20});
            add(new Switch, arrow, Rect{212, y, 232, y + 20});
            y += 24;
        }
        // The panel acts on this switch only while its value is not 0, so a click has to be able
        // to leave it switched on.
        add(new Switch, AudioSetupPanel::controlPanelSwitch, Rect{250, 60, 330, 80})->setToggles(true);
        addRoutingList();
    }
    // Sends a press and a release at the control's centre through the form, so the whole way from
    // mouse to panel is exercised. A switch at 212 to 232 by 60 to 80 is clicked at (222, 70).
    void click(int32_t controlId) {
        const Rect r = form->findControl(controlId)->bounds();
        for (int32_t action : {MouseActionDown, MouseActionUp}) {
            MouseButtonEventData data{(r.left + r.right) / 2, (r.top + r.bottom) / 2, 0, MouseButtonLeft,
                                      action};
            form->event(EventMouseButton, &data);
        }
    }
    // A control that is missing or has no text gives a question mark, so the comparison fails with
    // a readable message instead of crashing.
    std::string text(int32_t controlId) {
        Control* control = form->findControl(controlId);
        if (auto* label = dynamic_cast<Label*>(control)) return label->text();
        if (auto* button = dynamic_cast<Switch*>(control)) return button->box().text();
        return "?";
    }
    std::vector<std::string> menuItems() {
        std::vector<std::string> items;
        for (int32_t i = 0; i < panel->menu().itemCount(); ++i)
            items.push_back(panel->menu().item(i)->text);
        return items;
    }
    // The cast is to a reference, so a control of another kind throws std::bad_cast rather than
    // giving a null pointer.
    Selector& slider(int32_t id) { return dynamic_cast<Selector&>(*form->findControl(id)); }
    static std::string ms(int32_t value) { return std::to_string(value) + " ms"; }

    // Members are destroyed in reverse order, so the panel would go before the form, and the form
    // before the provider and the host it uses, even without the resets in TearDown.
    RecordingHost host;
    ResourceTable table;
    std::unique_ptr<ResourceProvider> provider;
    std::unique_ptr<Form> form;
    std::unique_ptr<RecordingClient> client;
    std::unique_ptr<AudioSetupPanel> panel;
};

TEST_F(AudioListsTest, RoutingRowsFollowTheDeviceAndTheClient) {
    struct Case {
        const char* what;
        int outputs;
        int inputs;
        bool inputMode;
        std::string device;
        std::vector<int32_t> outputRouting; // the first four entries; the rest stay -1
        std::vector<int32_t> inputRouting;
        std::vector<std::string> names;
        std::vector<bool> connected;
    };
    // Both directions are routed whichever one is shown: the case that shows inputs still expects
    // outputs 0 and 1 to be connected. Its third input stays at -1 because the card offers two
    // input ports.
    const Case cases[] = {
        {"stereo client on a stereo card",
         2,
         0,
         false,
         ds,
         {0, 1, -1, -1},
         {-1, -1, -1, -1},
         {"Out 0", "Out 1"},
         {true, true}},
        {"four outputs on two ports",
         4,
         0,
         false,
         mme,
         {0, 1, -1, -1},
         {-1, -1, -1, -1},
         {"Out 0", "Out 1", "Out 2", "Out 3"},
         {true, true, false, false}},
        {"mono client", 1, 0, false, ds, {0, -1, -1, -1}, {-1, -1, -1, -1}, {"Out 0"}, {true}},
        {"inputs shown",
         2,
         3,
         true,
         mme,
         {0, 1, -1, -1},
         {0, 1, -1, -1},
         {"In 0", "In 1", "In 2"},
         {true, true, false}},
        {"no device",
         2,
         2,
         false,
         "",
         {-1, -1, -1, -1},
         {-1, -1, -1, -1},
         {"Out 0", "Out 1"},
         {false, false}},
    };
    // Each case opens a new client and builds a new list, so no routing is carried over from the
    // case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AudioEngine& engine = open(c.outputs, c.inputs);
        const DeviceHandle device = c.device.empty() ? noDevice : handleOf(c.device);
        if (device != noDevice) {
            ASSERT_TRUE(engine.acquireDevice(device, true));
        }
        // A card has input ports only while one of its capture devices is chosen.
        if (c.inputs > 0 && device != noDevice) {
            std::vector<CaptureDeviceRecord> captures;
            ASSERT_EQ(engine.getAudioInDeviceList(device, captures), AbOk);
            // The last record is the one chosen, and its index must not be negative, since such a
            // record does not stand for a capture device.
            ASSERT_GE(captures.back().index, 0);
            ASSERT_EQ(engine.setAudioInDevice(device, &captures.back()), AbOk);
            ASSERT_EQ(engine.portCount(device, false), 2);
        }
        AudioRoutingList* list = addRoutingList();
        // The mode is set while the routes are still -1; setDevice then computes them and rebuilds
        // the rows, so the rows read below are those of the second rebuild.
        list->setInputMode(c.inputMode);
        list->setDevice(device);
        EXPECT_EQ(list->device(), device);
        // The full capacity is checked, not only the client's channels: with two outputs on two
        // ports, entries 2 to 31 must read -1.
        for (int32_t n = 0; n < AudioRoutingList::maxChannels; ++n) {
            EXPECT_EQ(list->route(true, n), n < 4 ? c.outputRouting[size_t(n)] : -1) << "output " << n;
            EXPECT_EQ(list->route(false, n), n < 4 ? c.inputRouting[size_t(n)] : -1) << "input " << n;
        }
        EXPECT_EQ(column(*list, 0), c.names);
        ASSERT_EQ(list->rowCount(), int32_t(c.connected.size()));
        for (int32_t r = 0; r < list->rowCount(); ++r) {
            std::string port;
            if (c.connected[size_t(r)]) {
                // Row r is compared with port r because setDevice routes a channel to the port of
                // the same number. The engine takes true for outputs, hence the negated mode.
                ASSERT_TRUE(engine.getPortName(device, !c.inputMode, r, port));
            } else {
                port = AudioRoutingList::notConnected;
            }
            EXPECT_EQ(std::string(list->row(r).cell(1)), " " + port) << "row " << r;
            // An empty port name would let the comparison above pass while showing nothing, so it
            // is ruled out.
            EXPECT_EQ(port.empty(), false);
        }
        for (int32_t col = 0; col < 3; ++col)
            EXPECT_EQ(list->column(col).width, AudioRoutingList::columnWidths[col]);
        // The list gives widths to columns 0 to 2 only; the next one keeps the negative width of a
        // column not in use.
        EXPECT_LT(list->column(3).width, 0);
        // The list holds pointers to the client and the engine, so it is deleted before the device
        // is released and the client closed.
        form->deleteAllControls();
        if (device != noDevice) engine.acquireDevice(device, false);
        client->close();
    }
}

TEST_F(AudioListsTest, RouteToAPortTheDeviceLacksShowsNotConnected) {
    AudioEngine& engine = open(2, 0);
    const DeviceHandle device = handleOf(ds);
    ASSERT_TRUE(engine.acquireDevice(device, true));
    AudioRoutingList* list = addRoutingList();
    list->setDevice(device);
    std::string second;
    ASSERT_TRUE(engine.getPortName(device, true, 1, second));
    // Channel 0 moves to the second port, which shows that the row follows the stored route and
    // not the channel's own number.
    ASSERT_TRUE(list->setRoute(true, 0, 1));
    // The call succeeds because only the channel is checked; the missing port shows up when the
    // row's text is made.
    ASSERT_TRUE(list->setRoute(true, 1, 7));
    EXPECT_EQ(column(*list, 1), (std::vector<std::string>{" " + second, " - not connected -"}));
    // Channels run from 0 to 31, so 32 and -1 are the nearest values on either side that must be
    // refused.
    EXPECT_FALSE(list->setRoute(true, 32, 0));
    EXPECT_FALSE(list->setRoute(true, -1, 0));
    EXPECT_EQ(list->route(true, 32), -1);
    EXPECT_EQ(list->portName(-1), AudioRoutingList::notConnected);
}

// The code of the first glyph pixel in the column x of a row's 16 pixels, -1 for none (the canvas is black,
// code 0, and so are the lists' scroll areas).
int32_t AudioListsTest::glyphAt(const Picture& picture, int32_t x, int32_t rowTop) {
    // The scan goes down the column and stops at the first pixel with a positive code, so x has to
    // cross a stroke of the expected glyph and of no other.
    for (int32_t y = rowTop; y < rowTop + 16; ++y)
        if (const int32_t code = decodeGlyphPixel(pixel(picture, x, y)).code; code > 0) return code;
    return -1;
}

TEST_F(AudioListsTest, ListsDrawWithoutRowIconRoomAndTheRoutingArrowInTheThirdColumn) {
    AudioEngine& engine = open(2, 0);
    const DeviceHandle device = handleOf(ds);
    ASSERT_TRUE(engine.acquireDevice(device, true));
    AudioRoutingList* list = addRoutingList();
    // Both lists get an icon picture, so that the missing room before the first column is due to
    // iconAreaWidth and not to the lack of a picture.
    list->setIconPictureId(items::iconPicture);
    list->setScrollAreaColour(0xFF000000);
    list->setDevice(device);
    auto* midi = new AudioMidiList;
    midi->cellBox().style().setId(items::codedStyle, nullptr, false);
    add(midi, 21, Rect{420, 200, 680, 330});
    midi->setIconPictureId(items::iconPicture);
    midi->setScrollAreaColour(0xFF000000);
    // Unlike the routing list, this one sets no column widths of its own, so the test supplies one
    // before its cell is drawn.
    midi->column(0).width = 200;
    midi->setCell(midi->addRow(), 0, "Port A", nullptr);
    std::string port;
    ASSERT_TRUE(engine.getPortName(device, true, 0, port));
    ASSERT_FALSE(port.empty());
    auto picture = paint();

    EXPECT_EQ(list->iconAreaWidth(), 0);
    EXPECT_EQ(midi->iconAreaWidth(), 0);
    const int32_t left = list->contentRect().left;
    const int32_t margin = list->cellBox().leftMargin();
    const int32_t gap = int32_t(list->columnGap());
    // Columns follow each other with the list's gap between them: with a gap of 2, the second
    // starts 152 to the right of the first and the third 304.
    const int32_t column1 = left + 150 + gap;
    const int32_t column2 = column1 + 150 + gap;
    for (int32_t row = 0; row < 2; ++row) {
        // One row height is added for the header, so row 0 starts one height below the top of the
        // content and row 1 two.
        const int32_t top = list->contentRect().top + list->rowHeight() * (row + 1);
        SCOPED_TRACE(row);
        // The channel's name from the cell's left edge: no room for a row icon before it.
        EXPECT_EQ(glyphAt(*picture, left + margin + 1, top), 'O');
        // The port's name after its leading space.
        EXPECT_EQ(glyphAt(*picture, column1 + margin + 1, top), ' ');
        // The list's first icon picture at the third cell's top left.
        EXPECT_EQ(pixel(*picture, column2 + 3, top + 3), items::frameColour(items::iconPicture, 0));
        // A second point near the opposite corner shows that the frame covers the cell's first 16
        // pixels both ways and is not merely touching its corner.
        EXPECT_EQ(pixel(*picture, column2 + 15, top + 15), items::frameColour(items::iconPicture, 0));
    }
    const int32_t firstRow = list->contentRect().top + list->rowHeight();
    // One glyph further right, past the leading space, comes the first letter of the port's name.
    EXPECT_EQ(glyphAt(*picture, column1 + margin + 1 + items::glyphWidth, firstRow), port[0]);
    EXPECT_EQ(
        glyphAt(*picture, midi->contentRect().left + margin + 1, midi->contentRect().top + midi->rowHeight()),
        'P');
}

// The registrar is a plain function and can hold no state, so its calls are counted in a variable
// outside it.
int registrations = 0;

void countingRegistrar() {
    ++registrations;
    registerAudioListKinds();
}

TEST_F(AudioListsTest, TheFirstClientToOpenRegistersBothKindsOnce) {
    // The registry is shared by the whole program; it is emptied so that the count of two below
    // comes from this test alone.
    clearControlKinds();
    setAudioControlKindRegistrar(countingRegistrar);
    EXPECT_FALSE(isControlKindRegistered(AudioRoutingList::kind));
    open(2, 0);
    // Two further openings are tried: a second client while the first is open, and the first
    // client again after both have closed. Neither may call the registrar again.
    RecordingClient second;
    ASSERT_TRUE(second.open(nullptr));
    second.close();
    client->close();
    ASSERT_TRUE(client->open(nullptr));
    // The registrar is taken out only after the last opening, so that each opening had the chance
    // to call it, and is not left behind for other tests.
    setAudioControlKindRegistrar(nullptr);
    EXPECT_EQ(registrations, 1);
    EXPECT_EQ(controlKindCount(), 2u);
    // createControl hands over a new control, which the unique pointers delete, as these controls
    // never join a form.
    std::unique_ptr<Control> routing(createControl("AudioRoutingList"));
    std::unique_ptr<Control> midi(createControl("AudioMidiList"));
    EXPECT_NE(dynamic_cast<AudioRoutingList*>(routing.get()), nullptr);
    EXPECT_NE(dynamic_cast<AudioMidiList*>(midi.get()), nullptr);
    EXPECT_EQ(routing->kindName(), "AudioRoutingList");
    EXPECT_EQ(midi->kindName(), "AudioMidiList");
    clearControlKinds();
}

// One long scenario in which each step starts from the state the last one left: the device chosen
// first is the one whose latency, capture device and driver type are changed later.
TEST_F(AudioListsTest, SetupPanelChoosesDeviceDriverCaptureRateAndLatencies) {
    AudioEngine& engine = open(2, 2);
    addPanelControls();
    // The panel comes after the controls because its constructor listens only to those it finds in
    // the form.
    panel = std::make_unique<AudioSetupPanel>(*form, engine);
    AudioRoutingList& routing = *panel->routingList();
    const DeviceHandle dsDevice = handleOf(ds);
    const DeviceHandle mmeDevice = handleOf(mme);

    panel->selectDevice(dsDevice);
    EXPECT_EQ(panel->currentDevice(), dsDevice);
    EXPECT_EQ(abIsAcquired(dsDevice), 1);
    EXPECT_EQ(panel->driverType(), DriverTypeDirectSound);
    EXPECT_EQ(routing.device(), dsDevice);
    EXPECT_EQ(routing.rowCount(), 2);

    // Within the device's range: the device takes the panel's latency, the slider shows it.
    int32_t minimum = 0;
    int32_t maximum = 0;
    ASSERT_TRUE(engine.getLatencyRange(dsDevice, &minimum, &maximum));
    // Ensures that minimum + 10 lies inside the range even after the panel has cut it to 400 ms;
    // otherwise the next step would test the out-of-range path.
    ASSERT_LT(minimum + 10, std::min(maximum, AudioSetupPanel::maximumLatencyMs));
    panel->setLatencies(minimum + 10, 0);
    panel->refresh(true);
    EXPECT_EQ(engine.getLatency(dsDevice), minimum + 10);
    EXPECT_EQ(text(AudioSetupPanel::outputLatencyText), ms(minimum + 10));
    Selector& output = slider(AudioSetupPanel::outputLatencySlider);
    EXPECT_TRUE(output.isEnabled());
    EXPECT_FLOAT_EQ(output.minimum(), float(minimum));
    EXPECT_FLOAT_EQ(output.maximum(), float(std::min(maximum, AudioSetupPanel::maximumLatencyMs)));
    // The slider works in steps, so its value may be off by a fraction; half a millisecond still
    // rounds to the same setting.
    EXPECT_NEAR(output.value(), float(minimum + 10), 0.5f);
    // Outside it: the device goes to the range's minimum and the panel to its maximum.
    panel->setLatencies(5000, 0);
    panel->refresh(true);
    EXPECT_EQ(engine.getLatency(dsDevice), minimum);
    EXPECT_EQ(panel->outputLatency(), std::min(maximum, AudioSetupPanel::maximumLatencyMs));
    // The text is read from the device and therefore shows the minimum, although the panel's own
    // latency now stands at the maximum.
    EXPECT_EQ(text(AudioSetupPanel::outputLatencyText), ms(minimum));
    EXPECT_EQ(text(AudioSetupPanel::deviceField), ds);
    EXPECT_EQ(text(AudioSetupPanel::driverField), "DirectSound");

    // The input latency counts once a capture device is chosen from the capture menu.
    CaptureDeviceRecord active;
    // Whether a capture device is active at the start is left to the simulated card; the slider
    // only has to agree with it.
    const bool capturing = engine.getActiveAudioInDevice(dsDevice, &active) == AbOk && active.index >= 0;
    EXPECT_EQ(slider(AudioSetupPanel::inputLatencySlider).isEnabled(), capturing);
    click(AudioSetupPanel::captureMenuSwitch);
    EXPECT_EQ(panel->menu().id(), AudioSetupPanel::captureMenu);
    std::vector<CaptureDeviceRecord> captures;
    ASSERT_EQ(engine.getAudioInDeviceList(dsDevice, captures), AbOk);
    // The menu lists the records in the engine's order, so the last item stands for the last
    // record and its index can be passed to menuChosen.
    ASSERT_EQ(menuItems().size(), captures.size());
    const int32_t last = int32_t(captures.size()) - 1;
    ASSERT_GE(captures.back().index, 0);
    EXPECT_EQ(menuItems().back(), captures.back().name);
    // The choice is made by calling menuChosen directly, with the item's index, rather than by a
    // click inside the popup.
    panel->menuChosen(AudioSetupPanel::captureMenu, last);
    ASSERT_EQ(engine.getActiveAudioInDevice(dsDevice, &active), AbOk);
    EXPECT_EQ(active.index, captures.back().index);
    EXPECT_EQ(abIsAcquired(dsDevice), 1) << "reopened with its capture device";
    EXPECT_TRUE(slider(AudioSetupPanel::inputLatencySlider).isEnabled());
    EXPECT_EQ(text(AudioSetupPanel::captureField), captures.back().name);
    EXPECT_EQ(engine.portCount(dsDevice, false), 2);

    // Driver types present, each once, in the engine's order; choosing one selects its devices.
    click(AudioSetupPanel::driverMenuSwitch);
    EXPECT_EQ(panel->menu().id(), AudioSetupPanel::driverMenu);
    EXPECT_EQ(menuItems(), (std::vector<std::string>{"DirectSound", "MultiMedia", "ASIO"}));
    // Item 1 is MultiMedia in the list just checked. Choosing it must close the first device, open
    // the other card and move the routing list to it.
    panel->menuChosen(AudioSetupPanel::driverMenu, 1);
    EXPECT_EQ(panel->driverType(), DriverTypeMultiMedia);
    EXPECT_EQ(panel->currentDevice(), mmeDevice);
    EXPECT_EQ(abIsAcquired(dsDevice), 0);
    EXPECT_EQ(routing.device(), mmeDevice);
    // The MME card's latency is not chosen: its buffer in ms at the panel's rate, the slider off.
    EXPECT_FALSE(output.isEnabled());
    // The same sum as in showLatency: the buffer's frames times 1000, divided by the panel's rate
    // and cut to a whole number.
    EXPECT_EQ(text(AudioSetupPanel::outputLatencyText),
              ms(engine.getBufferSize(mmeDevice) * 1000 / panel->sampleRate()));
    // This time the field itself is clicked and not its switch; both open the device menu, which
    // now holds only devices of the new driver type.
    click(AudioSetupPanel::deviceField);
    EXPECT_EQ(menuItems(), (std::vector<std::string>{mme}));

    // A rate from the device's list.
    click(AudioSetupPanel::rateMenuSwitch);
    const std::vector<std::string> rates = menuItems();
    // The rate's place in the list belongs to the card, so it is searched for and its position
    // becomes the item number.
    const auto at48 = std::find(rates.begin(), rates.end(), "48000");
    ASSERT_NE(at48, rates.end());
    panel->menuChosen(AudioSetupPanel::rateMenu, int32_t(at48 - rates.begin()));
    EXPECT_EQ(panel->sampleRate(), 48000);
    // The rate has to reach the device as well, because the field's text is made from the rate
    // that refresh reads back.
    EXPECT_EQ(engine.getSampleRate(mmeDevice), 48000);
    EXPECT_EQ(text(AudioSetupPanel::rateField), "48000");

    // The control panel switch springs back off.
    click(AudioSetupPanel::controlPanelSwitch);
    EXPECT_EQ(dynamic_cast<Switch&>(*form->findControl(AudioSetupPanel::controlPanelSwitch)).value(), 0);
    // Items out of range and a menu that is not open change nothing.
    panel->menuChosen(AudioSetupPanel::driverMenu, 7);
    panel->menuChosen(AudioSetupPanel::deviceMenu, 0);
    EXPECT_EQ(panel->currentDevice(), mmeDevice);
}

// driverTypeName is static and needs no form, engine or card, so the test does without the
// fixture.
TEST(AudioSetupPanelNames, DriverTypeNames) {
    const std::pair<int32_t, const char*> cases[] = {
        {1, "ASIO"},
        {2, "MultiMedia"},
        {3, "DirectSound"},
        {4, "SoundManager"},
        {5, "CoreAudio"},
        {9, "Alsa"},
        {6, ""},
        {0, ""},
        {-1, ""},
        {7, ""},
    };
    for (const auto& [type, name] : cases) {
        // The text starts out filled, so a type without a name passes only if the function really
        // clears it.
        std::string text = "stale";
        AudioSetupPanel::driverTypeName(type, text);
        EXPECT_EQ(text, name) << type;
    }
}

} // namespace
