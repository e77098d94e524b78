#pragma once
// The framework key codes: the low 16 bits name the key, the high bits carry the keypad flag and the
// modifiers. The controller files store these numbers, so the table must never change. The lookup tables
// are filled once by initKeyTables (a start step of the window layer) and read-only afterwards; the
// functions belong to the GUI thread.

#include <cstdint>

enum KeyFlag : int32_t {
    KeyNumpad = 0x00800000,
    KeyWin = 0x01000000,
    KeyShift = 0x10000000,
    KeyCtrl = 0x20000000,
    KeyAlt = 0x40000000,
};

constexpr int32_t keyCodeMask = 0xFFFF;
constexpr int keyCodeCount = 173; // codes 0 to 172
constexpr int keyTableCount = 89;

struct KeyTableEntry {
    int32_t code;
    int32_t virtualKey;
    int32_t scanCode; // set-1 make code, + 0x80 on the numeric keypad
};

// The 89 keys in code order.
const KeyTableEntry* keyTable();

bool initKeyTables();

int32_t vkToCode(int32_t virtualKey);
int32_t scanToCode(int32_t scanCode);
int32_t codeToVk(int32_t code);
int32_t codeToScan(int32_t code);

// A key message: bits 16 to 23 of parameter hold the scan code, bit 24 the extended-key bit. Returns the key
// code with keypad and modifier flags, or -1 for a key without a code; scanKey gets the key code found by
// scan code (or -1).
int32_t translateKey(int32_t virtualKey, uint32_t parameter, int32_t& scanKey);
// The same with the modifier bits the key message carried.
int32_t translateKeyWith(int32_t virtualKey, uint32_t parameter, int32_t modifiers, int32_t& scanKey);

// Shift, Ctrl and Alt held now; KeyWin added only when one of them is held too.
int32_t modifierState();
// From the back-end's VideoModifier bits, by the same rule.
int32_t modifiersFromVideo(uint32_t videoModifiers);

// Left 1, right 2, middle 4.
int32_t mouseButtonState();
