/*
 * Translates between the framework's key codes, virtual keys and scan codes, and turns the
 * back-end's modifier and button bits into the framework's own. One table is built at compile
 * time, and initKeyTables spreads it into four arrays indexed by number. Until that has run, the
 * lookups return -1. translateKeyWith combines them to make a full key code from a key message,
 * and translateKey does the same with the modifiers held at the moment.
 */
#include "uia/src/KeyCodes.h"

#include "platform/video/VideoBackend.h"

#include <algorithm>
#include <array>

namespace {

constexpr int lookupSize = 256;

// The groups give 31 + 10 + 26 + 10 + 12 = 89 entries, and keyTableCount has to match. A smaller
// count would not compile, and a larger one would leave zero entries that initKeyTables takes for
// real keys.
constexpr std::array<KeyTableEntry, keyTableCount> buildTable() {
    std::array<KeyTableEntry, keyTableCount> t{};
    int n = 0;
    constexpr KeyTableEntry listed[] = {
        {1, 27, 1},      {2, 192, 41},  {3, 189, 12},  {4, 187, 13},    {5, 8, 14},      {6, 9, 15},
        {7, 219, 26},    {8, 221, 27},  {10, 186, 39}, {11, 222, 40},   {12, 220, 43},   {13, 13, 28},
        {15, 188, 51},   {16, 190, 52}, {17, 191, 53}, {19, 32, 57},    {20, 45, 82},    {21, 46, 83},
        {22, 36, 71},    {23, 35, 79},  {24, 33, 73},  {25, 34, 81},    {128, 144, 197}, {129, 38, 72},
        {130, 40, 80},   {131, 37, 75}, {132, 39, 77}, {154, 111, 181}, {155, 106, 183}, {156, 109, 202},
        {157, 107, 206},
    };
    // Indexed by the digit itself, so the scan code for 0 comes first although its key sits after
    // 9 on the keyboard. Digit 3 gives the entry 51, 51, 4.
    constexpr int digitScan[10] = {11, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    constexpr int letterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    // These are the plain scan codes plus 128, matching what translateKeyWith adds for keypad
    // keys: keypad 0 has scan code 82 and is listed as 210. That keeps it apart from the entry
    // with scan code 82 above.
    constexpr int keypadScan[10] = {210, 207, 208, 209, 203, 204, 205, 199, 200, 201};
    constexpr int functionScan[12] = {59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 87, 88};
    for (const KeyTableEntry& e : listed)
        t[n++] = e;
    for (int i = 0; i < 10; ++i)
        t[n++] = {48 + i, 48 + i, digitScan[i]};
    for (int i = 0; i < 26; ++i)
        t[n++] = {65 + i, 65 + i, letterScan[i]};
    for (int i = 0; i < 10; ++i)
        t[n++] = {144 + i, 96 + i, keypadScan[i]};
    // The last two scan codes do not follow on from the first ten, hence the list: i = 10 gives
    // 171, 122, 87.
    for (int i = 0; i < 12; ++i)
        t[n++] = {161 + i, 112 + i, functionScan[i]};
    // Code order, so that the table reads like the key list.
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && t[j - 1].code > t[j].code; --j)
            std::swap(t[j - 1], t[j]);
    return t;
}

constexpr std::array<KeyTableEntry, keyTableCount> table = buildTable();

struct Lookups {
    int32_t codeToVk[keyCodeCount];
    int32_t codeToScan[keyCodeCount];
    int32_t vkToCode[lookupSize];
    int32_t scanToCode[lookupSize];
    bool ready = false;
};

Lookups lookups;

// An index outside the array gives -1, the same answer as an unlisted key, so callers may pass
// unchecked numbers, including a -1 from another lookup.
int32_t at(const int32_t* values, int size, int32_t index) {
    return index >= 0 && index < size ? values[index] : -1;
}

bool isKeypadKey(int32_t vk, bool extended) {
    // Both Enter keys share virtual key 13, and the extended bit is what marks the keypad's.
    if (vk == 13) return extended;
    return (vk >= 33 && vk <= 40) || vk == 45 || vk == 46 || (vk >= 96 && vk <= 111);
}

} // namespace

