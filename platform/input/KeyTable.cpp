// Set-1 scan codes against SDL scan codes, with the names the configuration window shows.
#include "platform/input/KeyTable.h"

#include <SDL_scancode.h>

namespace
{

// Translates between set-1 scan codes, SDL scan codes and display names, all from one constant
// table. The three lookups walk it from the top and return the first row that matches, so a code
// or SDL key entered twice would be found only in its first row. The rows run in ascending set-1
// order, and callers of GetKeyTable receive them as they stand. An extended key is its base code
// with 0x80 added: 0x1C is Enter and 0x9C is Num Enter.
const KeyTableEntry g_KeyTable[] = {
    {0x01, SDL_SCANCODE_ESCAPE, "Esc"},
    {0x02, SDL_SCANCODE_1, "1"},
    {0x03, SDL_SCANCODE_2, "2"},
    {0x04, SDL_SCANCODE_3, "3"},
    {0x05, SDL_SCANCODE_4, "4"},
    {0x06, SDL_SCANCODE_5, "5"},
    {0x07, SDL_SCANCODE_6, "6"},
    {0x08, SDL_SCANCODE_7, "7"},
    {0x09, SDL_SCANCODE_8, "8"},
    {0x0A, SDL_SCANCODE_9, "9"},
    {0x0B, SDL_SCANCODE_0, "0"},
    {0x0C, SDL_SCANCODE_MINUS, "-"},
    {0x0D, SDL_SCANCODE_EQUALS, "="},
    {0x0E, SDL_SCANCODE_BACKSPACE, "Backspace"},
    {0x0F, SDL_SCANCODE_TAB, "Tab"},
    {0x10, SDL_SCANCODE_Q, "Q"},
    {0x11, SDL_SCANCODE_W, "W"},
    {0x12, SDL_SCANCODE_E, "E"},
    {0x13, SDL_SCANCODE_R, "R"},
    {0x14, SDL_SCANCODE_T, "T"},
    {0x15, SDL_SCANCODE_Y, "Y"},
    {0x16, SDL_SCANCODE_U, "U"},
    {0x17, SDL_SCANCODE_I, "I"},
    {0x18, SDL_SCANCODE_O, "O"},
    {0x19, SDL_SCANCODE_P, "P"},
    {0x1A, SDL_SCANCODE_LEFTBRACKET, "["},
    {0x1B, SDL_SCANCODE_RIGHTBRACKET, "]"},
    {0x1C, SDL_SCANCODE_RETURN, "Enter"},
    {0x1D, SDL_SCANCODE_LCTRL, "Left Ctrl"},
    {0x1E, SDL_SCANCODE_A, "A"},
    {0x1F, SDL_SCANCODE_S, "S"},
    {0x20, SDL_SCANCODE_D, "D"},
    {0x21, SDL_SCANCODE_F, "F"},
    {0x22, SDL_SCANCODE_G, "G"},
    {0x23, SDL_SCANCODE_H, "H"},
    {0x24, SDL_SCANCODE_J, "J"},
    {0x25, SDL_SCANCODE_K, "K"},
    {0x26, SDL_SCANCODE_L, "L"},
    {0x27, SDL_SCANCODE_SEMICOLON, ";"},
    {0x28, SDL_SCANCODE_APOSTROPHE, "'"},
    {0x29, SDL_SCANCODE_GRAVE, "`"},
    {0x2A, SDL_SCANCODE_LSHIFT, "Left Shift"},
    {0x2B, SDL_SCANCODE_BACKSLASH, "\\"},
    {0x2C, SDL_SCANCODE_Z, "Z"},
    {0x2D, SDL_SCANCODE_X, "X"},
    {0x2E, SDL_SCANCODE_C, "C"},
    {0x2F, SDL_SCANCODE_V, "V"},
    {0x30, SDL_SCANCODE_B, "B"},
    {0x31, SDL_SCANCODE_N, "N"},
    {0x32, SDL_SCANCODE_M, "M"},
    {0x33, SDL_SCANCODE_COMMA, ","},
    {0x34, SDL_SCANCODE_PERIOD, "."},
    {0x35, SDL_SCANCODE_SLASH, "/"},
    {0x36, SDL_SCANCODE_RSHIFT, "Right Shift"},
    {0x37, SDL_SCANCODE_KP_MULTIPLY, "Num *"},
    {0x38, SDL_SCANCODE_LALT, "Left Alt"},
    {0x39, SDL_SCANCODE_SPACE, "Space"},
    {0x3A, SDL_SCANCODE_CAPSLOCK, "Caps Lock"},
    {0x3B, SDL_SCANCODE_F1, "F1"},
    {0x3C, SDL_SCANCODE_F2, "F2"},
    {0x3D, SDL_SCANCODE_F3, "F3"},
    {0x3E, SDL_SCANCODE_F4, "F4"},
    {0x3F, SDL_SCANCODE_F5, "F5"},
    {0x40, SDL_SCANCODE_F6, "F6"},
    {0x41, SDL_SCANCODE_F7, "F7"},
    {0x42, SDL_SCANCODE_F8, "F8"},
    {0x43, SDL_SCANCODE_F9, "F9"},
    {0x44, SDL_SCANCODE_F10, "F10"},
    {0x45, SDL_SCANCODE_NUMLOCKCLEAR, "Num Lock"},
    {0x46, SDL_SCANCODE_SCROLLLOCK, "Scroll Lock"},
    {0x47, SDL_SCANCODE_KP_7, "Num 7"},
    {0x48, SDL_SCANCODE_KP_8, "Num 8"},
    {0x49, SDL_SCANCODE_KP_9, "Num 9"},
    {0x4A, SDL_SCANCODE_KP_MINUS, "Num -"},
    {0x4B, SDL_SCANCODE_KP_4, "Num 4"},
    {0x4C, SDL_SCANCODE_KP_5, "Num 5"},
    {0x4D, SDL_SCANCODE_KP_6, "Num 6"},
    {0x4E, SDL_SCANCODE_KP_PLUS, "Num +"},
    {0x4F, SDL_SCANCODE_KP_1, "Num 1"},
    {0x50, SDL_SCANCODE_KP_2, "Num 2"},
    {0x51, SDL_SCANCODE_KP_3, "Num 3"},
    {0x52, SDL_SCANCODE_KP_0, "Num 0"},
    {0x53, SDL_SCANCODE_KP_PERIOD, "Num ."},
    {0x56, SDL_SCANCODE_NONUSBACKSLASH, "<"},
    {0x57, SDL_SCANCODE_F11, "F11"},
    {0x58, SDL_SCANCODE_F12, "F12"},
    {0x9C, SDL_SCANCODE_KP_ENTER, "Num Enter"},
    {0x9D, SDL_SCANCODE_RCTRL, "Right Ctrl"},
    {0xB5, SDL_SCANCODE_KP_DIVIDE, "Num /"},
    {0xB7, SDL_SCANCODE_PRINTSCREEN, "Print Screen"},
    {0xB8, SDL_SCANCODE_RALT, "Right Alt"},
    {0xC5, SDL_SCANCODE_PAUSE, "Pause"},
    {0xC7, SDL_SCANCODE_HOME, "Home"},
    {0xC8, SDL_SCANCODE_UP, "Up"},
    {0xC9, SDL_SCANCODE_PAGEUP, "Page Up"},
    {0xCB, SDL_SCANCODE_LEFT, "Left"},
    {0xCD, SDL_SCANCODE_RIGHT, "Right"},
    {0xCF, SDL_SCANCODE_END, "End"},
    {0xD0, SDL_SCANCODE_DOWN, "Down"},
    {0xD1, SDL_SCANCODE_PAGEDOWN, "Page Down"},
    {0xD2, SDL_SCANCODE_INSERT, "Insert"},
    {0xD3, SDL_SCANCODE_DELETE, "Delete"},
    {0xDB, SDL_SCANCODE_LGUI, "Left Windows"},
    {0xDC, SDL_SCANCODE_RGUI, "Right Windows"},
    {0xDD, SDL_SCANCODE_APPLICATION, "Menu"},
};

// Counted from the array itself, so a new row needs no other edit here. The cast matches the int
// that GetKeyTable hands out.
constexpr int KEY_COUNT = static_cast<int>(sizeof(g_KeyTable) / sizeof(g_KeyTable[0]));

}  // namespace

