// The game's load and save of its eight values through the user's settings file.
#include "TempConfigHome.h"

#include "app/game/GameSettings.h"
#include "platform/settings/FileSettingsStore.h"
#include "platform/settings/SettingsValues.h"

#include <string>
#include <vector>

namespace
{
// Checks the game's load and save of its settings against a real file in the fixture's config
// folder. Each helper builds its own FileSettingsStore, so what one step hands to the next passes
// through the file and not through memory. A test plants values with Store or as raw file text,
// loads a record, may change and save it, then looks at the record, the stored values or the text
// on stderr. Stored values are compared as raw bytes, which Dword makes from a number.
class GameSettingsTest : public TempConfigHome
{
protected:
    GameSettings Load()
    {
        GameSettings settings;
        FileSettingsStore store;
        LoadSettings(&store, &settings);
        return settings;
    }
    void Save(const GameSettings& settings)
    {
        FileSettingsStore store;
        SaveSettings(&store, settings);
    }
    // Stores one value as a previous run (or a hand edit) left it.
    void Store(const char* name, SettingType type, const std::string& bytes)
    {
        FileSettingsStore store;
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_TRUE(store.Open());
        ASSERT_TRUE(store.Set(name, type, bytes.data(), static_cast<uint32_t>(bytes.size())));
    }
    std::vector<SettingValue> Stored()
    {
        FileSettingsStore store;
        // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
        EXPECT_TRUE(store.Open());
        return store.Values();
    }
};

// The bytes follow the machine's own order: 800 is 0x320, so a little-endian machine gives 20 03
// 00 00.
std::string Dword(uint32_t value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof(value));
}
}

TEST_F(GameSettingsTest, FirstRunReadsDefaultsAndSaveWritesAllEightInOrder)
{
    GameSettings settings = Load();
    EXPECT_EQ(settings.m_wServerPort, 9317);
    EXPECT_STREQ(settings.m_szServerIP, DEFAULT_SERVER_IP);
    EXPECT_TRUE(std::filesystem::is_directory(Folder())) << "the load creates the key";

    settings.m_dwWidth = 800;
    settings.m_dwHeight = 600;
    settings.m_dwFullscreenPresentInterval = 1;
    settings.m_dwFullscreenWidth = 1920;
    settings.m_dwFullscreenHeight = 1080;
    Save(settings);

    struct Expected
    {
        const char* name;
        SettingType type;
        std::string bytes;
    };
    // The order of the rows is part of the check, as the loop below compares by index.
    // StartFullscreen was not set above, so its 0 is the default, and the address is stored with
    // its terminating NUL.
    const Expected expected[] = {
        {"Width", SETTING_DWORD, Dword(800)},
        {"Height", SETTING_DWORD, Dword(600)},
        {"StartFullscreen", SETTING_DWORD, Dword(0)},
        {"Fullscreen_PresentInterval", SETTING_DWORD, Dword(1)},
        {"Fullscreen_DisplayMode.Width", SETTING_DWORD, Dword(1920)},
        {"Fullscreen_DisplayMode.Height", SETTING_DWORD, Dword(1080)},
        {"ServerPort", SETTING_DWORD, Dword(9317)},
        {"ServerIP", SETTING_STRING, std::string(DEFAULT_SERVER_IP) + '\0'},
    };
    std::vector<SettingValue> stored = Stored();
    ASSERT_EQ(stored.size(), std::size(expected));
    for (size_t i = 0; i < stored.size(); ++i)
    {
        EXPECT_EQ(stored[i].m_sName, expected[i].name);
        EXPECT_EQ(stored[i].m_Type, expected[i].type) << expected[i].name;
        EXPECT_EQ(stored[i].m_sBytes, expected[i].bytes) << expected[i].name;
    }
}

TEST_F(GameSettingsTest, PortKeepsItsLowSixteenBitsAndIsWrittenBackSo)
{
    // 70000 - 65536 = 4464, which is what a 16-bit port keeps.
    Store("ServerPort", SETTING_DWORD, Dword(70000));
    GameSettings settings = Load();
    EXPECT_EQ(settings.m_wServerPort, 4464);
    Save(settings);
    FileSettingsStore store;
    ASSERT_TRUE(store.Open());
    uint32_t port = 0;
    EXPECT_EQ(RegReadDword(&store, "ServerPort", &port, 0), S_OK);
    EXPECT_EQ(port, 4464u);
}

