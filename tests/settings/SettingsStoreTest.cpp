// The settings file: where it lives, exact bytes, damage, and the value helpers.
#include "TempConfigHome.h"

#include "platform/settings/FileSettingsStore.h"
#include "platform/settings/SettingsValues.h"

#include <cstring>
#include <vector>

namespace
{
class SettingsStoreTest : public TempConfigHome
{
};

std::string Bytes(const char* text, size_t size)
{
    return std::string(text, size);
}
}

TEST_F(SettingsStoreTest, LivesUnderXdgConfigHomeAndCreatesItsFolder)
{
    FileSettingsStore store;
    EXPECT_EQ(store.FilePath(), File().string());
    ASSERT_TRUE(store.Open());
    EXPECT_TRUE(std::filesystem::is_directory(Folder()));
    EXPECT_EQ(RegWriteDword(&store, "Width", 800), S_OK);
    EXPECT_TRUE(std::filesystem::exists(File()));
}

TEST(SettingsStoreFolder, FallsBackToHomeConfigWhenXdgIsUnsetOrRelative)
{
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    std::string saved = oldXdg ? oldXdg : "";
    const char* oldHome = std::getenv("HOME");
    std::string savedHome = oldHome ? oldHome : "";
    setenv("HOME", "/home/player", 1);
    for (const char* xdg : {"", "relative/config"})
    {
        setenv("XDG_CONFIG_HOME", xdg, 1);
        EXPECT_EQ(FileSettingsStore::DefaultFolder(), "/home/player/.config/Ostrevan/Dravik") << xdg;
    }
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(FileSettingsStore::DefaultFolder(), "/home/player/.config/Ostrevan/Dravik");
    oldXdg ? setenv("XDG_CONFIG_HOME", saved.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
    oldHome ? setenv("HOME", savedHome.c_str(), 1) : unsetenv("HOME");
}

TEST_F(SettingsStoreTest, KeepsExactBytesAndTypesAcrossReopening)
{
    std::string everyByte;
    for (int i = 0; i < 256; ++i)
    {
        everyByte += static_cast<char>(i);
    }
    {
        FileSettingsStore store;
        ASSERT_TRUE(store.Open());
        ASSERT_TRUE(store.Set("Binaryish", SETTING_STRING, everyByte.data(), static_cast<uint32_t>(everyByte.size())));
        ASSERT_TRUE(store.Set("NoTerminator", SETTING_STRING, "abc", 3));
        ASSERT_TRUE(store.Set("Empty", SETTING_STRING, "", 0));
        ASSERT_EQ(RegWriteDword(&store, "Big", 0xFFFFFFFFu), S_OK);
        ASSERT_EQ(RegWriteDword(&store, "Width", 640), S_OK);
        ASSERT_EQ(RegWriteDword(&store, "Width", 1024), S_OK); // replaces, keeps its place
        store.Close();
    }
    FileSettingsStore store;
    ASSERT_TRUE(store.Open());
    const std::vector<SettingValue>& values = store.Values();
    ASSERT_EQ(values.size(), 5u);
    struct Expected
    {
        const char* name;
        SettingType type;
        std::string bytes;
    };
    uint32_t big = 0xFFFFFFFFu;
    uint32_t width = 1024;
    const Expected expected[] = {
        {"Binaryish", SETTING_STRING, everyByte},
        {"NoTerminator", SETTING_STRING, "abc"},
        {"Empty", SETTING_STRING, ""},
        {"Big", SETTING_DWORD, Bytes(reinterpret_cast<const char*>(&big), 4)},
        {"Width", SETTING_DWORD, Bytes(reinterpret_cast<const char*>(&width), 4)},
    };
    for (size_t i = 0; i < values.size(); ++i)
    {
        EXPECT_EQ(values[i].m_sName, expected[i].name);
        EXPECT_EQ(values[i].m_Type, expected[i].type) << expected[i].name;
        EXPECT_EQ(values[i].m_sBytes, expected[i].bytes) << expected[i].name;
    }
    uint32_t out = 0;
    EXPECT_EQ(RegReadDword(&store, "width", &out, 1), S_OK) << "names ignore case";
    EXPECT_EQ(out, 1024u);
}

TEST_F(SettingsStoreTest, WritesLeaveNoTemporaryFiles)
{
    FileSettingsStore store;
    ASSERT_TRUE(store.Open());
    for (uint32_t i = 0; i < 5; ++i)
    {
        RegWriteDword(&store, "Count", i);
    }
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Folder()))
    {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"settings"});
}

