// The controller table: entries and their value rules, the table's operations, MIDI messages as input, and
// the key codes the window layer gives for the keys the controller files name.
#include "controller/ControllerMapping.h"
#include "controller/KsvFormat.h"
#include "controller/MidiDecoding.h"
#include "controller/MidiMessageQueue.h"

#include "platform/video/HeadlessVideo.h"
#include "uia/src/KeyCodes.h"
#include "uia/src/KeyInput.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds an entry ready for scaling. set() has to come first because it puts mode, value,
// sensitivity and acceleration back to their defaults, so a field assigned before it would be
// lost.
ControllerEntry entryWith(int32_t mode, int32_t maximum, int32_t value, uint8_t sensitivity = 128,
                          uint8_t acceleration = 0) {
    ControllerEntry e;
    e.set(1, TargetDeckA, StepValue, 3, "test", maximum);
    e.mode = mode;
    e.value = value;
    e.sensitivity = sensitivity;
    e.acceleration = acceleration;
    return e;
}

// Every field that set() should clear is given a non-default value first, so the second half
// proves a real reset and not just untouched defaults.
TEST(ControllerEntry, DefaultsAndSet) {
    ControllerEntry e;
    EXPECT_EQ(e.target, TargetGlobal);
    EXPECT_EQ(e.maximum, 1);
    EXPECT_EQ(e.midiChannel, -1);
    EXPECT_EQ(e.midiControl, -1);
    EXPECT_EQ(e.sensitivity, 128);
    EXPECT_EQ(e.key, -1);

    e.midiChannel = 4;
    e.midiControl = 7;
    e.mode = 0x103;
    e.sensitivity = 3;
    e.acceleration = 9;
    e.key = 22;
    e.setAlt(true);
    e.setCtrl(true);
    e.tabLayer = 1;
    e.toggle = 1;
    e.value = 5;
    EXPECT_TRUE(e.hasAlt());
    EXPECT_TRUE(e.hasCtrl());
    // Alt and Ctrl share the modifiers field, so clearing one must leave the other bit standing.
    e.setAlt(false);
    EXPECT_FALSE(e.hasAlt());
    EXPECT_TRUE(e.hasCtrl());

    // Redefining an entry drops its key, MIDI assignment and current value along with the old name
    // and maximum. Code that wants to keep an assignment has to save it before calling set().
    e.set(8223, TargetGlobal, StepIncrement, 7, "List Select Down", 2);
    EXPECT_EQ(e.name, "List Select Down");
    EXPECT_EQ(e.maximum, 2);
    EXPECT_EQ(e.value, 0);
    EXPECT_EQ(e.midiControl, -1);
    EXPECT_EQ(e.mode, 0);
    EXPECT_EQ(e.sensitivity, 128);
    EXPECT_EQ(e.acceleration, 0);
    EXPECT_EQ(e.key, -1);
    EXPECT_EQ(e.modifiers, 0);
    EXPECT_EQ(e.tabLayer, 0);
    EXPECT_EQ(e.toggle, 0);
}

// The entry wants Ctrl plus the Tab layer. On a press the modifiers must be equal, not merely
// contain the wanted ones: Ctrl+Alt fails just as no modifier does, and so does Ctrl without Tab
// held.
TEST(ControllerEntry, MatchesKey) {
    ControllerEntry e;
    e.key = 130;
    e.setCtrl(true);
    e.tabLayer = 1;
    struct Case {
        int32_t key, modifiers;
        bool tabHeld, pressed, matches;
    };
    const Case cases[] = {
        {130, controllerCtrl, true, true, true},
        {130, 0, true, true, false},
        {130, controllerCtrl | controllerAlt, true, true, false},
        {130, controllerCtrl, false, true, false},
        {129, controllerCtrl, true, true, false},
        // A release ends the press whatever Ctrl and Tab do meanwhile.
        {130, 0, false, false, true},
        {129, controllerCtrl, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.key << " " << c.modifiers << " " << c.tabHeld << " " << c.pressed);
        EXPECT_EQ(e.matchesKey(c.key, c.modifiers, c.tabHeld, c.pressed), c.matches);
    }
}

