// Loading and saving the game's values through the value helpers.
#include "app/game/GameSettings.h"

#include "platform/settings/SettingsValues.h"

#include <cstring>

// Moves the settings record to and from a key-value store, closing the store after each successful
// open. Loading touches the port and address alone, while saving writes the whole record. The
// constructor fills in the default address, so a load that returns early still leaves a terminated
// string.
GameSettings::GameSettings()
{
    std::strncpy(m_szServerIP, DEFAULT_SERVER_IP, sizeof(m_szServerIP));
    // strncpy adds no terminator when the source fills the buffer; at most 31 characters are kept.
    m_szServerIP[sizeof(m_szServerIP) - 1] = '\0';
}

void LoadSettings(SettingsStore* store, GameSettings* settings)
{
    if (store == nullptr || !store->Open())
    {
        return;
    }
    uint32_t port = DEFAULT_SERVER_PORT;
    RegReadDword(store, "ServerPort", &port, DEFAULT_SERVER_PORT);
    // The stored value has 32 bits and the port 16, so the higher bits are dropped: 65537 becomes
    // 1.
    settings->m_wServerPort = static_cast<uint16_t>(port & 0xFFFFu);
    RegReadString(store, "ServerIP", settings->m_szServerIP, sizeof(settings->m_szServerIP), DEFAULT_SERVER_IP);
    store->Close();
}

void SaveSettings(SettingsStore* store, const GameSettings& settings)
{
    if (store == nullptr || !store->Open())
    {
        return;
    }
    RegWriteDword(store, "Width", settings.m_dwWidth);
    RegWriteDword(store, "Height", settings.m_dwHeight);
    RegWriteDword(store, "StartFullscreen", settings.m_dwStartFullscreen);
    RegWriteDword(store, "Fullscreen_PresentInterval", settings.m_dwFullscreenPresentInterval);
    RegWriteDword(store, "Fullscreen_DisplayMode.Width", settings.m_dwFullscreenWidth);
    RegWriteDword(store, "Fullscreen_DisplayMode.Height", settings.m_dwFullscreenHeight);
    RegWriteDword(store, "ServerPort", settings.m_wServerPort);
    RegWriteString(store, "ServerIP", settings.m_szServerIP);
    store->Close();
}