TEST_F(SettingsStoreTest, DamagedFileReadsAsNoValuesAndIsSetAside)
{
    FileSettingsStore writer;
    ASSERT_TRUE(writer.Open());
    RegWriteDword(&writer, "ServerPort", 4000);
    RegWriteString(&writer, "ServerIP", "10.1.2.3");
    writer.Close();
    const std::string good = ReadFile(File());

    std::vector<std::string> damaged = {
        "\x7f" "ELF\x02\x01\x01 garbage \xff\xfe",
        "Dravik settings 2\ndword ServerPort 4000\nend\n",
        "Dravik settings 1\ndword ServerPort 99999999999\nend\n",
        "Dravik settings 1\ndword ServerPort -4\nend\n",
        "Dravik settings 1\nstring ServerIP \"bad\\q\"\nend\n",
        "Dravik settings 1\nstring ServerIP \"10.1\nend\n",
        "Dravik settings 1\nfloat Gain 1.5\nend\n",
        "Dravik settings 1\nend\ntrailing\n",
        std::string("Dravik settings 1\nstring Server\0IP \"x\"\nend\n", 43),
    };
    // Every cut of a good file, as a crash of another writer might leave it.
    for (size_t cut = 0; cut < good.size(); ++cut)
    {
        damaged.push_back(good.substr(0, cut));
    }
    for (const std::string& bytes : damaged)
    {
        WriteSettingsFile(bytes);
        std::filesystem::remove(Folder() / "settings.damaged");
        FileSettingsStore store;
        testing::internal::CaptureStderr();
        ASSERT_TRUE(store.Open());
        std::string message = testing::internal::GetCapturedStderr();
        EXPECT_NE(message.find("cannot be read"), std::string::npos) << testing::PrintToString(bytes);
        uint32_t port = 0;
        EXPECT_EQ(RegReadDword(&store, "ServerPort", &port, 9317), E_FAIL) << testing::PrintToString(bytes);
        EXPECT_EQ(port, 9317u);

        RegWriteDword(&store, "ServerPort", 9317);
        EXPECT_EQ(ReadFile(Folder() / "settings.damaged"), bytes) << "the damaged file is kept, not overwritten";
        FileSettingsStore again;
        ASSERT_TRUE(again.Open());
        EXPECT_EQ(again.Values().size(), 1u) << "the new file is whole";
    }
}

TEST_F(SettingsStoreTest, UnusableFolderFailsToOpen)
{
    std::filesystem::path blocker = m_root / "not-a-folder";
    std::ofstream(blocker) << "x";
    FileSettingsStore store((blocker / "Ostrevan" / "Dravik").string());
    EXPECT_FALSE(store.Open());
    EXPECT_EQ(RegWriteDword(&store, "Width", 1), E_FAIL);
    FileSettingsStore nowhere("");
    EXPECT_FALSE(nowhere.Open());
}

TEST(SettingsValues, ReadStringResultsAndBuffer)
{
    MemorySettingsStore store;
    ASSERT_TRUE(store.Open());
    store.Set("Whole", SETTING_STRING, "hello", 6);
    store.Set("Bare", SETTING_STRING, "abc", 3);
    store.Set("Long", SETTING_STRING, "0123456789", 11);
    RegWriteDword(&store, "Number", 7);
    struct Case
    {
        const char* name;
        HRESULT result;
        const char* text;
    };
    const Case cases[] = {
        {"Whole", S_OK, "hello"},
        {"Bare", S_OK, "abc"},        // terminated at the length read, not at the buffer's end
        {"Long", E_FAIL, "default"},  // 11 bytes do not fit 8
        {"Number", E_FAIL, "default"}, // another type reads as missing
        {"Missing", E_FAIL, "default"},
    };
    for (const Case& c : cases)
    {
        char buffer[8];
        std::memset(buffer, 'x', sizeof(buffer));
        EXPECT_EQ(RegReadString(&store, c.name, buffer, sizeof(buffer), "default"), c.result) << c.name;
        EXPECT_STREQ(buffer, c.text) << c.name;
    }
    char small[4];
    EXPECT_EQ(RegReadString(&store, "Missing", small, sizeof(small), "default"), E_FAIL);
    EXPECT_STREQ(small, "def") << "the default is cut and terminated";
}

TEST(SettingsValues, DwordAndWriteResults)
{
    MemorySettingsStore store;
    ASSERT_TRUE(store.Open());
    EXPECT_EQ(RegWriteString(&store, "Text", nullptr), E_INVALIDARG);
    EXPECT_EQ(RegWriteString(&store, "Text", "12"), S_OK);
    EXPECT_EQ(store.Values().back().m_sBytes, std::string("12\0", 3)) << "written with its terminator";
    uint32_t out = 0;
    EXPECT_EQ(RegReadDword(&store, "Text", &out, 5), E_FAIL);
    EXPECT_EQ(out, 5u) << "a string is not a number";
    EXPECT_EQ(RegReadDword(&store, "Missing", &out, 6), E_FAIL);
    EXPECT_EQ(out, 6u);
    store.Close();
    EXPECT_EQ(RegWriteDword(&store, "Closed", 1), E_FAIL);
}
