/*
 * Checks the key table and the two roads from a key to its code: a Windows-style key message
 * passed straight to translateKey, and an SDL event that goes through the headless backend and
 * keyDownFromVideo. A result has two parts. keyCode follows the symbol and carries the modifier
 * bits, while scanKey names the key at that physical position. Modifiers come from the backend's
 * keyboard state or from the SDL event, so each case sets them first. Mouse wheel steps and typed
 * text in Windows-1252 are checked at the same backend.
 */
#include "support/HeadlessApp.h"

#include "uia/src/KeyCodes.h"
#include "uia/src/KeyInput.h"

#include "platform/video/Windows1252.h"

#include <SDL2/SDL.h>

#include <set>

namespace {

// Adds one helper that sends a single key press down the whole SDL road and returns false when no
// key event comes out.
class KeyCodeTest : public HeadlessAppTest {
protected:
    // One synthetic SDL key event through the headless back-end and the window layer's key translation.
    bool pressKey(SDL_Keycode sym, SDL_Scancode scan, uint16_t mod, KeyDownEventData& down,
                  bool repeat = false) {
        SDL_Event sdl{};
        sdl.type = SDL_KEYDOWN;
        sdl.key.windowID = 1;
        sdl.key.repeat = repeat;
        sdl.key.keysym.sym = sym;
        sdl.key.keysym.scancode = scan;
        sdl.key.keysym.mod = mod;
        // A key the backend turns away puts nothing in the queue, so the wait below is skipped.
        if (!video->postSdl(sdl)) return false;
        platform::VideoEvent event;
        EXPECT_EQ(video->waitEvent(event, 1000), platform::WaitResult::Event);
        // The second place where a key can be refused: an event arrived, but it has no code.
        return keyDownFromVideo(event, down);
    }
};

// Codes run from 0 to 172. The gaps listed here number 84, which leaves the 89 keys of the table.
TEST_F(KeyCodeTest, TableHoldsEightyNineKeysAndNamesNoOthers) {
    std::set<int32_t> codes;
    for (int i = 0; i < keyTableCount; ++i)
        codes.insert(keyTable()[i].code);
    EXPECT_EQ(codes.size(), 89u);
    auto gap = [](int32_t c) {
        return c == 0 || c == 9 || c == 14 || c == 18 || (c >= 26 && c <= 47) || (c >= 58 && c <= 64) ||
               (c >= 91 && c <= 127) || (c >= 133 && c <= 143) || (c >= 158 && c <= 160);
    };
    for (int32_t code = 0; code < keyCodeCount; ++code) {
        SCOPED_TRACE(code);
        EXPECT_EQ(codes.count(code) == 0, gap(code));
        if (gap(code)) {
            EXPECT_EQ(codeToVk(code), -1);
            EXPECT_EQ(codeToScan(code), -1);
        } else {
            // Going there and back must give the same code, so no two keys can share a virtual key
            // or a scan value.
            EXPECT_EQ(vkToCode(codeToVk(code)), code);
            EXPECT_EQ(scanToCode(codeToScan(code)), code);
        }
    }
    // Values outside the tables on either side give -1 as well.
    EXPECT_EQ(codeToVk(-1), -1);
    EXPECT_EQ(codeToVk(173), -1);
    EXPECT_EQ(vkToCode(256), -1);
    EXPECT_EQ(scanToCode(-3), -1);
}

TEST_F(KeyCodeTest, TableSamples) {
    struct Row {
        int32_t code, vk, scan;
    };
    // Scan values above 128 are the plain scan code plus 128. Up and keypad 8 both send 72, so the
    // table keeps 72 for Up and 200 for keypad 8.
    const Row rows[] = {{1, 27, 1},     {13, 13, 28},    {19, 32, 57},    {48, 48, 11},    {49, 49, 2},
                        {65, 65, 30},   {81, 81, 16},    {90, 90, 44},    {128, 144, 197}, {129, 38, 72},
                        {144, 96, 210}, {152, 104, 200}, {154, 111, 181}, {157, 107, 206}, {161, 112, 59},
                        {170, 121, 68}, {171, 122, 87},  {172, 123, 88}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        EXPECT_EQ(codeToVk(r.code), r.vk);
        EXPECT_EQ(codeToScan(r.code), r.scan);
    }
}

// translateKey from the key message: virtual key, scan code, extended bit; keyboard state from the
// back-end.
TEST_F(KeyCodeTest, TranslatesKeyMessages) {
    // The last two columns are the expected code with its modifier bits and the key at that
    // position, -1 for none. In 0x30000041 the low 0x41 is 65, the letter A, and the 3 at the top
    // is Shift with Ctrl. Win is reported only beside another modifier, so Win+Q is a plain 81.
    struct Case {
        const char* what;
        int32_t vk;
        int scan;
        bool extended;
        uint16_t mod;
        int32_t code;
        int32_t scanKey;
    };
    const Case cases[] = {
        {"Ctrl+Shift+A", 65, 30, false, KMOD_LCTRL | KMOD_LSHIFT, 0x30000041, 65},
        {"gray Up", 38, 72, true, 0, 129 | KeyNumpad, 152},
        {"keypad 8, NumLock off", 38, 72, false, 0, 129 | KeyNumpad, 152},
        {"keypad 8, NumLock on", 104, 72, false, KMOD_NUM, 152 | KeyNumpad, 152},
        {"Enter", 13, 28, false, 0, 13, 13},
        {"keypad Enter", 13, 28, true, 0, 13 | KeyNumpad, -1},
        {"Win+Ctrl+Q", 81, 16, false, KMOD_LGUI | KMOD_RCTRL, 81 | KeyCtrl | KeyWin, 81},
        {"Win+Q", 81, 16, false, KMOD_RGUI, 81, 81},
        {"Alt+F4", 115, 62, false, KMOD_LALT, 164 | KeyAlt, 164},
        {"keypad divide", 111, 53, true, 0, 154 | KeyNumpad, 154},
        {"Delete", 46, 83, true, 0, 21 | KeyNumpad, -1},
        {"Shift alone", 16, 42, false, KMOD_LSHIFT, -1, -1},
        {"keypad 5, NumLock off", 12, 76, false, 0, -1, -1},
        {"unknown key", 255, 0, false, 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        video->setKeyboardState(c.mod);
        // A value no case expects, so a -1 must really have been written.
        int32_t scanKey = 99;
        // Packs the parameter as a Windows key message does: scan code from bit 16, extended mark
        // in bit 24. Gray Up with scan 72 gives 0x01480000.
        uint32_t parameter = (static_cast<uint32_t>(c.scan) << 16) | (c.extended ? 1u << 24 : 0u);
        EXPECT_EQ(translateKey(c.vk, parameter, scanKey), c.code);
        EXPECT_EQ(scanKey, c.scanKey);
    }
}

// The same keys from synthetic SDL events, through the SDL key adapter: the road of a real key press.
TEST_F(KeyCodeTest, TranslatesSdlKeyEvents) {
    // The AZERTY rows separate the two results: A typed on the position of Q gives code 65 and
    // scanKey 81. The ampersand has no key of its own, so the code falls back to the position and
    // gives 49. AltGr counts as Ctrl with Alt, as on Windows.
    struct Case {
        const char* what;
        SDL_Keycode sym;
        SDL_Scancode scan;
        uint16_t mod;
        int32_t code;
        int32_t scanKey;
    };
    const Case cases[] = {
        {"Ctrl+Shift+A", SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL | KMOD_LSHIFT, 0x30000041, 65},
        {"A on an AZERTY keyboard", SDLK_a, SDL_SCANCODE_Q, 0, 65, 81},
        {"Q on an AZERTY keyboard", SDLK_q, SDL_SCANCODE_A, 0, 81, 65},
        {"1 on an AZERTY keyboard", SDLK_AMPERSAND, SDL_SCANCODE_1, 0, 49, 49},
        {"gray Up", SDLK_UP, SDL_SCANCODE_UP, 0, 129 | KeyNumpad, 152},
        {"keypad 8, NumLock off", SDLK_KP_8, SDL_SCANCODE_KP_8, 0, 129 | KeyNumpad, 152},
        {"keypad 8, NumLock on", SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM, 152 | KeyNumpad, 152},
        {"keypad 0, NumLock on", SDLK_KP_0, SDL_SCANCODE_KP_0, KMOD_NUM, 144 | KeyNumpad, 144},
        {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, 0, 13, 13},
        {"keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 0, 13 | KeyNumpad, -1},
        {"keypad add", SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, 0, 157 | KeyNumpad, 157},
        {"Win+Ctrl+Space", SDLK_SPACE, SDL_SCANCODE_SPACE, KMOD_LGUI | KMOD_LCTRL, 19 | KeyCtrl | KeyWin, 19},
        {"Win+Space", SDLK_SPACE, SDL_SCANCODE_SPACE, KMOD_LGUI, 19, 19},
        {"F12", SDLK_F12, SDL_SCANCODE_F12, 0, 172, 172},
        {"Escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, 1, 1},
        {"grave", SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, 0, 2, 2},
        {"AltGr+Q", SDLK_q, SDL_SCANCODE_Q, KMOD_MODE, 81 | KeyCtrl | KeyAlt, 81},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeyDownEventData down{};
        ASSERT_TRUE(pressKey(c.sym, c.scan, c.mod, down));
        EXPECT_EQ(down.keyCode, c.code);
        EXPECT_EQ(down.scanKey, c.scanKey);
        EXPECT_TRUE(down.firstPress);
    }
}

// NumLock is on for these keys, the state in which the keypad period types a point instead of
// acting as Delete, which does have a code.
TEST_F(KeyCodeTest, KeysWithoutCodeGiveNoEvent) {
    const std::pair<SDL_Keycode, SDL_Scancode> keys[] = {
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT},       {SDLK_RCTRL, SDL_SCANCODE_RCTRL},
        {SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK},   {SDLK_LGUI, SDL_SCANCODE_LGUI},
        {SDLK_PAUSE, SDL_SCANCODE_PAUSE},         {SDLK_F13, SDL_SCANCODE_F13},
        {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD}, {SDLK_AUDIOPLAY, SDL_SCANCODE_AUDIOPLAY},
    };
    for (auto& [sym, scan] : keys) {
        SCOPED_TRACE(SDL_GetScancodeName(scan));
        KeyDownEventData down{};
        EXPECT_FALSE(pressKey(sym, scan, KMOD_NUM, down));
    }
}

// A held key still reports its code, 88 for X. Only the firstPress mark changes.
TEST_F(KeyCodeTest, RepeatIsNoFirstPress) {
    KeyDownEventData down{};
    ASSERT_TRUE(pressKey(SDLK_x, SDL_SCANCODE_X, 0, down, true));
    EXPECT_EQ(down.keyCode, 88);
    EXPECT_FALSE(down.firstPress);
}

// Win alone gives 0 and appears only together with another modifier. The lock keys never count as
// modifiers.
TEST_F(KeyCodeTest, ModifierStateReportsWinOnlyWithAnotherModifier) {
    const std::pair<uint16_t, int32_t> cases[] = {
        {0, 0},
        {KMOD_LGUI, 0},
        {KMOD_RGUI | KMOD_LALT, KeyAlt | KeyWin},
        {KMOD_RSHIFT | KMOD_LCTRL, KeyShift | KeyCtrl},
        {KMOD_NUM | KMOD_CAPS, 0},
    };
    for (auto& [mod, bits] : cases) {
        video->setKeyboardState(mod);
        EXPECT_EQ(modifierState(), bits) << mod;
    }
    video->setMouseButtons(platform::MouseLeft | platform::MouseMiddle);
    // 5 is made of the bits 1 and 4, one for each of the two buttons held.
    EXPECT_EQ(mouseButtonState(), 5);
}

TEST_F(KeyCodeTest, WheelNotchTowardsTheUserIsMinus120) {
    SDL_Event sdl{};
    sdl.type = SDL_MOUSEWHEEL;
    sdl.wheel.windowID = 1;
    sdl.wheel.y = -1;
    sdl.wheel.mouseX = 12;
    sdl.wheel.mouseY = 34;
    ASSERT_TRUE(video->postSdl(sdl));
    // A flipped wheel reports the opposite sign, so 2 steps become -2 and then -2 * 120 = -240.
    // Both events are queued before the first is read, which also checks their order.
    sdl.wheel.y = 2;
    sdl.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    ASSERT_TRUE(video->postSdl(sdl));
    platform::VideoEvent event;
    ASSERT_EQ(video->waitEvent(event, 1000), platform::WaitResult::Event);
    EXPECT_EQ(event.type, platform::VideoEventType::MouseWheel);
    EXPECT_EQ(event.wheelDelta, -120);
    EXPECT_EQ(event.x, 12);
    EXPECT_EQ(event.y, 34);
    ASSERT_EQ(video->waitEvent(event, 1000), platform::WaitResult::Event);
    EXPECT_EQ(event.wheelDelta, -240);
}

TEST_F(KeyCodeTest, TypedTextArrivesInWindows1252) {
    // Characters outside Windows-1252 and broken sequences become question marks. The number of
    // marks matters: a surrogate of three bytes gives one, an overlong pair gives two.
    const std::pair<const char*, std::string> cases[] = {
        {"a", "a"},
        {"\xC3\xA9", "\xE9"},              // é
        {"\xE2\x82\xAC", "\x80"},          // €
        {"\xE2\x80\x94", "\x97"},          // em dash
        {"\xC5\xB8", "\x9F"},              // Ÿ
        {"\xE6\x97\xA5\xC3\xBC", "?\xFC"}, // a CJK character has no byte; ü has
        {"\xF0\x9F\x8E\xB5", "?"},         // outside the basic plane
        {"\xC3", "?"},                     // cut short
        {"\xC0\xAF", "??"},                // overlong
        {"\xED\xA0\x80", "?"},             // a surrogate
    };
    for (auto& [utf8, expected] : cases) {
        SCOPED_TRACE(utf8);
        SDL_Event sdl{};
        sdl.type = SDL_TEXTINPUT;
        sdl.text.windowID = 1;
        // SDL keeps the text in a fixed array, so the copy is bounded and always ends in a zero.
        std::snprintf(sdl.text.text, sizeof sdl.text.text, "%s", utf8);
        ASSERT_TRUE(video->postSdl(sdl));
        platform::VideoEvent event;
        ASSERT_EQ(video->waitEvent(event, 1000), platform::WaitResult::Event);
        EXPECT_EQ(charactersFromVideo(event), expected);
    }
    EXPECT_EQ(platform::windows1252FromCodePoint(0x81), '?'); // a C1 control the set leaves out
}

// A typed byte becomes the UTF-8 of its character, which reads back as the same byte.
TEST(Windows1252, EveryAssignedByteTurnsIntoItsCharacterAndBack) {
    // Windows-1252 leaves five bytes without a character: 0x81, 0x8D, 0x8F, 0x90 and 0x9D. They
    // give an empty string and are skipped.
    int unassigned = 0;
    for (int byte = 0; byte < 256; ++byte) {
        const std::string utf8 = platform::utf8FromWindows1252(static_cast<uint8_t>(byte));
        if (utf8.empty()) {
            ++unassigned;
            continue;
        }
        size_t position = 0;
        EXPECT_EQ(static_cast<uint8_t>(platform::nextWindows1252(utf8, position)), byte) << byte;
        // The position must stop at the end, which shows that the whole sequence was read as one
        // character.
        EXPECT_EQ(position, utf8.size()) << byte;
    }
    EXPECT_EQ(unassigned, 5);
    EXPECT_EQ(platform::utf8FromWindows1252(0x80), "\xE2\x82\xAC"); // the euro sign
    EXPECT_EQ(platform::utf8FromWindows1252(0xE9), "\xC3\xA9");     // é
    // Byte 0 is an assigned character and gives a string of length 1. The expected value is built
    // with a length because a plain literal would end at the zero and be empty.
    EXPECT_EQ(platform::utf8FromWindows1252(0), std::string(1, '\0'));
}

} // namespace
