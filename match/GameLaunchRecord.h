// What the application hands the game object when its device objects are made, and the
// game object passes on to each match. The match reads only the application clock.
#pragma once

#include <cstdint>

class GfxDevice;
class GfxTexture;

struct GameLaunchRecord
{
    char m_szServerIP[32] = {};   // kept and written back; nothing reads it
    uint16_t m_wServerPort = 0;
    int m_iScreenWidth = 0;       // client size when the device was created
    int m_iScreenHeight = 0;
    bool m_bWideLayout = false;   // 2-D layout 720 wide instead of 640
    GfxDevice* m_pRenderDevice = nullptr;             // borrowed
    float (*m_pfnGetAppTime)() = nullptr;             // application seconds, pauses excluded
    GfxTexture* (*m_pfnFindTexture)(const char* name, int group) = nullptr;
    bool m_bRunMatch = true;
};