// keyValue() turns a key event into the value the entry should take. A plain key gives the maximum
// while down and 0 on release. Shift halves the maximum with integer division, so 255 gives 127
// and 2 gives 1, but a maximum of 1 stays 1 so that a switch still works with Shift held.
TEST(ControllerEntry, KeyValue) {
    struct Case {
        int32_t maximum, value, toggle;
        bool pressed, shift;
        int32_t result;
    };
    // For toggles a flip goes by whether the value is zero, not by whether it equals the maximum:
    // with maximum 4, a value of 3 counts as on and goes to 0, while 0 with Shift goes to half, 2.
    const Case cases[] = {
        {1, 0, 0, true, false, 1},
        {1, 0, 0, false, false, 0},
        {1, 0, 0, true, true, 1},
        {2, 0, 0, true, false, 2},
        {2, 0, 0, true, true, 1},
        {0, 0, 0, true, true, 0},
        {255, 0, 0, true, true, 127},
        // Toggles: the press flips, the release repeats the value.
        {1, 0, 1, true, false, 1},
        {1, 1, 1, true, false, 0},
        {1, 1, 1, false, false, 1},
        {1, 0, 1, false, false, 0},
        {4, 0, 1, true, true, 2},
        {4, 3, 1, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "max " << c.maximum << " value " << c.value << " toggle "
                                        << c.toggle << " pressed " << c.pressed << " shift " << c.shift);
        ControllerEntry e;
        e.maximum = c.maximum;
        e.value = c.value;
        e.toggle = c.toggle;
        EXPECT_EQ(e.keyValue(c.pressed, c.shift), c.result);
    }
}

