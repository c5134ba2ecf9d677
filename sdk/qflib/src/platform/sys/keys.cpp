// Keysyms to virtual keys, and the characters key strokes type.
#include "sys/keys.h"

namespace sys {

namespace {

// One keysym with its virtual key. The extended flag tells twin keys apart: 0xFF0D and 0xFF8D both
// give kVkReturn, but only the second is extended.
struct TKeysymEntry {
    uint32_t keysym;
    int vk;
    bool extended;
};

// Keysyms outside the printable Latin range (the X protocol's numbers).
constexpr TKeysymEntry kKeysymTable[] = {
    {0xFF08, kVkBack, false},     {0xFF09, kVkTab, false},     {0xFE20, kVkTab, false},    {0xFF0D, kVkReturn, false},
    {0xFF8D, kVkReturn, true},    {0xFF1B, kVkEscape, false},  {0xFF13, kVkPause, false},  {0xFF14, kVkScroll, false},
    {0xFF61, kVkSnapshot, true},  {0xFFE5, kVkCapital, false}, {0xFF7F, kVkNumLock, true}, {0xFF50, kVkHome, true},
    {0xFF51, kVkLeft, true},      {0xFF52, kVkUp, true},       {0xFF53, kVkRight, true},   {0xFF54, kVkDown, true},
    {0xFF55, kVkPrior, true},     {0xFF56, kVkNext, true},     {0xFF57, kVkEnd, true},     {0xFF63, kVkInsert, true},
    {0xFFFF, kVkDelete, true},    {0xFF95, kVkHome, false},    {0xFF96, kVkLeft, false},   {0xFF97, kVkUp, false},
    {0xFF98, kVkRight, false},    {0xFF99, kVkDown, false},    {0xFF9A, kVkPrior, false},  {0xFF9B, kVkNext, false},
    {0xFF9C, kVkEnd, false},      {0xFF9D, kVkClear, false},   {0xFF9E, kVkInsert, false}, {0xFF9F, kVkDelete, false},
    {0xFFAA, kVkMultiply, false}, {0xFFAB, kVkAdd, false},     {0xFFAC, 0x6C, false},      {0xFFAD, kVkSubtract, false},
    {0xFFAE, kVkDecimal, false},  {0xFFAF, kVkDivide, true},   {0xFF80, kVkSpace, false},  {0xFFE1, kVkShift, false},
    {0xFFE2, kVkShift, false},    {0xFFE3, kVkControl, false}, {0xFFE4, kVkControl, true}, {0xFFE9, kVkMenu, false},
    {0xFFEA, kVkMenu, true},      {0xFFE7, kVkMenu, false},    {0xFFE8, kVkMenu, true},    {0xFFEB, kVkLWin, true},
    {0xFFEC, kVkRWin, true},      {0xFF67, kVkApps, true},
};

// Printable ASCII punctuation to the keys that carry it on a US keyboard.
int VkForPunctuation(uint32_t c)
{
    // Both characters of a key lead to the same code, so + gives kVkOemPlus just as = does. Zero
    // means that no key here carries the character.
    switch (c) {
        case ')': return kVk0;
        case '!': return kVk0 + 1;
        case '@': return kVk0 + 2;
        case '#': return kVk0 + 3;
        case '$': return kVk0 + 4;
        case '%': return kVk0 + 5;
        case '^': return kVk0 + 6;
        case '&': return kVk0 + 7;
        case '*': return kVk0 + 8;
        case '(': return kVk0 + 9;
        case ';':
        case ':': return kVkOem1;
        case '=':
        case '+': return kVkOemPlus;
        case ',':
        case '<': return kVkOemComma;
        case '-':
        case '_': return kVkOemMinus;
        case '.':
        case '>': return kVkOemPeriod;
        case '/':
        case '?': return kVkOem2;
        case '`':
        case '~': return kVkOem3;
        case '[':
        case '{': return kVkOem4;
        case '\\':
        case '|': return kVkOem5;
        case ']':
        case '}': return kVkOem6;
        case '\'':
        case '"': return kVkOem7;
        default: return 0;
    }
}

// F1 to F24 have consecutive keysyms, as have the keypad digits 0 to 9, so KeyFromKeysym computes
// these keys instead of listing them in the table.
constexpr uint32_t kKeysymF1 = 0xFFBE;
constexpr uint32_t kKeysymF24 = 0xFFD5;
constexpr uint32_t kKeysymKp0 = 0xFFB0;
constexpr uint32_t kKeysymKp9 = 0xFFB9;

} // namespace

// Tries the printable characters first, then the two computed ranges, then the table. A keysym
// found nowhere gives a default TKeyCode.
TKeyCode KeyFromKeysym(uint32_t keysym)
{
    if (keysym == ' ') return {kVkSpace, false};
    if (keysym >= '0' && keysym <= '9') return {static_cast<int>(keysym), false};
    if (keysym >= 'A' && keysym <= 'Z') return {static_cast<int>(keysym), false};
    if (keysym >= 'a' && keysym <= 'z') return {static_cast<int>(keysym - 'a' + 'A'), false};
    // The remaining values below 0x7F end here, control codes included, with key 0 when no
    // punctuation key matches.
    if (keysym < 0x7F) return {VkForPunctuation(keysym), false};
    // Keysym 0xFFC2 is 4 above 0xFFBE, so it gives kVkF1 + 4, the F5 key.
    if (keysym >= kKeysymF1 && keysym <= kKeysymF24) return {static_cast<int>(kVkF1 + (keysym - kKeysymF1)), false};
    if (keysym >= kKeysymKp0 && keysym <= kKeysymKp9)
        return {static_cast<int>(kVkNumpad0 + (keysym - kKeysymKp0)), false};
    for (const TKeysymEntry& entry : kKeysymTable) {
        if (entry.keysym == keysym) return {entry.vk, entry.extended};
    }
    return {};
}

// Returns the character a key stroke types, or 0 for none. layoutChar passes through unchanged
// unless a rule here replaces or drops it.
char32_t CharForKey(int vk, uint32_t mods, char32_t layoutChar)
{
    bool control = (mods & kKeyModControl) != 0;
    bool alt = (mods & kKeyModAlt) != 0;
    switch (vk) {
        // These four keys give their control characters whatever the modifiers or layoutChar say.
        case kVkBack: return 8;
        case kVkTab: return 9;
        case kVkReturn: return 13;
        case kVkEscape: return 27;
        default: break;
    }
    // Control with a letter gives the codes 1 to 26: for C, vk - kVkA is 2, so the result is 3.
    if (control && !alt && vk >= kVkA && vk <= kVkA + 25) return static_cast<char32_t>(vk - kVkA + 1);
    // Control with other keys types nothing, except that a space still gets through. Control and
    // Alt together with a letter also end here.
    if (control && layoutChar != ' ') return 0;
    if (layoutChar < 0x20 || layoutChar == 0x7F) return 0;
    return layoutChar;
}

} // namespace sys