TEST_F(GameSettingsTest, ServerAddressAsStored)
{
    // The lengths lie around a limit of 32 bytes: 31 characters and a NUL fit, 32 and a NUL are 33
    // bytes and give the default, and 32 bare characters are cut to 31 to make room for the
    // terminator.
    const std::string thirtyOne(31, 'a');
    const std::string thirtyTwo(32, 'b');
    struct Case
    {
        const char* what;
        SettingType type;
        std::string bytes;
        std::string expected;
    };
    const Case cases[] = {
        {"31 characters and terminator", SETTING_STRING, thirtyOne + '\0', thirtyOne},
        {"32 characters and terminator", SETTING_STRING, thirtyTwo + '\0', DEFAULT_SERVER_IP},
        {"32 characters, no terminator", SETTING_STRING, thirtyTwo, thirtyTwo.substr(0, 31)},
        {"short, no terminator", SETTING_STRING, "abc", "abc"},
        {"a number instead", SETTING_DWORD, Dword(0x31323334), DEFAULT_SERVER_IP},
    };
    for (const Case& c : cases)
    {
        // Replaces the previous row's value, so the rows can share one file.
        Store("ServerIP", c.type, c.bytes);
        GameSettings settings;
        // A previous value in the record must not show through a short stored one.
        std::snprintf(settings.m_szServerIP, sizeof(settings.m_szServerIP), "%s", "255.255.255.255:65535");
        FileSettingsStore store;
        LoadSettings(&store, &settings);
        EXPECT_EQ(std::string(settings.m_szServerIP), c.expected) << c.what;
    }
}

TEST_F(GameSettingsTest, SaveKeepsEveryOtherValue)
{
    Store("SurveyHost", SETTING_STRING, std::string("survey.example.org") + '\0');
    Store("Width", SETTING_DWORD, Dword(1));
    Store("Volume", SETTING_DWORD, Dword(11));
    GameSettings settings = Load();
    settings.m_dwWidth = 1280;
    Save(settings);
    FileSettingsStore store;
    ASSERT_TRUE(store.Open());
    char host[64];
    EXPECT_EQ(RegReadString(&store, "SurveyHost", host, sizeof(host), ""), S_OK);
    EXPECT_STREQ(host, "survey.example.org");
    uint32_t value = 0;
    EXPECT_EQ(RegReadDword(&store, "Volume", &value, 0), S_OK);
    EXPECT_EQ(value, 11u);
    EXPECT_EQ(RegReadDword(&store, "Width", &value, 0), S_OK);
    EXPECT_EQ(value, 1280u);
    // The game's eight values plus SurveyHost and Volume; Width was stored beforehand but is one
    // of the eight.
    EXPECT_EQ(store.Values().size(), 10u);
}

TEST_F(GameSettingsTest, AHandEditedFileKeepsItsValuesThroughASave)
{
    // Slips of a hand edit in one text: CRLF line ends, a blank line, blanks after a value and no
    // line end after the last line.
    WriteSettingsFile("Dravik settings 1\r\ndword ServerPort 4000\r\n\r\n"
                      "string SurveyHost \"survey.example.org:8080\\x00\"  \r\nend");
    testing::internal::CaptureStderr();
    GameSettings settings = Load();
    Save(settings);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(settings.m_wServerPort, 4000);
    std::vector<SettingValue> stored = Stored();
    ASSERT_EQ(stored.size(), 9u);
    // ServerPort was first in the file and is rewritten in its place, so SurveyHost stays second
    // and the other seven values follow: 9 in all.
    EXPECT_EQ(stored[1].m_sName, "SurveyHost");
    EXPECT_EQ(stored[1].m_sBytes, std::string("survey.example.org:8080") + '\0');
    EXPECT_FALSE(std::filesystem::exists(Folder() / "settings.damaged"));
}

