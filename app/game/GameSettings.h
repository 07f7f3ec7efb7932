// The values the game keeps between runs: the server address and port, read at start and
// written back at exit, and the window and full-screen values, written only. The game
// application copies its fields to and from this record.
#pragma once

#include "platform/settings/SettingsStore.h"

#include <cstdint>

constexpr uint16_t DEFAULT_SERVER_PORT = 9317;
// The study server's address when none is stored.
constexpr const char* DEFAULT_SERVER_IP = "127.0.0.1";

struct GameSettings
{
    GameSettings();

    uint32_t m_dwWidth = 0;
    uint32_t m_dwHeight = 0;
    uint32_t m_dwStartFullscreen = 0;
    uint32_t m_dwFullscreenPresentInterval = 0;
    uint32_t m_dwFullscreenWidth = 0;
    uint32_t m_dwFullscreenHeight = 0;
    uint16_t m_wServerPort = DEFAULT_SERVER_PORT;
    char m_szServerIP[32];
};

// Reads the port and the address into settings; a key that cannot be opened leaves the
// record as it was. A settings failure never stops the game; the store says what failed.
void LoadSettings(SettingsStore* store, GameSettings* settings);
// Writes the eight values in their fixed order; every other value of the key stays.
void SaveSettings(SettingsStore* store, const GameSettings& settings);