// scaleIncoming() maps a control position from 0 to 255 onto the entry's value range. How it does
// so depends on the mode, and the absolute, toggle, centre and relative rules below each have
// their own edges around the middle position.
TEST(ControllerEntry, ScaleIncoming) {
    // In absolute mode the result is incoming * maximum / 255, rounded to nearest: with 127 steps,
    // 2 gives 0.996 and so 1, while 1 gives 0.498 and so 0. For the tempo, 128 * 65535 / 255 is
    // exactly 32896. Maximum 1 and 2 are switches instead of ranges: 1 turns on from 127, though
    // plain rounding would still give 0 there, and 2 jumps from 0 to 2 at 128, or to 1 when Shift
    // is held.
    struct Case {
        const char* what;
        int32_t mode, maximum, value, sensitivity, acceleration, incoming;
        bool shift;
        int32_t result;
    };
    // This bit is combined with a mode by OR. In absolute, toggle and centre mode it mirrors the
    // input as 255 - incoming: in the inverted centre row 126 becomes 129, one step above the
    // centre, so 10 goes up to 11.
    const int32_t inv = controllerModeInvert;
    // Centre mode adds the distance from 128, scaled by sensitivity / 128, to the present value.
    // One up at sensitivity 254 is 1.98, which lands on 12 from 10; two down at 255 is -3.98,
    // which takes 4 to exactly 0. Results are held between 0 and the maximum. In relative mode the
    // input is a signed step instead: values below 128 move down and those from 128 move up, so 1
    // takes 10 to 8 and 255 takes it to 14.
    const Case cases[] = {
        {"absolute, switch below the centre", 0, 1, 0, 128, 0, 126, false, 0},
        {"absolute, switch from 127", 0, 1, 0, 128, 0, 127, false, 1},
        {"absolute, full range", 0, 255, 0, 128, 0, 200, false, 200},
        {"absolute, 127 steps", 0, 127, 0, 128, 0, 255, false, 127},
        {"absolute, 127 steps rounds up", 0, 127, 0, 128, 0, 2, false, 1},
        {"absolute, 127 steps rounds down", 0, 127, 0, 128, 0, 1, false, 0},
        {"absolute, tempo", 0, 65535, 0, 128, 0, 128, false, 32896},
        {"absolute inverted", inv, 255, 0, 128, 0, 0, false, 255},
        {"absolute, maximum 2 below the centre", 0, 2, 1, 128, 0, 127, false, 0},
        {"absolute, maximum 2 above the centre", 0, 2, 0, 128, 0, 128, false, 2},
        {"absolute, maximum 2 with shift", 0, 2, 0, 128, 0, 255, true, 1},
        {"unknown mode is absolute", 9, 255, 0, 128, 0, 77, false, 77},
        {"no maximum, nothing to divide by", 0, 0, 0, 128, 0, 255, false, 0},
        {"negative maximum", 2, -5, 0, 128, 0, 255, false, 0},
        {"incoming above 255 counts as 255", 0, 255, 0, 128, 0, 1000, false, 255},
        {"toggle, lower half keeps", 4, 1, 1, 128, 0, 128, false, 1},
        {"toggle on", 4, 1, 0, 128, 0, 129, false, 1},
        {"toggle off", 4, 4, 3, 128, 0, 255, false, 0},
        {"toggle on with shift", 4, 4, 0, 128, 0, 255, true, 2},
        {"toggle on with shift, maximum 1", 4, 1, 0, 128, 0, 255, true, 1},
        {"toggle inverted", 4 | inv, 1, 0, 128, 0, 0, false, 1},
        {"centre, one up", 3, 100, 10, 128, 0, 129, false, 11},
        {"centre, one down", 3, 100, 10, 128, 0, 127, false, 9},
        {"centre, no move at the centre", 3, 100, 10, 128, 0, 128, false, 10},
        {"centre, capped at the maximum", 3, 100, 10, 128, 0, 255, false, 100},
        {"centre, floored at 0", 3, 100, 10, 128, 0, 0, false, 0},
        {"centre, down to exactly 0", 3, 100, 4, 255, 0, 126, false, 0},
        {"centre, double sensitivity", 3, 100, 10, 254, 0, 129, false, 12},
        {"centre, no sensitivity", 3, 100, 10, 0, 0, 129, false, 10},
        {"centre, accelerated", 3, 10000, 0, 128, 255, 160, false, 3347},
        {"centre inverted", 3 | inv, 100, 10, 128, 0, 126, false, 11},
        {"relative, small values go down", 1, 100, 10, 128, 0, 2, false, 6},
        {"relative, one step", 1, 100, 10, 128, 0, 1, false, 8},
        {"relative, values from 128 go up", 1, 100, 10, 128, 0, 255, false, 14},
        {"relative, largest", 1, 1000, 10, 128, 0, 128, false, 271},
        {"relative, largest down", 1, 1000, 300, 128, 0, 127, false, 44},
        {"relative inverted", 1 | inv, 100, 10, 128, 0, 2, false, 14},
        {"relative at the maximum", 1, 100, 100, 128, 0, 250, false, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControllerEntry e = entryWith(c.mode, c.maximum, c.value, static_cast<uint8_t>(c.sensitivity),
                                      static_cast<uint8_t>(c.acceleration));
        EXPECT_EQ(e.scaleIncoming(c.incoming, c.shift), c.result);
        EXPECT_EQ(e.value, c.value); // the caller stores the result
    }
}

// The caller's side of pick-up mode: each result becomes the entry's value.
int32_t move(ControllerEntry& e, int32_t incoming) {
    // Storing the result matters: pick-up mode compares the next position with the entry's value,
    // so a caller that dropped it would look like somebody else moving the value.
    e.value = e.scaleIncoming(incoming, false);
    return e.value;
}

TEST(ControllerEntry, PickupWaitsForTheControlToReachTheValue) {
    // The value was moved elsewhere (the mouse) to 100; the control starts below it.
    ControllerEntry e = entryWith(ModePickup, 255, 100);
    // The control is at 10 while the value is 100, so the value holds and pickupState becomes -1,
    // meaning the control was last seen below it. The side has to be remembered because a fast
    // control may jump over the value without hitting it, as the step from 99 to 120 does.
    EXPECT_EQ(move(e, 10), 100);
    EXPECT_EQ(e.pickupState, -1);
    EXPECT_EQ(move(e, 60), 100);
    EXPECT_EQ(move(e, 99), 100);
    EXPECT_EQ(move(e, 120), 120); // passed the value: taken over
    EXPECT_EQ(e.pickupState, 0);
    EXPECT_EQ(move(e, 30), 30); // and from then on it follows, in both directions
    EXPECT_EQ(move(e, 200), 200);

    // From above.
    e.value = 50;
    EXPECT_EQ(move(e, 220), 50);
    EXPECT_EQ(e.pickupState, 1);
    EXPECT_EQ(move(e, 51), 50);
    // Reaching the value exactly also counts as picking it up. The result is 50 either way, so
    // only the state of 0 and the next move to 49 show that the control has taken over.
    EXPECT_EQ(move(e, 50), 50);
    EXPECT_EQ(e.pickupState, 0);
    EXPECT_EQ(move(e, 49), 49);

    // Inverted: the control's top end is the value's bottom.
    ControllerEntry inv = entryWith(ModePickup | controllerModeInvert, 255, 0);
    // The comparison uses the inverted position: 255 becomes 0, which equals the value, so the
    // control is in charge at once and 200 gives 255 - 200 = 55.
    EXPECT_EQ(move(inv, 255), 0);
    EXPECT_EQ(move(inv, 200), 55);
}

TEST(ControllerMapping, AddCommandExpandsStepsAndDecks) {
    ControllerMapping m;
    // With both flags set, one call makes twelve entries: three steps for each of four targets.
    // The target and step arguments do not limit the result here.
    EXPECT_TRUE(m.addCommand(123, 0, 3, 3, "Deck Tempo", 65535, true, true));
    ASSERT_EQ(m.count(), 12u);
    EXPECT_EQ(m.capacity(), 12u);
    const int32_t targets[] = {TargetFocusedDeck, TargetOtherDeck, TargetDeckA, TargetDeckB};
    const char* names[] = {"Deck Tempo", "Deck Tempo Up", "Deck Tempo Down"};
    const int32_t maxima[] = {65535, 2, 2};
    // Targets run fastest within a step, so index i has step i / 4 and target i % 4. Entry 10, for
    // example, is step 2 on the third target, which is the decrement for deck A that find() looks
    // up below. The Up and Down entries get maximum 2 in place of the command's own 65535.
    for (uint32_t i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const ControllerEntry& e = m.entry(i);
        EXPECT_EQ(e.command, 123);
        EXPECT_EQ(e.step, static_cast<int32_t>(i / 4));
        EXPECT_EQ(e.target, targets[i % 4]);
        EXPECT_EQ(e.name, names[i / 4]);
        EXPECT_EQ(e.maximum, maxima[i / 4]);
        EXPECT_EQ(e.group, 3);
    }
    EXPECT_TRUE(m.addCommand(5121, TargetDeckB, StepCommand, 3, "Deck Caldrix On", 1, false, false));
    ASSERT_EQ(m.count(), 13u);
    // Storage grows to just what is needed, from 12 to 13, with no spare slots.
    EXPECT_EQ(m.capacity(), 13u);
    // Comparing addresses shows that find() hands out the table's own entry, so writing through
    // the result changes the table.
    EXPECT_EQ(m.find(5121, TargetDeckB, StepCommand), &m.entry(12));
    EXPECT_EQ(m.find(5121, TargetDeckA, StepCommand), nullptr);
    EXPECT_EQ(m.find(123, TargetDeckA, StepDecrement), &m.entry(10));
}

// findInGroup() returns the n-th entry, counted from 0 in table order, among those that pass both
// filters. Group 0 accepts all groups and target 255 all targets; the filters apply before
// counting, so group 3, n 1, target 0 skips the deck B entry and finds index 3.
TEST(ControllerMapping, FindInGroup) {
    ControllerMapping m;
    m.addCommand(100, TargetDeckA, StepCommand, 3, "Deck Play/Pause", 1, false, false);
    m.addCommand(8226, TargetGlobal, StepCommand, 1, "Open Setup", 1, false, false);
    m.addCommand(100, TargetDeckB, StepCommand, 3, "Deck Play/Pause", 1, false, false);
    m.addCommand(400, TargetDeckA, StepCommand, 3, "Deck Key Correction", 1, false, false);
    struct Case {
        int32_t group;
        uint32_t n;
        int32_t target;
        int expected; // index, -1 none
    };
    const Case cases[] = {
        {3, 0, 255, 0}, {3, 1, 255, 2}, {3, 2, 255, 3}, {3, 3, 255, -1}, {0, 1, 255, 1},
        {0, 3, 255, 3}, {3, 1, 0, 3},   {3, 0, 1, 2},   {1, 0, 4, 1},    {7, 0, 255, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.group << " " << c.n << " " << c.target);
        ControllerEntry* found = m.findInGroup(c.group, c.n, c.target);
        EXPECT_EQ(found, c.expected < 0 ? nullptr : &m.entry(static_cast<uint32_t>(c.expected)));
    }
}

TEST(ControllerMapping, MergeAndReset) {
    ControllerMapping live;
    live.addCommand(100, TargetDeckA, StepCommand, 3, "Deck Play/Pause", 1, false, false);
    live.addCommand(100, TargetDeckB, StepCommand, 3, "Deck Play/Pause", 1, false, false);
    live.setDescription("live");

    // The mapping page's copy.
    ControllerMapping page;
    // Merging into an empty table without keep gives an independent copy, so the edits to the page
    // below do not reach live until they are merged back.
    page.merge(live, false);
    ASSERT_EQ(page.count(), 2u);
    EXPECT_EQ(page.description(), "live");
    page.find(100, TargetDeckB, StepCommand)->key = 80;
    page.addCommand(8226, TargetGlobal, StepCommand, 1, "Open Setup", 1, false, false);
    page.setDescription(nullptr);

    // The pointer is taken before the merge and read after it, although the merge grows the table
    // from two entries to three. Existing entries therefore have to keep their addresses when
    // others are added.
    ControllerEntry* liveB = live.find(100, TargetDeckB, StepCommand);
    // With keep, entries are matched by command, target and step: a match is overwritten and an
    // unmatched one is appended. The description is taken over too, even when empty, so "live" is
    // replaced by the page's "".
    live.merge(page, true);
    EXPECT_EQ(live.count(), 3u);
    EXPECT_EQ(live.find(100, TargetDeckB, StepCommand), liveB); // overwritten in place
    EXPECT_EQ(liveB->key, 80);
    EXPECT_EQ(live.entry(2).name, "Open Setup");
    EXPECT_EQ(live.description(), "");

    // Without keep the other's order and entries only.
    ControllerMapping other;
    other.addCommand(8226, TargetGlobal, StepCommand, 1, "Open Setup", 1, false, false);
    other.setDescription("other");
    live.merge(other, false);
    ASSERT_EQ(live.count(), 1u);
    EXPECT_EQ(live.entry(0).command, 8226);
    EXPECT_EQ(live.description(), "other");

    // Merging a table into itself must leave it intact; emptying the target before reading the
    // source would lose the single entry.
    live.merge(live, false);
    EXPECT_EQ(live.count(), 1u);

    ControllerEntry& e = page.entry(1);
    e.midiControl = 3;
    e.midiChannel = 3;
    e.mode = 0x102;
    e.sensitivity = 3;
    e.acceleration = 3;
    e.setAlt(true);
    e.tabLayer = 1;
    e.toggle = 1;
    e.value = 1;
    // Only the assignment is reset. The entry stays in the table and keeps its current value,
    // which is why value is still 1 after the loop.
    page.resetAssignments();
    for (uint32_t i = 0; i < page.count(); ++i) {
        const ControllerEntry& r = page.entry(i);
        EXPECT_EQ(r.midiControl, -1);
        EXPECT_EQ(r.midiChannel, -1);
        EXPECT_EQ(r.mode, 0);
        EXPECT_EQ(r.sensitivity, 128);
        EXPECT_EQ(r.acceleration, 0);
        EXPECT_EQ(r.key, -1);
        EXPECT_EQ(r.modifiers, 0);
        EXPECT_EQ(r.tabLayer, 0);
        EXPECT_EQ(r.toggle, 0);
    }
    EXPECT_EQ(page.entry(1).value, 1);
    page.clear();
    EXPECT_EQ(page.count(), 0u);
}

// Control changes, notes and pitch bend share one code space without overlap: controllers use
// their own number, notes add 256 (note 36 gives 292) and pitch bend is 512. The channel is the
// low four bits of the status byte, so 0xB3 is channel 3.
TEST(MidiDecoding, Messages) {
    struct Case {
        const char* what;
        uint8_t bytes[3];
        bool decoded;
        int32_t code, channel, value;
    };
    // Seven-bit values are spread over 0 to 255 so that 64 lands on exactly 128, the position
    // centre mode treats as no movement, while 127 still reaches 255. Notes are switches: velocity
    // 100 gives 255, and the release velocity of a note off is ignored. Pitch bend doubles its
    // second data byte, so its top is 254.
    const Case cases[] = {
        {"control change top", {0xB3, 64, 127}, true, 64, 3, 255},
        {"control change bottom", {0xB0, 7, 0}, true, 7, 0, 0},
        {"control change centre", {0xB0, 7, 64}, true, 7, 0, 128},
        {"control change 125", {0xBF, 0, 125}, true, 0, 15, 251},
        {"control change 1", {0xB0, 1, 1}, true, 1, 0, 2},
        {"note on", {0x91, 36, 100}, true, 292, 1, 255},
        {"note on, velocity 0 is off", {0x91, 36, 0}, true, 292, 1, 0},
        {"note off", {0x8A, 127, 64}, true, 383, 10, 0},
        {"pitch bend top", {0xE5, 0x7F, 0x7F}, true, 512, 5, 254},
        {"pitch bend centre", {0xE0, 0, 0x40}, true, 512, 0, 128},
        {"polyphonic pressure", {0xA0, 1, 2}, false, 0, 0, 0},
        {"program change", {0xC0, 1, 0}, false, 0, 0, 0},
        {"channel pressure", {0xD0, 1, 0}, false, 0, 0, 0},
        {"clock", {0xF8, 0, 0}, false, 0, 0, 0},
        {"active sensing", {0xFE, 0, 0}, false, 0, 0, 0},
        {"data byte with the top bit", {0xB0, 0x80, 5}, false, 0, 0, 0},
        {"status in the value", {0xB0, 5, 0xF8}, false, 0, 0, 0},
        {"data byte only", {0x40, 5, 5}, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MidiControlValue v;
        ASSERT_EQ(decodeMidiMessage(c.bytes, v), c.decoded);
        // A refused message has no code, channel or value to compare.
        if (!c.decoded) continue;
        EXPECT_EQ(v.code, c.code);
        EXPECT_EQ(v.channel, c.channel);
        EXPECT_EQ(v.value, c.value);
    }
}

// The hand-over ring: messages come out whole and in order across the wrap of its slots; a full ring
// refuses the newest and counts it.
TEST(MidiMessageQueue, KeepsOrderAndDropsOnlyWhenFull) {
    MidiMessageQueue queue;
    uint8_t out[3];
    EXPECT_FALSE(queue.pop(out));
    for (uint32_t round = 0; round < 3; ++round) {
        for (uint32_t i = 0; i < MidiMessageQueue::capacity; ++i) {
            // The first two bytes together encode the position i and the third the round, so a
            // lost, repeated or torn message shows up as a mismatch. The second byte holds i >> 1
            // in eight bits and is compared uncut below, so the pattern works for a capacity of up
            // to 512.
            const uint8_t message[3] = {static_cast<uint8_t>(0x80 | (i & 0x7F)), static_cast<uint8_t>(i >> 1),
                                        static_cast<uint8_t>(round)};
            ASSERT_TRUE(queue.push(message)) << i;
        }
        const uint8_t extra[3] = {0xB0, 1, 2};
        EXPECT_FALSE(queue.push(extra));
        // The count is a running total that emptying the queue does not clear: one refusal per
        // round makes it 1, 2, then 3.
        EXPECT_EQ(queue.dropped(), round + 1);
        // Popping the full set after the refusal also proves that the extra message did not
        // overwrite an older one.
        for (uint32_t i = 0; i < MidiMessageQueue::capacity; ++i) {
            ASSERT_TRUE(queue.pop(out));
            EXPECT_EQ(out[0], 0x80 | (i & 0x7F));
            EXPECT_EQ(out[1], i >> 1);
            EXPECT_EQ(out[2], round);
        }
        EXPECT_FALSE(queue.pop(out));
        // Half a ring more, so that the next round wraps in the middle of the slots.
        const uint8_t half[3] = {0x90, 60, 127};
        for (uint32_t i = 0; i < MidiMessageQueue::capacity / 2; ++i)
            ASSERT_TRUE(queue.push(half));
        for (uint32_t i = 0; i < MidiMessageQueue::capacity / 2; ++i)
            ASSERT_TRUE(queue.pop(out));
    }
}

// midiMessageTarget() decodes a message, looks for the first entry with that code on that channel,
// and scales the value for it. An entry whose channel is -1 listens on all channels.
TEST(MidiDecoding, FirstAssignedEntryOnItsChannel) {
    ControllerMapping m;
    m.addCommand(100, TargetDeckA, StepCommand, 3, "Deck Play/Pause", 1, false, false);
    m.addCommand(100, TargetDeckB, StepCommand, 3, "Deck Play/Pause", 1, false, false);
    m.addCommand(123, TargetDeckA, StepValue, 3, "Deck Tempo", 255, false, false);
    m.addCommand(123, TargetDeckB, StepValue, 3, "Deck Tempo", 255, false, false);
    m.addCommand(8226, TargetGlobal, StepCommand, 1, "Open Setup", 1, false, false);
    ControllerEntry& playA = m.entry(0);
    ControllerEntry& playB = m.entry(1);
    ControllerEntry& tempoA = m.entry(2);
    ControllerEntry& tempoB = m.entry(3);
    playA.midiControl = 64; // any channel
    playB.midiControl = 64; // never reached: deck A's entry comes first
    tempoA.midiControl = midiPitchBendCode;
    tempoA.midiChannel = 1;
    tempoB.midiControl = midiPitchBendCode;
    tempoB.midiChannel = 2;
    tempoB.mode = ModePickup;

    struct Case {
        const char* what;
        uint8_t bytes[3];
        ControllerEntry* entry;
        int32_t value;
    };
    // Note 64 finds nothing although controller 64 is assigned, since the note's code is 64 + 256
    // = 320. On channel 2 the byte 0x20 doubles to 64, and the pick-up entry, still at its initial
    // value 0, follows it at once.
    const Case cases[] = {
        {"CC 64 full on channel 3", {0xB3, 64, 127}, &playA, 1},
        {"CC 64 off", {0xB0, 64, 0}, &playA, 0},
        {"pitch bend channel 1", {0xE1, 0, 0x7F}, &tempoA, 254},
        {"pitch bend channel 2, pick-up from 0", {0xE2, 0, 0x20}, &tempoB, 64},
        {"pitch bend channel 3, nobody listens", {0xE3, 0, 0x20}, nullptr, 0},
        {"note without an entry", {0x90, 64, 100}, nullptr, 0},
        {"not a control", {0xC3, 64, 0}, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The marker shows that the output is left untouched when no entry takes the message, so
        // callers must check the returned pointer before using the value.
        int32_t value = -99;
        EXPECT_EQ(midiMessageTarget(m, c.bytes, false, value), c.entry);
        EXPECT_EQ(value, c.entry ? c.value : -99);
    }
    // Scaling records its last result in the entry, and the later messages that matched nothing
    // have not disturbed it.
    EXPECT_EQ(tempoB.pickupValue, 64);
}

// The keys of the controller files reach the table with the codes the files hold: the road of a real key
// through SDL, the window layer's translation, and the main window's split into key and modifiers.
class ControllerKeyCodes : public testing::Test {
protected:
    // Ownership of the backend moves to the platform layer, and the fixture keeps a plain pointer
    // for posting events. That pointer is usable only until TearDown() takes the backend away.
    void SetUp() override {
        auto backend = std::make_unique<platform::HeadlessVideo>();
        video = backend.get();
        platform::setVideoBackend(std::move(backend));
        initKeyTables();
    }
    void TearDown() override { platform::setVideoBackend(nullptr); }

    // The framework key code of one SDL key event, or -1 when the key gives none.
    int32_t keyCode(bool down, SDL_Keycode sym, SDL_Scancode scan, uint16_t mod) {
        SDL_Event sdl{};
        sdl.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        sdl.key.windowID = 1;
        sdl.key.keysym.sym = sym;
        sdl.key.keysym.scancode = scan;
        sdl.key.keysym.mod = mod;
        EXPECT_TRUE(video->postSdl(sdl));
        platform::VideoEvent event;
        EXPECT_EQ(video->waitEvent(event, 1000), platform::WaitResult::Event);
        if (down) {
            KeyDownEventData data{};
            return keyDownFromVideo(event, data) ? data.keyCode : -1;
        }
        KeyUpEventData data{};
        return keyUpFromVideo(event, data) ? data.keyCode : -1;
    }

    platform::HeadlessVideo* video = nullptr;
};

TEST_F(ControllerKeyCodes, DefaultKeysGiveTheStoredCodes) {
    struct Case {
        const char* what;
        SDL_Keycode sym;
        SDL_Scancode scan;
        uint16_t mod;
        int32_t key;
    };
    // Function keys are numbered from 161 for F1 to 172 for F12, and a letter has its capital's
    // character code: SDL reports a lower-case p, but the stored code is 80, the letter P. With
    // NumLock off, the keypad's 2 must give the same code as the Down arrow.
    const Case cases[] = {
        {"Tab", SDLK_TAB, SDL_SCANCODE_TAB, 0, 6},
        {"Up", SDLK_UP, SDL_SCANCODE_UP, 0, 129},
        {"Down", SDLK_DOWN, SDL_SCANCODE_DOWN, 0, 130},
        {"keypad Down, NumLock off", SDLK_KP_2, SDL_SCANCODE_KP_2, 0, 130},
        {"Page Up", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 0, 24},
        {"Page Down", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0, 25},
        {"Home", SDLK_HOME, SDL_SCANCODE_HOME, 0, 22},
        {"End", SDLK_END, SDL_SCANCODE_END, 0, 23},
        {"F1", SDLK_F1, SDL_SCANCODE_F1, 0, 161},
        {"F5", SDLK_F5, SDL_SCANCODE_F5, 0, 165},
        {"F9", SDLK_F9, SDL_SCANCODE_F9, 0, 169},
        {"F10", SDLK_F10, SDL_SCANCODE_F10, 0, 170},
        {"F11", SDLK_F11, SDL_SCANCODE_F11, 0, 171},
        {"F12", SDLK_F12, SDL_SCANCODE_F12, 0, 172},
        {"P", SDLK_p, SDL_SCANCODE_P, 0, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Press and release go through different translation functions and must agree, since a
        // release is matched to its entry by key code alone.
        for (bool down : {true, false}) {
            int32_t code = keyCode(down, c.sym, c.scan, c.mod);
            EXPECT_EQ(code & keyCodeMask, c.key);
            // The top byte carries the modifiers, so it must be empty for a key pressed without
            // them.
            EXPECT_EQ(code & static_cast<int32_t>(0xFF000000), 0);
        }
    }
}

TEST_F(ControllerKeyCodes, StoredAssignmentsMatchRealKeyPresses) {
    ControllerMapping m;
    // The order of these calls fixes the indexes 0, 1 and 2 that the cases expect. The text rows
    // name the same entries by command, target and step, and their sixth value after the equals
    // sign is the key, followed by Alt and Ctrl.
    m.addCommand(100, TargetDeckB, StepCommand, 3, "Deck Play/Pause", 1, false, false);
    m.addCommand(8246, TargetGlobal, StepCommand, 7, "Select Case 1", 1, false, false);
    m.addCommand(8223, TargetGlobal, StepIncrement, 7, "List Select Down", 2, false, false);
    ASSERT_TRUE(readKsvText(m, "<KSV Version=5>\r\n<Description>\r\n</Description>\r\n<Controller>\r\n"
                               "100,1,3=-1,-1,0,128,0,80,0,1,0,0,0\r\n"      // Ctrl+P
                               "8246,4,3=-1,-1,0,128,0,161,1,0,0,0,0\r\n"    // Alt+F1
                               "8223,4,1=-1,-1,0,128,0,130,0,0,0,0,0\r\n")); // Down
    struct Case {
        const char* what;
        SDL_Keycode sym;
        SDL_Scancode scan;
        uint16_t mod;
        int matched; // entry index, -1 none
    };
    // Left and right Ctrl have to end up as the same modifier. Ctrl+Alt+P matches nothing because
    // the modifiers must be equal to the stored ones.
    const Case cases[] = {
        {"Ctrl+P", SDLK_p, SDL_SCANCODE_P, KMOD_LCTRL, 0},
        {"right Ctrl+P", SDLK_p, SDL_SCANCODE_P, KMOD_RCTRL, 0},
        {"P", SDLK_p, SDL_SCANCODE_P, 0, -1},
        {"Ctrl+Alt+P", SDLK_p, SDL_SCANCODE_P, KMOD_LCTRL | KMOD_LALT, -1},
        {"Alt+F1", SDLK_F1, SDL_SCANCODE_F1, KMOD_LALT, 1},
        {"Down", SDLK_DOWN, SDL_SCANCODE_DOWN, 0, 2},
        {"Shift+Down (Shift is the key value's, not the match's)", SDLK_DOWN, SDL_SCANCODE_DOWN, KMOD_LSHIFT,
         2},
        {"keypad Down", SDLK_KP_2, SDL_SCANCODE_KP_2, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t code = keyCode(true, c.sym, c.scan, c.mod);
        // This has to stop the test before the code is split: -1 has all bits set and would pass
        // for a key with every modifier held.
        ASSERT_NE(code, -1);
        int32_t key = code & keyCodeMask;
        // Shift is removed before matching because matchesKey() compares modifiers for equality;
        // left in, it would stop Shift+Down from finding the Down entry. Shift instead selects the
        // half value in keyValue().
        int32_t modifiers = code & static_cast<int32_t>(0xFF000000) & ~KeyShift;
        int matched = -1;
        // The search ends at the first match, so table order decides if two entries share a key.
        for (uint32_t i = 0; i < m.count() && matched < 0; ++i)
            if (m.entry(i).matchesKey(key, modifiers, false, true)) matched = static_cast<int>(i);
        EXPECT_EQ(matched, c.matched);
    }
}

} // namespace