TEST_F(GameSettingsTest, UnusableFolderIsSaidOnceAndKeepsTheRecord)
{
    // A regular file where a folder is needed makes the creation fail for root as well, which a
    // folder without write permission would not.
    std::filesystem::path blocker = m_root / "file";
    std::ofstream(blocker) << "x";
    setenv("XDG_CONFIG_HOME", blocker.c_str(), 1);
    GameSettings settings;
    // Neither value is a default, so a load that filled in defaults would show.
    settings.m_wServerPort = 1234;
    std::snprintf(settings.m_szServerIP, sizeof(settings.m_szServerIP), "%s", "10.0.0.9");
    testing::internal::CaptureStderr();
    GameSettings loaded = settings;
    // One store serves both the load and the save, since the message is expected once from it.
    FileSettingsStore store;
    LoadSettings(&store, &loaded);
    SaveSettings(&store, loaded);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Dravik: the settings are neither read nor saved: the folder " + blocker.string() +
                  "/Ostrevan/Dravik cannot be made (Not a directory)\n")
        << "said once for the load and the save of eight values";
    EXPECT_EQ(loaded.m_wServerPort, 1234);
    EXPECT_STREQ(loaded.m_szServerIP, "10.0.0.9");
}

// The folder's path comes from the environment: a name that a terminal would take as
// commands is said escaped, while readable text in it stays as it is.
TEST_F(GameSettingsTest, AFolderThatCannotBeMadeIsNamedWithoutRawBytes)
{
    const char* oldHome = std::getenv("HOME");
    // A copy, because setenv below may invalidate the text that getenv returned.
    const std::string home = oldHome != nullptr ? oldHome : "";
    // The second name keeps its Cyrillic letters, while 9b and ff, which form no UTF-8 character
    // there, are escaped. In the third, c3 a9 is a letter and stays, but c2 9b encodes a control
    // character, so both its bytes are escaped. The literals are split because a hex escape would
    // otherwise swallow the digit after it.
    const struct
    {
        const char* variable;
        std::string name;  // a file in m_root, in the way of the config folder
        const char* below; // from the variable's folder to the game's
        std::string shown;
    } cases[] = {
        {"XDG_CONFIG_HOME", "title\x1b]0;T\x07", "/Ostrevan/Dravik", "title\\x1b]0;T\\x07"},
        {"XDG_CONFIG_HOME", "\xd0\xbf\xd0\xb0\xd0\xbf\xd0\xba\xd0\xb0\x9b" "2J\xff", "/Ostrevan/Dravik",
         "\xd0\xbf\xd0\xb0\xd0\xbf\xd0\xba\xd0\xb0\\x9b2J\\xff"},
        {"HOME", "Jos\xc3\xa9\xc2\x9b" "1m\x80", "/.config/Ostrevan/Dravik", "Jos\xc3\xa9\\xc2\\x9b1m\\x80"},
    };
    for (const auto& c : cases)
    {
        const std::filesystem::path blocker = m_root / c.name;
        std::ofstream(blocker) << "x";
        // XDG_CONFIG_HOME comes before HOME, so it has to go for HOME to count.
        if (std::string(c.variable) == "HOME")
            unsetenv("XDG_CONFIG_HOME");
        setenv(c.variable, blocker.c_str(), 1);
        testing::internal::CaptureStderr();
        FileSettingsStore store;
        EXPECT_FALSE(store.Open());
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Dravik: the settings are neither read nor saved: the folder " + m_root.string() + "/" + c.shown +
                      c.below + " cannot be made (Not a directory)\n")
            << c.variable;
        std::filesystem::remove(blocker);
    }
    // The environment belongs to the whole process, and later tests read HOME too.
    if (oldHome != nullptr)
        setenv("HOME", home.c_str(), 1);
    else
        unsetenv("HOME");
}

TEST_F(GameSettingsTest, DamagedFileReadsAsDefaults)
{
    // The first text has a sound ServerPort line but no closing \"end\", so 4000 must not be taken
    // from it.
    for (const std::string& bytes : {std::string("Dravik settings 1\ndword ServerPort 4000\n"),
                                     std::string("\x01\x02 not settings at all")})
    {
        WriteSettingsFile(bytes);
        testing::internal::CaptureStderr();
        GameSettings settings = Load();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(settings.m_wServerPort, 9317);
        EXPECT_STREQ(settings.m_szServerIP, DEFAULT_SERVER_IP);
    }
}