const KeyTableEntry* keyTable() {
    return table.data();
}

bool initKeyTables() {
    if (lookups.ready) return true;
    // Unlisted numbers must read as -1, because 0 would look like a valid code.
    std::fill(std::begin(lookups.codeToVk), std::end(lookups.codeToVk), -1);
    std::fill(std::begin(lookups.codeToScan), std::end(lookups.codeToScan), -1);
    std::fill(std::begin(lookups.vkToCode), std::end(lookups.vkToCode), -1);
    std::fill(std::begin(lookups.scanToCode), std::end(lookups.scanToCode), -1);
    for (const KeyTableEntry& e : table) {
        lookups.codeToVk[e.code] = e.virtualKey;
        lookups.codeToScan[e.code] = e.scanCode;
        lookups.vkToCode[e.virtualKey] = e.code;
        lookups.scanToCode[e.scanCode] = e.code;
    }
    // Set last, since the lookup functions trust the arrays as soon as it is true. A second call
    // returns early and leaves the arrays alone.
    lookups.ready = true;
    return true;
}

int32_t vkToCode(int32_t virtualKey) {
    return lookups.ready ? at(lookups.vkToCode, lookupSize, virtualKey) : -1;
}

int32_t scanToCode(int32_t scanCode) {
    return lookups.ready ? at(lookups.scanToCode, lookupSize, scanCode) : -1;
}

int32_t codeToVk(int32_t code) {
    return lookups.ready ? at(lookups.codeToVk, keyCodeCount, code) : -1;
}

int32_t codeToScan(int32_t code) {
    return lookups.ready ? at(lookups.codeToScan, keyCodeCount, code) : -1;
}

int32_t translateKey(int32_t virtualKey, uint32_t parameter, int32_t& scanKey) {
    return translateKeyWith(virtualKey, parameter, modifierState(), scanKey);
}

// The parameter holds the scan code in bits 16 to 23 and the extended flag in bit 24. For virtual
// key 96 and parameter 0x00520000 the code is 144, the scan code 82 becomes 210, and scanKey is
// 144 too; the result is 144 with KeyNumpad and the modifiers added.
int32_t translateKeyWith(int32_t virtualKey, uint32_t parameter, int32_t modifiers, int32_t& scanKey) {
    // Set before the early return, so the caller gets -1 in both places for an unknown virtual
    // key.
    scanKey = -1;
    int32_t code = vkToCode(virtualKey);
    if (code == -1) return -1;
    bool keypad = isKeypadKey(virtualKey, (parameter >> 24) & 1);
    int32_t scan = static_cast<int32_t>((parameter >> 16) & 0xFF) + (keypad ? 0x80 : 0);
    scanKey = scanToCode(scan);
    return code | (keypad ? KeyNumpad : 0) | modifiers;
}

int32_t modifiersFromVideo(uint32_t videoModifiers) {
    int32_t bits = 0;
    if (videoModifiers & platform::ModShift) bits |= KeyShift;
    if (videoModifiers & platform::ModCtrl) bits |= KeyCtrl;
    if (videoModifiers & platform::ModAlt) bits |= KeyAlt;
    // The Windows key counts just in company: held alone it gives 0, and with Ctrl it gives
    // KeyCtrl and KeyWin. The test therefore has to follow the other three.
    if (bits != 0 && (videoModifiers & platform::ModWin)) bits |= KeyWin;
    return bits;
}

// Without a back-end no modifier counts as held.
int32_t modifierState() {
    platform::VideoBackend* video = platform::videoBackend();
    return video ? modifiersFromVideo(video->modifierState()) : 0;
}

int32_t mouseButtonState() {
    platform::VideoBackend* video = platform::videoBackend();
    if (!video) return 0;
    uint32_t held = video->mouseButtonState();
    int32_t bits = 0;
    // The bits equal the MouseButton values, so left and middle held together give 1 + 4 = 5.
    if (held & platform::MouseLeft) bits |= 1;
    if (held & platform::MouseRight) bits |= 2;
    if (held & platform::MouseMiddle) bits |= 4;
    return bits;
}