// Hands out the table itself, not a copy: the rows live as long as the program and must not be
// freed. count is written without a check, so it must not be null.
const KeyTableEntry* GetKeyTable(int* count)
{
    *count = KEY_COUNT;
    return g_KeyTable;
}

// The reverse of SdlFromScanCode: SDL_SCANCODE_UP gives 0xC8.
uint8_t ScanCodeFromSdl(int sdlScanCode)
{
    for (const KeyTableEntry& entry : g_KeyTable)
        if (entry.m_iSdlScanCode == sdlScanCode)
            return entry.m_uScanCode;
    // No row uses code 0, so 0 cannot be mistaken for a key.
    return 0;
}

// Expects the code with its 0x80 bit in place: 0x47 finds the keypad's 7, 0xC7 finds Home.
int SdlFromScanCode(uint8_t scanCode)
{
    for (const KeyTableEntry& entry : g_KeyTable)
        if (entry.m_uScanCode == scanCode)
            return entry.m_iSdlScanCode;
    // Not 0, because 0 is SDL_SCANCODE_UNKNOWN and a usable index into SDL's key state; ReadKey
    // rejects a negative value before it indexes.
    return -1;
}

// The names are string literals, so the pointer stays valid and is not the caller's to free.
const char* KeyName(uint8_t scanCode)
{
    for (const KeyTableEntry& entry : g_KeyTable)
        if (entry.m_uScanCode == scanCode)
            return entry.m_pszName;
    // A code without a row, such as 0x54, has no name, so the result must be checked before it is
    // used as text.
    return nullptr;
}
