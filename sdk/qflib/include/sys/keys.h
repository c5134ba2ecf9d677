// Keys as the engine sees them: Windows virtual-key codes, the extended-key bit, and the
// characters a key stroke types (code points; Windows' control codes for the editing keys).
#pragma once
#include <cstdint>

namespace sys {

constexpr int kVkLButton = 0x01;
constexpr int kVkBack = 0x08;
constexpr int kVkTab = 0x09;
constexpr int kVkClear = 0x0C;
constexpr int kVkReturn = 0x0D;
constexpr int kVkShift = 0x10;
constexpr int kVkControl = 0x11;
constexpr int kVkMenu = 0x12; // Alt
constexpr int kVkPause = 0x13;
constexpr int kVkCapital = 0x14;
constexpr int kVkEscape = 0x1B;
constexpr int kVkSpace = 0x20;
constexpr int kVkPrior = 0x21;
constexpr int kVkNext = 0x22;
constexpr int kVkEnd = 0x23;
constexpr int kVkHome = 0x24;
constexpr int kVkLeft = 0x25;
constexpr int kVkUp = 0x26;
constexpr int kVkRight = 0x27;
constexpr int kVkDown = 0x28;
constexpr int kVkSnapshot = 0x2C;
constexpr int kVkInsert = 0x2D;
constexpr int kVkDelete = 0x2E;
constexpr int kVk0 = 0x30; // '0'..'9' are 0x30..0x39
constexpr int kVkA = 0x41; // 'A'..'Z' are 0x41..0x5A
constexpr int kVkLWin = 0x5B;
constexpr int kVkRWin = 0x5C;
constexpr int kVkApps = 0x5D;
constexpr int kVkNumpad0 = 0x60; // ..0x69
constexpr int kVkMultiply = 0x6A;
constexpr int kVkAdd = 0x6B;
constexpr int kVkSubtract = 0x6D;
constexpr int kVkDecimal = 0x6E;
constexpr int kVkDivide = 0x6F;
constexpr int kVkF1 = 0x70; // ..F24 = 0x87
constexpr int kVkNumLock = 0x90;
constexpr int kVkScroll = 0x91;
constexpr int kVkOem1 = 0xBA;      // ;:
constexpr int kVkOemPlus = 0xBB;   // =+
constexpr int kVkOemComma = 0xBC;  // ,<
constexpr int kVkOemMinus = 0xBD;  // -_
constexpr int kVkOemPeriod = 0xBE; // .>
constexpr int kVkOem2 = 0xBF;      // /?
constexpr int kVkOem3 = 0xC0;      // `~
constexpr int kVkOem4 = 0xDB;      // [{
constexpr int kVkOem5 = 0xDC;      // \|
constexpr int kVkOem6 = 0xDD;      // ]}
constexpr int kVkOem7 = 0xDE;      // '"
constexpr int kVkOem8 = 0xDF;      // a layout key without a US place
constexpr int kVkOem102 = 0xE2;    // <> of ISO keyboards

// Modifier state carried with every key message.
constexpr uint32_t kKeyModShift = 1;
constexpr uint32_t kKeyModControl = 2;
constexpr uint32_t kKeyModAlt = 4;

// A key of the keyboard: its virtual-key code (0: the key has none and is ignored) and whether
// it is one of the extended keys (bit 24 of a key message's data).
struct TKeyCode {
    int vk = 0;
    bool extended = false;
};

// Translates an X11 keysym (numbers of the X protocol) into a virtual key. AltGr and the
// other level shifts have no virtual key: they are not Alt.
TKeyCode KeyFromKeysym(uint32_t keysym);

// The character a key stroke types: the control codes 8, 9, 13 and 27 for Backspace, Tab,
// Enter and Escape; 1..26 for Control with a letter; otherwise the layout's character (0: none).
char32_t CharForKey(int vk, uint32_t mods, char32_t layoutChar);

} // namespace sys
