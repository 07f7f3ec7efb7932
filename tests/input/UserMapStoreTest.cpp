// The user's assignments file: where it lives, a round trip, and damaged files reading
// as no assignments (the defaults) and being replaced whole by the next save.
#include <gtest/gtest.h>

#include <fstream>

#include "InputTestSupport.h"
#include "platform/input/BufferedDevice.h"
#include "platform/input/UserMapStore.h"

namespace
{

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::trunc);
    out << text;
}

TEST(UserMapStoreTest, KeptUnderTheMapsIdentifierInTheConfigFolder)
{
    const char* old = std::getenv("XDG_CONFIG_HOME");
    std::string saved = old != nullptr ? old : "";
    setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    UserMapStore store;
    EXPECT_EQ(store.PathFor(INPUT_ACTION_MAP_GUID), "/tmp/cfg/Ostrevan/Dravik/{E00B3C30-B0FC-4DE4-A677-7FBE97981A28}.map");
    if (old != nullptr)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

TEST(UserMapStoreTest, SavedAssignmentsReadBackPerDevice)
{
    TempFolder folder;
    UserMapStore store(folder.Path() + "/nested/config");
    ASSERT_TRUE(store.Save(INPUT_ACTION_MAP_GUID, "{PAD}", {0x100, INPUT_OBJ_NONE, 0x200}));
    ASSERT_TRUE(store.Save(INPUT_ACTION_MAP_GUID, "{KEYS}", {0xCB}));
    std::vector<uint32_t> ids;
    ASSERT_TRUE(store.Find(INPUT_ACTION_MAP_GUID, "{PAD}", 4, &ids));
    EXPECT_EQ(ids, (std::vector<uint32_t>{0x100, INPUT_OBJ_NONE, 0x200, INPUT_OBJ_NONE}));
    ASSERT_TRUE(store.Find(INPUT_ACTION_MAP_GUID, "{KEYS}", 1, &ids));
    EXPECT_EQ(ids, (std::vector<uint32_t>{0xCB}));
    EXPECT_FALSE(store.Find(INPUT_ACTION_MAP_GUID, "{OTHER}", 1, &ids));
    EXPECT_FALSE(std::filesystem::exists(store.PathFor(INPUT_ACTION_MAP_GUID) + ".tmp"));
}

TEST(UserMapStoreTest, ADamagedFileReadsAsTheDefaults)
{
    const char* damaged[] = {
        "",
        "not the header\n{KEYS} 9 1c\n",
        "Dravik input assignments 1\n{KEYS} 9\n",
        "Dravik input assignments 1\n{KEYS} 9 1c\n{KEYS} nine 1c\n",
        "Dravik input assignments 1\n{KEYS} 9 zz\n",
        "Dravik input assignments 1\n{KEYS} -3 1c\n",
        "Dravik input assignments 1\n{KEYS} 9 1c extra\n",
        "Dravik input assignments 1\n{KEYS} 9 ffffffff\n",
        "\x89PNG\r\n\x1a\n\x00\x00",
    };
    for (const char* text : damaged)
    {
        SCOPED_TRACE(text);
        TempFolder folder;
        UserMapStore store(folder.Path());
        WriteFile(store.PathFor(INPUT_ACTION_MAP_GUID), text);
        std::vector<uint32_t> ids;
        EXPECT_FALSE(store.Find(INPUT_ACTION_MAP_GUID, "{KEYS}", 15, &ids));

        // The keyboard builds its defaults from it, and a save replaces it whole.
        GameFormat game;
        BufferedDevice* keyboard = BufferedDevice::CreateKeyboard(&store);
        ASSERT_EQ(keyboard->BuildActionMap(&game.m_Format, nullptr, 0), S_OK);
        EXPECT_EQ(game.m_Actions[9].m_uObjId, 0x9Du);
        EXPECT_EQ(game.m_Actions[9].m_uHow, INPUT_HOW_DEFAULT);
        keyboard->Release();
        ASSERT_TRUE(store.Save(INPUT_ACTION_MAP_GUID, "{PAD}", {0x101}));
        ASSERT_TRUE(store.Find(INPUT_ACTION_MAP_GUID, "{PAD}", 1, &ids));
        EXPECT_EQ(ids, (std::vector<uint32_t>{0x101}));
    }
}

TEST(UserMapStoreTest, AnUnwritableFolderFailsTheSaveAndLosesNothing)
{
    TempFolder folder;
    WriteFile(folder.Path() + "/file", "x");
    UserMapStore store(folder.Path() + "/file/below");  // a file where a folder should be
    EXPECT_FALSE(store.Save(INPUT_ACTION_MAP_GUID, "{PAD}", {0x100}));
}

}  // namespace
