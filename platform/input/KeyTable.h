// The one table between the action map's key codes (set-1 scan codes, extended keys
// with 0x80 set, as the keyboard semantics carry them) and SDL's scan codes.
#pragma once

#include <cstdint>

struct KeyTableEntry
{
    uint8_t m_uScanCode;  // set-1 code
    int m_iSdlScanCode;   // SDL_Scancode value
    const char* m_pszName;
};

// Every key the keyboard device offers, in scan-code order.
const KeyTableEntry* GetKeyTable(int* count);
// 0 when the SDL key has no set-1 code here.
uint8_t ScanCodeFromSdl(int sdlScanCode);
// -1 (unknown) when the code is not in the table.
int SdlFromScanCode(uint8_t scanCode);
const char* KeyName(uint8_t scanCode);
