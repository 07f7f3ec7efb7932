// The settings file: where it lives, exact bytes, damage, and the value helpers.
#include "FailingConfigOpen.h"
#include "FileSizeLimit.h"
#include "RunAsOrdinaryUser.h"
#include "TempConfigHome.h"

#include "platform/input/UserMapStore.h"
#include "platform/settings/FileSettingsStore.h"
#include "platform/settings/SettingsValues.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <pwd.h>
#include <set>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <vector>

namespace
{
// Drives the file-backed settings store, the value helpers and, for the rules they share, the
// input assignments store through real files, folders, links and FIFOs. A test arranges the file
// system, captures stderr around the opening and the writes, then compares the results, the exact
// messages, the names left in the folders and the bytes on disk, often through a second store.
// Faults come from the file system itself, from FailingConfigOpen or from FileSizeLimit, and those
// that root would not meet run through RunAsOrdinaryUser. Environment, stderr capture and size
// limit act on the whole process, so their extent matters in each test.
class SettingsStoreTest : public TempConfigHome
{
};

std::string Bytes(const char* text, size_t size)
{
    return std::string(text, size);
}

// What the game writes for three values, a hand-added survey host among them.
const char* const GOOD_FILE = "Dravik settings 1\n"
                              "dword ServerPort 4000\n"
                              "string ServerIP \"10.1.2.3\\x00\"\n"
                              "string SurveyHost \"survey.example.org:8080\\x00\"\n"
                              "end\n";

// The search goes on behind the inserted text, so replacing \"\\n\" by \"\\r\\n\" does not find
// its own newline again. The text searched for must not be empty, or the loop would not end.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    {
        text.replace(at, from.size(), to);
    }
    return text;
}

// A set, because a folder is listed in no fixed order. Subfolders and links count by name and are
// not entered, and a folder that does not exist throws.
std::set<std::string> FolderNames(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Uses lstat, so a link to a FIFO does not count as one; a missing path gives false.
bool IsFifo(const std::filesystem::path& path)
{
    struct stat info{};
    return lstat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

// Runs step on its own thread; false when it is still blocked after a long wait, after
// opening the FIFO for writing so that a reader stuck in open() comes free.
bool FinishesWithoutBlocking(const std::function<void()>& step, const std::filesystem::path& fifo)
{
    // The async policy forces a thread of its own; a deferred step would run only at the wait and
    // could not be timed.
    std::future<void> done = std::async(std::launch::async, step);
    // The ten seconds are an upper bound; a step that ends earlier is noticed at once.
    if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
    {
        return true;
    }
    // With O_NONBLOCK this succeeds when a reader is waiting in open() and releases it. With no
    // reader it fails instead of blocking this thread too.
    int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0)
    {
        close(writer);
    }
    // The step uses the caller's locals by reference, so it must be over before this returns.
    done.wait();
    return false;
}
}

TEST_F(SettingsStoreTest, LivesUnderXdgConfigHomeAndCreatesItsFolder)
{
    FileSettingsStore store;
    // The path is known before Open; the folder is looked for only after it.
    EXPECT_EQ(store.FilePath(), File().string());
    ASSERT_TRUE(store.Open());
    EXPECT_TRUE(std::filesystem::is_directory(Folder()));
    EXPECT_EQ(RegWriteDword(&store, "Width", 800), S_OK);
    EXPECT_TRUE(std::filesystem::exists(File()));
}

TEST(SettingsStoreFolder, FallsBackToHomeConfigWhenXdgIsUnsetOrRelative)
{
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    // Copied now, because the setenv calls below may invalidate the pointer's text.
    std::string saved = oldXdg ? oldXdg : "";
    const char* oldHome = std::getenv("HOME");
    std::string savedHome = oldHome ? oldHome : "";
    setenv("HOME", "/home/player", 1);
    for (const char* xdg : {"", "relative/config"})
    {
        // The last argument lets setenv overwrite, so each round really replaces the value before
        // it.
        setenv("XDG_CONFIG_HOME", xdg, 1);
        EXPECT_EQ(FileSettingsStore::DefaultFolder(), "/home/player/.config/Ostrevan/Dravik") << xdg;
    }
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(FileSettingsStore::DefaultFolder(), "/home/player/.config/Ostrevan/Dravik");
    // The old pointer now only tells whether the variable was set; the text put back is the copy.
    // A variable that was unset is removed again and not left empty.
    oldXdg ? setenv("XDG_CONFIG_HOME", saved.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
    oldHome ? setenv("HOME", savedHome.c_str(), 1) : unsetenv("HOME");
}

TEST_F(SettingsStoreTest, KeepsExactBytesAndTypesAcrossReopening)
{
    std::string everyByte;
    // All 256 byte values, among them NUL, newline, quote and backslash, which would break a
    // quoted line if written raw. The counter is an int because an 8-bit one would never reach
    // 256.
    for (int i = 0; i < 256; ++i)
    {
        everyByte += static_cast<char>(i);
    }
    {
        // The inner scope ends this store, so the values checked below can only come from the
        // file.
        FileSettingsStore store;
        ASSERT_TRUE(store.Open());
        ASSERT_TRUE(store.Set("Binaryish", SETTING_STRING, everyByte.data(), static_cast<uint32_t>(everyByte.size())));
        ASSERT_TRUE(store.Set("NoTerminator", SETTING_STRING, "abc", 3));
        ASSERT_TRUE(store.Set("Empty", SETTING_STRING, "", 0));
        // The largest 32-bit number, 4294967295, must not turn negative or be refused on the way
        // back.
        ASSERT_EQ(RegWriteDword(&store, "Big", 0xFFFFFFFFu), S_OK);
        ASSERT_EQ(RegWriteDword(&store, "Width", 640), S_OK);
        ASSERT_EQ(RegWriteDword(&store, "Width", 1024), S_OK); // replaces, keeps its place
        store.Close();
    }
    FileSettingsStore store;
    ASSERT_TRUE(store.Open());
    const std::vector<SettingValue>& values = store.Values();
    // Six writes make five values, as Width was written twice. The count also guards the index
    // into the expected rows.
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
    // The fallback is 1, so 1024 proves that the stored value was found under the other spelling.
    EXPECT_EQ(RegReadDword(&store, "width", &out, 1), S_OK) << "names ignore case";
    EXPECT_EQ(out, 1024u);
}

TEST_F(SettingsStoreTest, WritesLeaveNoTemporaryFiles)
{
    FileSettingsStore store;
    ASSERT_TRUE(store.Open());
    // Several writes, so that a temporary file left by replacing an existing file would show as
    // well as one left by the first save.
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
    // The store's own output is the text to cut below, so the cuts follow the format it really
    // writes.
    const std::string good = ReadFile(File());

    // One fault a row: no header, another header, a number too large, a negative one, an unknown
    // escape, an open quote, an unknown type, text after \"end\", and a NUL inside a name. That
    // last text needs its length of 43 spelled out, or it would end at the NUL.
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
    // Every cut of a good file, as a crash of another writer might leave it; only the last
    // one, which loses no more than the final newline, is whole.
    for (size_t cut = 0; cut + 1 < good.size(); ++cut)
    {
        // The first cut is the empty file; the longest loses two characters and ends in \"en\".
        damaged.push_back(good.substr(0, cut));
    }
    for (const std::string& bytes : damaged)
    {
        WriteSettingsFile(bytes);
        // Frees the plain name, so that this round's copy gets it and not a numbered one.
        std::filesystem::remove(Folder() / "settings.damaged");
        FileSettingsStore store;
        testing::internal::CaptureStderr();
        // Damage does not make Open fail; the store opens with no values and says so.
        ASSERT_TRUE(store.Open());
        std::string message = testing::internal::GetCapturedStderr();
        EXPECT_NE(message.find("cannot be read"), std::string::npos) << testing::PrintToString(bytes);
        uint32_t port = 0;
        // A failed read still fills the output with the fallback, which the next check relies on.
        EXPECT_EQ(RegReadDword(&store, "ServerPort", &port, 9317), E_FAIL) << testing::PrintToString(bytes);
        EXPECT_EQ(port, 9317u);

        testing::internal::CaptureStderr();
        // The first write is what moves the damaged file aside; its message is checked in other
        // tests, so here it is dropped.
        RegWriteDword(&store, "ServerPort", 9317);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(ReadFile(Folder() / "settings.damaged"), bytes) << "the damaged file is kept, not overwritten";
        FileSettingsStore again;
        ASSERT_TRUE(again.Open());
        // Only the port just written. Nothing is rescued from the damaged text, even where some of
        // its lines were well formed.
        EXPECT_EQ(again.Values().size(), 1u) << "the new file is whole";
    }
}

TEST_F(SettingsStoreTest, TheGameWritesTheSameBytesAsEver)
{
    // 4000 is 0xFA0, so its bytes are a0 0f 00 00, lowest first. The string lengths count the NUL:
    // 8 + 1 = 9 and 23 + 1 = 24.
    std::vector<SettingValue> values = {
        {"ServerPort", SETTING_DWORD, Bytes("\xa0\x0f\x00\x00", 4)},
        {"ServerIP", SETTING_STRING, Bytes("10.1.2.3\0", 9)},
        {"SurveyHost", SETTING_STRING, Bytes("survey.example.org:8080\0", 24)},
    };
    // Format works on the values alone, so no file takes part; the closing NUL of each string
    // comes out as the four characters \\x00.
    EXPECT_EQ(FileSettingsStore::Format(values), GOOD_FILE);
}

TEST_F(SettingsStoreTest, HandEditSlipsReadAsTheSameValues)
{
    const std::string good = GOOD_FILE;
    // In the row of CRLF without a final line end, the five lines of the good text grow it by 5
    // bytes, so keeping size + 3 drops just the last \\r\\n. The last row indents the lines after
    // the header, \"end\" among them, behind a byte-order mark.
    const std::string cases[] = {
        good + "\n",                                        // a trailing blank line
        good + "\n\n \t\n",                                 // blank lines after end
        good.substr(0, good.size() - 1),                    // no final newline
        ReplaceAll(good, "\n", "\r\n"),                     // CRLF
        ReplaceAll(good, "\n", "\r\n").substr(0, good.size() + 3), // CRLF, no final line end
        ReplaceAll(good, "\ndword", "\n\ndword"),           // a blank line after the header
        ReplaceAll(good, "\nstring", "\n\n  \t\nstring"),   // blank lines between values
        ReplaceAll(good, "\n", " \t \n"),                   // trailing blanks, header and end too
        ReplaceAll(ReplaceAll(good, "\n", "\t\r\n"), "\r\nend", "\r\n\r\nend ") + "\r\n\r\n", // all at once
        "\xEF\xBB\xBF" + good,                              // an editor's byte-order mark
        ReplaceAll(good, "\nstring", "\n  \tstring"),       // indented values
        ReplaceAll("\xEF\xBB\xBF" + good, "\n", "\r\n    "), // both, every line indented, end too
    };
    for (const std::string& bytes : cases)
    {
        WriteSettingsFile(bytes);
        FileSettingsStore store;
        testing::internal::CaptureStderr();
        EXPECT_TRUE(store.Open());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << testing::PrintToString(bytes);
        // Filled with x, so the comparison holds only if the read writes the terminator itself.
        std::string host(64, 'x');
        EXPECT_EQ(RegReadString(&store, "SurveyHost", host.data(), 64, ""), S_OK) << testing::PrintToString(bytes);
        EXPECT_STREQ(host.c_str(), "survey.example.org:8080");
        uint32_t port = 0;
        EXPECT_EQ(RegReadDword(&store, "ServerPort", &port, 0), S_OK);
        EXPECT_EQ(port, 4000u);
        // Blank lines and indentation must not add or lose a value.
        ASSERT_EQ(store.Values().size(), 3u);

        // The next write puts the game's own text back and keeps no copy.
        ASSERT_EQ(RegWriteDword(&store, "ServerPort", 4000), S_OK);
        // The value written equals the stored one, so nothing but the layout can change, back to
        // the exact text of GOOD_FILE.
        EXPECT_EQ(ReadFile(File()), good) << testing::PrintToString(bytes);
        EXPECT_FALSE(std::filesystem::exists(Folder() / "settings.damaged")) << testing::PrintToString(bytes);
    }
}

TEST_F(SettingsStoreTest, ABadLineIsNamedAndTheFileKept)
{
    const struct
    {
        std::string bytes;
        const char* fault;
    } cases[] = {
        {"Dravik settings 2\ndword ServerPort 4000\nend\n", "line 1: not \"Dravik settings 1\""},
        {"\nDravik settings 1\nend\n", "line 1: not \"Dravik settings 1\""},
        {"Dravik settings 1\r\n\r\ndword ServerPort 4000\r\nfloat Gain 1.5\r\nend\r\n",
         "line 4: the type is neither dword nor string"},
        {"Dravik settings 1\ndword ServerPort 99999999999\nend\n", "line 2: not a number from 0 to 4294967295"},
        {"Dravik settings 1\n\n\nstring ServerIP \"bad\\q\"\nend", "line 4: not a valid quoted string"},
        {"Dravik settings 1\ndword ServerPort\nend\n", "line 2: not a type, a name and a value"},
        {"Dravik settings 1\ndword Server\x01Port 1\nend\n", "line 2: not a valid value name"},
        {"Dravik settings 1\nend\n\ntrailing\n", "line 4: text after \"end\""},
        {"Dravik settings 1\ndword ServerPort 4000\n\n", "the file ends after line 3 without \"end\""},
        {"", "the file is empty"},
    };
    const std::string path = File().string();
    for (const auto& c : cases)
    {
        // Without this the second row's copy would be named settings.damaged.1 and the message
        // below would differ.
        std::filesystem::remove(Folder() / "settings.damaged");
        WriteSettingsFile(c.bytes);
        FileSettingsStore store;
        testing::internal::CaptureStderr();
        EXPECT_TRUE(store.Open());
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Dravik: the settings file " + path + " cannot be read (" + c.fault + "); defaults are used\n");
        // The sound lines of a damaged file are dropped with the bad one; ServerPort 4000 must not
        // survive here.
        EXPECT_TRUE(store.Values().empty()) << c.fault;

        // A second capture separates the two moments: the fault is told at Open, the kept copy
        // only at the first write.
        testing::internal::CaptureStderr();
        EXPECT_EQ(RegWriteDword(&store, "ServerPort", 9317), S_OK);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Dravik: the damaged settings file is kept as " + path + ".damaged\n");
        EXPECT_EQ(ReadFile(Folder() / "settings.damaged"), c.bytes) << c.fault;
    }
}

TEST_F(SettingsStoreTest, EveryDamagedCopyIsKeptUnderTheFirstFreeName)
{
    const std::string path = File().string();
    // The fourth step deletes copy 1 by hand, so the search for a free name finds .1 before .3.
    // The fifth then finds the plain name, .1 and .2 taken and ends at .3.
    const struct
    {
        const char* bytes;
        const char* removeFirst;
        const char* keptAs;
    } steps[] = {
        {"first damage", nullptr, ".damaged"},
        {"second damage", nullptr, ".damaged.1"},
        {"third damage", nullptr, ".damaged.2"},
        {"fourth damage", "settings.damaged.1", ".damaged.1"}, // a name freed by hand is taken again
        {"fifth damage", nullptr, ".damaged.3"},
    };
    for (const auto& step : steps)
    {
        if (step.removeFirst != nullptr)
        {
            std::filesystem::remove(Folder() / step.removeFirst);
        }
        WriteSettingsFile(step.bytes);
        FileSettingsStore store;
        testing::internal::CaptureStderr();
        EXPECT_TRUE(store.Open());
        EXPECT_EQ(RegWriteDword(&store, "Width", 1), S_OK);
        // By the second write the file is whole, so it must neither make another copy nor report
        // one.
        EXPECT_EQ(RegWriteDword(&store, "Height", 2), S_OK);
        std::string message = testing::internal::GetCapturedStderr();
        EXPECT_NE(message.find("Dravik: the damaged settings file is kept as " + path + step.keptAs + "\n"),
                  std::string::npos) << message;
        // The first and the last occurrence are the same place, so the words appear once.
        EXPECT_EQ(message.find("kept as"), message.rfind("kept as")) << "said once, when it happened";
    }
    // \"second damage\" is missing on purpose: its copy is the one removed by hand in the fourth
    // step.
    const struct
    {
        const char* name;
        const char* bytes;
    } kept[] = {
        {"settings.damaged", "first damage"},
        {"settings.damaged.1", "fourth damage"},
        {"settings.damaged.2", "third damage"},
        {"settings.damaged.3", "fifth damage"},
    };
    for (const auto& copy : kept)
    {
        EXPECT_EQ(ReadFile(Folder() / copy.name), copy.bytes) << copy.name;
    }
}

TEST_F(SettingsStoreTest, AnythingButARegularFileIsDamagedAndNeverBlocks)
{
    const std::string path = File().string();
    struct Case
    {
        const char* what;
        std::function<void()> make;
        const char* keptAs;
    };
    // In the second row the plain copy name is already held by a file, so the folder has to go to
    // .damaged.1 and the older copy must stay untouched.
    const Case cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(File().c_str(), 0600), 0); }, ".damaged"},
        {"a folder, settings.damaged a file",
         [&] {
             std::filesystem::create_directories(File() / "inside");
             std::ofstream(Folder() / "settings.damaged") << "older damage";
         },
         ".damaged.1"},
    };
    for (const Case& c : cases)
    {
        // Each row starts from an empty folder, so copies of the row before do not shift the
        // names.
        std::filesystem::remove_all(Folder());
        std::filesystem::create_directories(Folder());
        c.make();
        FileSettingsStore store;
        testing::internal::CaptureStderr();
        // Opening a FIFO for reading waits for a writer, and none comes; on its own thread a
        // blocked Open fails the test instead of hanging it.
        EXPECT_TRUE(FinishesWithoutBlocking([&] { store.Open(); }, File())) << c.what;
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Dravik: the settings file " + path + " cannot be read (not a regular file); defaults are used\n")
            << c.what;
        EXPECT_TRUE(store.Values().empty()) << c.what;

        testing::internal::CaptureStderr();
        EXPECT_EQ(RegWriteDword(&store, "Width", 1), S_OK) << c.what;
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Dravik: the damaged settings file is kept as " + path + c.keptAs + "\n")
            << c.what;
        EXPECT_TRUE(std::filesystem::is_regular_file(File())) << c.what;
    }
    // Looks at what the last row left, so the folder row has to stay last. The folder was moved
    // whole, with what is inside it.
    EXPECT_TRUE(std::filesystem::is_directory(Folder() / "settings.damaged.1" / "inside"));
    EXPECT_EQ(ReadFile(Folder() / "settings.damaged"), "older damage");

    // A FIFO put at the name while the store is open is replaced, never opened.
    std::filesystem::remove_all(Folder());
    FileSettingsStore store;
    ASSERT_TRUE(store.Open());
    // Made after Open, so the store could not have learned of it while reading.
    ASSERT_EQ(mkfifo(File().c_str(), 0600), 0);
    bool written = false;
    EXPECT_TRUE(FinishesWithoutBlocking([&] { written = RegWriteDword(&store, "Width", 1) == S_OK; }, File()));
    EXPECT_TRUE(written);
    EXPECT_FALSE(IsFifo(File()));
}

TEST_F(SettingsStoreTest, UnsavableSettingsSayWhyOnceAndClaimNoCopy)
{
    // A folder whose path leaves room for "settings" and its temporary files but not for
    // "settings.damaged": the one failure to keep a copy that holds for root as well.
    std::string deep = (m_root / "deep").string();
    // \"/settings.damaged\" has 17 characters, so the folder's path gets 4095 - 17 + 1 = 4079. The
    // copy's path is then 4096 long, one too many, while \"/settings\" ends at 4088 and leaves 7
    // for a temporary name.
    const size_t deepLength = 4095 - std::strlen("/settings.damaged") + 1;
    while (deep.size() < deepLength)
    {
        // Built from parts of at most 200 characters, because a single name in a path has a limit
        // of its own; the last part takes what remains.
        deep += "/" + std::string(std::min<size_t>(200, deepLength - deep.size() - 1), 'd');
    }
    struct Case
    {
        const char* what;
        std::string folder;
        // This step and the next may be null. They are tested before the call, as calling an empty
        // std::function throws.
        std::function<void()> beforeOpen;
        std::function<void()> afterOpen;
        std::string message;
        bool needsUser; // root writes into any folder: run as an ordinary user
    };
    const std::string plain = (m_root / "plain").string();
    const std::string locked = (m_root / "locked").string();
    const std::string file = (m_root / "a-file").string();
    const std::string damagedRead = " cannot be read (line 1: not \"Dravik settings 1\"); defaults are used\n";
    auto writeIn = [](const std::string& folder, const char* bytes) {
        // The folders come first, because an output stream does not make them.
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/settings") << bytes;
    };
    const Case cases[] = {
        {"the config folder is a file", file + "/Ostrevan/Dravik", [&] { std::ofstream(file) << "x"; }, nullptr,
         "Dravik: the settings are neither read nor saved: the folder " + file +
             "/Ostrevan/Dravik cannot be made (Not a directory)\n",
         false},
        {"the folder is removed while open", plain, nullptr, [&] { std::filesystem::remove_all(plain); },
         "Dravik: the settings are not saved: no file can be made in " + plain + " (No such file or directory)\n",
         false},
        {"a folder takes the file's name while open", plain, nullptr,
         [&] { std::filesystem::create_directories(plain + "/settings/inside"); },
         "Dravik: the settings are not saved: " + plain + "/settings cannot be replaced (Is a directory)\n", false},
        {"no room for the kept name", deep, [&] { writeIn(deep, "damaged"); }, nullptr,
         "Dravik: the settings file " + deep + "/settings" + damagedRead +
             "Dravik: the settings are not saved: the damaged file " + deep + "/settings cannot be kept as " + deep +
             "/settings.damaged (File name too long)\n",
         false},
        {"an unwritable folder", locked,
         [&] {
             std::filesystem::create_directories(locked);
             // Mode 0500 lets the owner list and enter the folder but not make a file in it. It
             // comes last, since the steps before need to write there.
             chmod(locked.c_str(), 0500);
         },
         nullptr,
         "Dravik: the settings are not saved: no file can be made in " + locked + " (Permission denied)\n", true},
        {"an unwritable folder with a damaged file", locked,
         [&] {
             writeIn(locked, "damaged");
             chmod(locked.c_str(), 0500);
         },
         nullptr,
         "Dravik: the settings file " + locked + "/settings" + damagedRead +
             "Dravik: the settings are not saved: no file can be made in " + locked + " (Permission denied)\n",
         true},
    };
    for (const Case& c : cases)
    {
        // A lambda, so that the same steps can run here or in the child process of
        // RunAsOrdinaryUser.
        const auto row = [&] {
            if (c.beforeOpen)
            {
                c.beforeOpen();
            }
            FileSettingsStore store(c.folder);
            testing::internal::CaptureStderr();
            // The save of eight values, twice where the fault outlasts a reopening (a reopening
            // makes the folder again, or sets the folder at the file's name aside).
            for (int open = 0; open < (c.afterOpen ? 1 : 2); ++open)
            {
                // Where the folder cannot be made Open fails, so that row has no writes and its
                // message comes from Open alone.
                if (store.Open())
                {
                    if (c.afterOpen)
                    {
                        c.afterOpen();
                    }
                    for (uint32_t value = 0; value < 8; ++value)
                    {
                        // Each write has to report its failure to the caller, even though the
                        // message is printed only once.
                        EXPECT_EQ(RegWriteDword(&store, "Width", value), E_FAIL) << c.what;
                    }
                }
                store.Close();
            }
            // Compares the whole output, so a repeat from any of the writes or from the second
            // opening would fail here.
            EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.what;
            // Write permission must be back before the clean-up below can empty the folder. In
            // rows without that folder the call fails and changes nothing.
            chmod(locked.c_str(), 0700);
            std::error_code ignored;
            // The overload with an error code is needed: in the row of the long path the name
            // itself is an error, which the other overload would throw.
            EXPECT_FALSE(std::filesystem::exists(c.folder + "/settings.damaged", ignored)) << c.what;
            if (std::filesystem::is_regular_file(c.folder + "/settings", ignored))
            {
                // Seven characters are the length of \"damaged\", the text the rows with a damaged
                // file started from.
                EXPECT_EQ(ReadFile(c.folder + "/settings").substr(0, 7), c.afterOpen ? "Dravik " : "damaged")
                    << c.what << ": a damaged file that cannot be kept is not overwritten";
            }
            // Two rows share each of these folders, so a row must not find what the one before
            // left.
            std::filesystem::remove_all(plain, ignored);
            std::filesystem::remove_all(locked, ignored);
        };
        // Handing over m_root gives the ordinary user all that the row makes and removes, so that
        // only the mode under test stands in the way.
        c.needsUser ? RunAsOrdinaryUser({m_root}, row) : row();
    }
}

TEST_F(SettingsStoreTest, UnusableFolderFailsToOpen)
{
    std::filesystem::path blocker = m_root / "not-a-folder";
    std::ofstream(blocker) << "x";
    const std::string folder = (blocker / "Ostrevan" / "Dravik").string();
    FileSettingsStore store(folder);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(store.Open());
    // A write to a store that did not open fails without a message of its own, as the text below
    // shows.
    EXPECT_EQ(RegWriteDword(&store, "Width", 1), E_FAIL);
    FileSettingsStore nowhere("");
    EXPECT_FALSE(nowhere.Open());
    // Two stores speak here, each once.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Dravik: the settings are neither read nor saved: the folder " + folder +
                  " cannot be made (Not a directory)\n"
                  "Dravik: the settings are neither read nor saved: neither XDG_CONFIG_HOME nor a home folder is "
                  "known\n");
}

// Dotfiles kept in a folder of their own and linked in: the save writes the file the link
// ends at, beside it, and the links stay as they were.
TEST_F(SettingsStoreTest, ALinkedFileIsWrittenThroughItsLinkWhichStaysALink)
{
    const std::filesystem::path dotfiles = m_root / "dotfiles";
    const std::filesystem::path target = dotfiles / "settings";
    struct Case
    {
        const char* what;
        std::vector<std::pair<std::filesystem::path, std::string>> links; // where, and what it says
        const char* before;                                                // the target's bytes; null: none
        const char* keptAs;                                                // beside the target; null: no copy
    };
    // A relative link counts from the folder the link stands in, not from the working directory.
    // In the third row the path goes from the settings name to \"current\" and from there to the
    // target. The dangling row has no file at first, so the save must make it at the link's end.
    const Case cases[] = {
        {"an absolute link", {{File(), target.string()}}, GOOD_FILE, nullptr},
        {"a relative link", {{File(), "../../dotfiles/settings"}}, GOOD_FILE, nullptr},
        {"a link to a link", {{File(), (dotfiles / "current").string()}, {dotfiles / "current", "settings"}},
         GOOD_FILE, nullptr},
        {"a dangling link", {{File(), target.string()}}, nullptr, nullptr},
        {"a link to a damaged file", {{File(), target.string()}}, "damage", "settings.damaged"},
    };
    for (const Case& c : cases)
    {
        std::filesystem::remove_all(Folder());
        std::filesystem::remove_all(dotfiles);
        std::filesystem::create_directories(Folder());
        std::filesystem::create_directories(dotfiles);
        // Collects the names the target's folder may hold at the end: the file, a link placed
        // there and the kept copy. Anything more would be a leftover.
        std::set<std::string> dotfileNames = {"settings"};
        for (const auto& [at, text] : c.links)
        {
            std::filesystem::create_symlink(text, at);
            // The settings link itself stands in the config folder; only the middle link of a
            // chain is counted here.
            if (at.parent_path() == dotfiles)
            {
                dotfileNames.insert(at.filename().string());
            }
        }
        if (c.before != nullptr)
        {
            std::ofstream(target, std::ios::binary) << c.before;
        }
        if (c.keptAs != nullptr)
        {
            dotfileNames.insert(c.keptAs);
        }

        FileSettingsStore store;
        testing::internal::CaptureStderr();
        ASSERT_TRUE(store.Open()) << c.what;
        EXPECT_EQ(RegWriteDword(&store, "ServerPort", 4001), S_OK) << c.what;
        // The second write finds the file made by the first, so the link must lead there again and
        // no second copy may appear.
        EXPECT_EQ(RegWriteDword(&store, "Width", 800), S_OK) << c.what;
        const std::string messages = testing::internal::GetCapturedStderr();

        for (const auto& [at, text] : c.links)
        {
            EXPECT_TRUE(std::filesystem::is_symlink(at)) << c.what << ": " << at;
            std::error_code notALink;
            // Compares the link's own text and not just where it ends, so a link remade with
            // another spelling would be noticed.
            EXPECT_EQ(std::filesystem::read_symlink(at, notALink).string(), text) << c.what;
        }
        // The config folder holds the link alone: temporary files and the kept copy belong beside
        // the target.
        EXPECT_EQ(FolderNames(Folder()), std::set<std::string>{"settings"}) << c.what;
        EXPECT_EQ(FolderNames(dotfiles), dotfileNames) << c.what << ": no temporary file is left";
        FileSettingsStore again;
        ASSERT_TRUE(again.Open());
        uint32_t port = 0;
        EXPECT_EQ(RegReadDword(&again, "ServerPort", &port, 0), S_OK) << c.what;
        EXPECT_EQ(port, 4001u) << c.what;
        // The target, read directly, equals the formatted values of a fresh store, so both names
        // lead to the same whole file.
        EXPECT_EQ(ReadFile(target), FileSettingsStore::Format(again.Values())) << c.what;
        if (c.keptAs != nullptr)
        {
            EXPECT_NE(messages.find("Dravik: the damaged settings file is kept as " + (dotfiles / c.keptAs).string() +
                                    "\n"),
                      std::string::npos)
                << messages;
            // A row that names a kept copy must also give the bytes before, as they are compared
            // here.
            EXPECT_EQ(ReadFile(dotfiles / c.keptAs), c.before) << c.what;
        }
        else
        {
            // A whole or missing target is ordinary: the store says nothing about the link.
            EXPECT_EQ(messages, "") << c.what;
        }
    }
}

TEST_F(SettingsStoreTest, ALinkWhoseTargetCannotBeWrittenIsAFailedSaveSaidOnce)
{
    // Never created, so the link ends in a folder that is not there.
    const std::filesystem::path gone = m_root / "gone";
    const std::filesystem::path locked = m_root / "locked";
    struct Case
    {
        const char* what;
        std::filesystem::path target;
        std::string message;
        bool needsUser; // root writes into any folder: run as an ordinary user
    };
    const Case cases[] = {
        {"a link into a folder that does not exist", gone / "settings",
         "Dravik: the settings are not saved: no file can be made in " + gone.string() +
             " (No such file or directory)\n",
         false},
        {"a link into a read-only folder", locked / "settings",
         "Dravik: the settings are not saved: no file can be made in " + locked.string() + " (Permission denied)\n",
         true},
    };
    for (const Case& c : cases)
    {
        const auto row = [&] {
            std::filesystem::remove_all(Folder());
            std::filesystem::create_directories(Folder());
            std::filesystem::create_directories(locked);
            // Written while the folder still allows it. Both rows make it, though only the second
            // one links to it.
            std::ofstream(locked / "settings") << GOOD_FILE;
            chmod(locked.c_str(), 0500);
            std::filesystem::create_symlink(c.target, File());

            FileSettingsStore store;
            testing::internal::CaptureStderr();
            // Opening succeeds and is silent in both rows: one target is missing and the other
            // readable. The fault only shows when saving.
            ASSERT_TRUE(store.Open());
            for (uint32_t value = 0; value < 8; ++value)
            {
                EXPECT_EQ(RegWriteDword(&store, "Width", value), E_FAIL) << c.what;
            }
            EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.what;
            // Mode 0500 would keep an ordinary user from removing the file inside, so it is lifted
            // before the clean-up.
            chmod(locked.c_str(), 0700);
            EXPECT_TRUE(std::filesystem::is_symlink(File())) << c.what;
            EXPECT_EQ(FolderNames(Folder()), std::set<std::string>{"settings"}) << c.what;
            // The save must not make the missing folder on the link's behalf.
            EXPECT_FALSE(std::filesystem::exists(gone)) << c.what;
            EXPECT_EQ(ReadFile(locked / "settings"), GOOD_FILE) << c.what;
            std::filesystem::remove_all(locked);
        };
        c.needsUser ? RunAsOrdinaryUser({m_root}, row) : row();
    }
}

// Only a file that was read and is wrong is damaged. One whose reading failed for
// another reason keeps the player's values: it stays as it is, and nothing is saved over it.
TEST_F(SettingsStoreTest, AFileThatCannotBeReadIsLeftAsItIsAndNothingIsSavedOverIt)
{
    struct Case
    {
        const char* what;
        int error;
        bool byPermissions; // the file's own mode, which does not stop root (run as an ordinary user);
                            // else an injected failure
    };
    // The first and the last row share one error: once injected, which works for root too, and
    // once from the file's real mode.
    const Case cases[] = {
        {"permission denied", EACCES, false},
        {"too many open files", EMFILE, false},
        {"an I/O error", EIO, false},
        {"a file without read permission", EACCES, true},
    };
    const std::string path = File().string();
    for (const Case& c : cases)
    {
        const auto row = [&] {
            std::filesystem::remove_all(Folder());
            WriteSettingsFile(GOOD_FILE);
            // Held by a pointer so that the injected failure can end in the middle of the row,
            // before the file is checked and opened again.
            std::unique_ptr<FailingConfigOpen> failing;
            if (c.byPermissions)
            {
                // Mode 0200 forbids reading but still allows writing, so only the store's own rule
                // keeps the file from being overwritten.
                chmod(File().c_str(), 0200);
            }
            else
            {
                failing = std::make_unique<FailingConfigOpen>(path, c.error);
            }

            FileSettingsStore store;
            testing::internal::CaptureStderr();
            // The game's load, its survey-host read and its save of eight values.
            for (int open = 0; open < 3; ++open)
            {
                ASSERT_TRUE(store.Open()) << c.what;
                EXPECT_TRUE(store.Values().empty()) << c.what;
                // Only the third opening writes; the first two stand for reads.
                for (uint32_t value = 0; value < (open == 2 ? 8u : 0u); ++value)
                {
                    EXPECT_EQ(RegWriteDword(&store, "Width", value), E_FAIL) << c.what;
                }
                store.Close();
            }
            // One message for three openings and eight writes: the store remembers across Close
            // what it has said.
            EXPECT_EQ(testing::internal::GetCapturedStderr(),
                      "Dravik: the settings file " + path + " cannot be read (" + std::strerror(c.error) +
                          "); defaults are used and the settings are not saved\n")
                << c.what;
            // Puts the ordinary open back, so the same path can be read again below.
            failing.reset();
            chmod(File().c_str(), 0600);
            EXPECT_EQ(ReadFile(File()), GOOD_FILE) << c.what;
            EXPECT_EQ(FolderNames(Folder()), std::set<std::string>{"settings"}) << c.what;

            // Readable again, the same store reads the values and saves as ever.
            ASSERT_TRUE(store.Open());
            // The three values of GOOD_FILE, so neither the failed reads nor the refused writes
            // have changed anything, and the refusal ended with the new Open.
            EXPECT_EQ(store.Values().size(), 3u) << c.what;
            EXPECT_EQ(RegWriteDword(&store, "Width", 1), S_OK) << c.what;
        };
        c.byPermissions ? RunAsOrdinaryUser({m_root}, row) : row();
    }
}

// Another copy of the game may save a good file between this one's read of a damaged file
// and its next write: the file set aside is the one read, or none.
TEST_F(SettingsStoreTest, OnlyTheVeryFileReadIsSetAside)
{
    const std::filesystem::path other = m_root / "other";
    struct Case
    {
        const char* what;
        std::function<void()> swap;
    };
    // The rename brings another file under the name. The two rewrites keep the file itself but
    // change its content, and the last also puts the size and modification time back as they were.
    // What still tells it apart is its content and its status change time, which utimensat cannot
    // set.
    const Case cases[] = {
        {"a good file renamed into its place",
         [&] {
             std::ofstream(other, std::ios::binary) << GOOD_FILE;
             std::filesystem::rename(other, File());
         }},
        {"the file rewritten in place", [&] { std::ofstream(File(), std::ios::binary | std::ios::trunc) << GOOD_FILE; }},
        // As cp -p or touch -d leave it: the same size, the modification time put back.
        {"the file rewritten in place, same size, time put back",
         [&] {
             struct stat before{};
             ASSERT_EQ(stat(File().c_str(), &before), 0);
             std::ofstream(File(), std::ios::binary | std::ios::trunc) << GOOD_FILE;
             // The order is fixed by utimensat: access time first, modification time second.
             const timespec times[2] = {before.st_atim, before.st_mtim};
             ASSERT_EQ(utimensat(AT_FDCWD, File().c_str(), times, 0), 0);
         }},
    };
    // Damaged, and as long as the good file.
    const std::string damage = ReplaceAll(GOOD_FILE, "dword", "dwerd");
    for (const Case& c : cases)
    {
        std::filesystem::remove_all(Folder());
        WriteSettingsFile(damage);
        FileSettingsStore store;
        testing::internal::CaptureStderr();
        ASSERT_TRUE(store.Open());
        // Makes sure the store did find damage; otherwise the row would pass without having
        // anything to set aside.
        ASSERT_NE(testing::internal::GetCapturedStderr(), "");
        // The swap has to fall between the reading and the first write.
        c.swap();

        testing::internal::CaptureStderr();
        EXPECT_EQ(RegWriteDword(&store, "Width", 1), S_OK) << c.what;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what << ": no copy is claimed";
        // No settings.damaged may appear: the file now at the name is good and is not the one that
        // was read.
        EXPECT_EQ(FolderNames(Folder()), std::set<std::string>{"settings"}) << c.what;
        // The header with its newline is 18 characters long.
        EXPECT_EQ(ReadFile(File()).substr(0, 18), "Dravik settings 1\n") << c.what;
    }
    // The file read, still there, is kept as ever.
    WriteSettingsFile("damage");
    FileSettingsStore store;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(store.Open());
    EXPECT_EQ(RegWriteDword(&store, "Width", 1), S_OK);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadFile(Folder() / "settings.damaged"), "damage");
}

// Both stores resolve one folder, as the base-directory convention says: relative and
// empty values are ignored, the account's home stands in for a HOME that is no path.
TEST(ConfigFolder, BothStoresResolveTheSameFolderWhateverHomeHolds)
{
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    // An optional keeps unset and empty apart, which the rows below need and the restoring at the
    // end as well.
    const std::optional<std::string> savedXdg = oldXdg ? std::optional<std::string>(oldXdg) : std::nullopt;
    const char* oldHome = std::getenv("HOME");
    const std::optional<std::string> savedHome = oldHome ? std::optional<std::string>(oldHome) : std::nullopt;
    const passwd* entry = getpwuid(getuid());
    // The expected folder when HOME is no absolute path. An account entry may be missing or hold
    // no absolute path, and then an empty result is expected.
    const std::string account = entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/'
                                    ? std::string(entry->pw_dir) + "/.config/Ostrevan/Dravik"
                                    : std::string();
    const std::string player = "/home/player/.config/Ostrevan/Dravik";
    struct Case
    {
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        std::string folder;
    };
    // An absolute XDG_CONFIG_HOME wins whatever HOME holds. A relative or empty one is passed over
    // for HOME, and HOME is judged by the same rule before the account's folder is used.
    const Case cases[] = {
        {"/x/cfg", "/home/player", "/x/cfg/Ostrevan/Dravik"},
        {"/x/cfg", std::nullopt, "/x/cfg/Ostrevan/Dravik"},
        {std::nullopt, "/home/player", player},
        {"relative/cfg", "/home/player", player},
        {"", "/home/player", player},
        {std::nullopt, std::nullopt, account},
        {std::nullopt, "relative/home", account},
        {std::nullopt, "", account},
        {"relative/cfg", "", account},
        {"", "relative/home", account},
    };
    // Sets or removes a variable, so one call serves the rows and the restoring of the old state.
    auto put = [](const char* name, const std::optional<std::string>& value) {
        value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    };
    for (const Case& c : cases)
    {
        put("XDG_CONFIG_HOME", c.xdg);
        put("HOME", c.home);
        const std::string where = "XDG_CONFIG_HOME " + c.xdg.value_or("unset") + ", HOME " + c.home.value_or("unset");
        EXPECT_EQ(FileSettingsStore::DefaultFolder(), c.folder) << where;
        // The input assignments store is held to the same expected path, so a change to one
        // store's rule fails here.
        EXPECT_EQ(UserMapStore::DefaultFolder(), c.folder) << where;
    }
    put("XDG_CONFIG_HOME", savedXdg);
    put("HOME", savedHome);
}

TEST(SettingsValues, ReadStringResultsAndBuffer)
{
    MemorySettingsStore store;
    ASSERT_TRUE(store.Open());
    // The sizes decide the case: 6 takes the NUL of \"hello\" along, 3 leaves that of \"abc\" out,
    // and 11 is ten digits and their NUL.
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
        // With x in all eight bytes, a text left without a terminator could not compare equal.
        std::memset(buffer, 'x', sizeof(buffer));
        EXPECT_EQ(RegReadString(&store, c.name, buffer, sizeof(buffer), "default"), c.result) << c.name;
        EXPECT_STREQ(buffer, c.text) << c.name;
    }
    // Four bytes hold three characters of \"default\" and the terminator.
    char small[4];
    EXPECT_EQ(RegReadString(&store, "Missing", small, sizeof(small), "default"), E_FAIL);
    EXPECT_STREQ(small, "def") << "the default is cut and terminated";
}

TEST(SettingsValues, DwordAndWriteResults)
{
    MemorySettingsStore store;
    ASSERT_TRUE(store.Open());
    // A null text is an argument error and not an empty string.
    EXPECT_EQ(RegWriteString(&store, "Text", nullptr), E_INVALIDARG);
    EXPECT_EQ(RegWriteString(&store, "Text", "12"), S_OK);
    // Two characters and the NUL, three bytes in all; nothing was stored by the refused call
    // before it.
    EXPECT_EQ(store.Values().back().m_sBytes, std::string("12\0", 3)) << "written with its terminator";
    uint32_t out = 0;
    // The stored text consists of digits but is still not converted: the type decides. The
    // fallback goes into the output along with the failure.
    EXPECT_EQ(RegReadDword(&store, "Text", &out, 5), E_FAIL);
    EXPECT_EQ(out, 5u) << "a string is not a number";
    EXPECT_EQ(RegReadDword(&store, "Missing", &out, 6), E_FAIL);
    EXPECT_EQ(out, 6u);
    store.Close();
    // A closed store refuses writes, so forgetting to open one shows as an error.
    EXPECT_EQ(RegWriteDword(&store, "Closed", 1), E_FAIL);
}

namespace
{
// The assignments' map, as the game names its file.
constexpr InputGuid MAP = {0xE00B3C30, 0xB0FC, 0x4DE4, {0xA6, 0x77, 0x7F, 0xBE, 0x97, 0x98, 0x1A, 0x28}};

// The game's two stores, each saving once: the settings' eight values, one OK of F3.
struct StoreSave
{
    const char* what;
    // Plain function pointers are enough, because the lambdas below capture nothing.
    std::filesystem::path (*file)(const std::filesystem::path& folder);
    bool (*save)(const std::filesystem::path& folder);
};
// Tests that need the settings store alone take row 0, so the order of the rows matters.
const StoreSave STORES[] = {
    {"settings", [](const std::filesystem::path& folder) { return folder / "settings"; },
     [](const std::filesystem::path& folder) {
         // A new store for each save, so whatever a store remembers of its messages does not carry
         // over to the next one.
         FileSettingsStore store(folder.string());
         bool saved = store.Open();
         for (uint32_t value = 0; value < 8; ++value)
         {
             // The write stands before the &&, so all eight are tried even after one has failed,
             // and a single failure makes the result false.
             saved = RegWriteDword(&store, "Width", value) == S_OK && saved;
         }
         store.Close();
         return saved;
     }},
    {"assignments",
     [](const std::filesystem::path& folder) { return std::filesystem::path(UserMapStore(folder.string()).PathFor(MAP)); },
     [](const std::filesystem::path& folder) {
         UserMapStore store(folder.string());
         std::vector<uint32_t> ids;
         // The read comes before the save, so a fault in reading is met first. The ids it finds
         // are not looked at.
         store.Find(MAP, "{KEYS}", 15, &ids);
         return store.Save(MAP, "{PAD}", {0x101});
     }},
};

// Looks at the path itself and does not follow a link. If the call fails the test is marked as
// failed and a zeroed record comes back.
struct stat StatOf(const std::filesystem::path& path)
{
    struct stat info{};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info;
}
}

// A link in a store's place that points at a folder, a FIFO or a device: what it points at
// is left as it is (never renamed, never replaced), the link too, and the run says once
// that the values are not saved.
TEST_F(SettingsStoreTest, ALinkToAnythingButARegularFileIsLeftWithWhatItPointsAt)
{
    const std::filesystem::path elsewhere = m_root / "elsewhere";
    struct Target
    {
        const char* what;
        std::function<bool(const std::filesystem::path&)> make; // false: cannot be made here
    };
    const Target targets[] = {
        {"a folder",
         [](const std::filesystem::path& at) {
             std::filesystem::create_directories(at);
             std::ofstream(at / "letter.txt") << "the player's";
             return true;
         }},
        {"a FIFO", [](const std::filesystem::path& at) { return mkfifo(at.c_str(), 0600) == 0; }},
        // The device /dev/null is, made where the test may remove it; one who may not make
        // devices links to /dev/null itself.
        {"a device node",
         [](const std::filesystem::path& at) {
             // Making a device needs privilege. Without it errno is EPERM and a link to /dev/null
             // takes its place, so the store then meets a link to a link.
             return mknod(at.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 ||
                    (errno == EPERM && symlink("/dev/null", at.c_str()) == 0);
         }},
    };
    for (const StoreSave& store : STORES)
    {
        for (const Target& target : targets)
        {
            SCOPED_TRACE(std::string(store.what) + " linked to " + target.what);
            std::filesystem::remove_all(Folder());
            std::filesystem::remove_all(elsewhere);
            std::filesystem::create_directories(Folder());
            std::filesystem::create_directories(elsewhere);
            const std::filesystem::path pointedAt = elsewhere / "it";
            // A target that cannot be made here is skipped and not counted as a failure.
            if (!target.make(pointedAt))
            {
                continue;
            }
            // Taken before the save, for the comparison afterwards.
            const struct stat before = StatOf(pointedAt);
            const std::filesystem::path file = store.file(Folder());
            // A file that is missing starts the faults said once a run afresh.
            std::vector<uint32_t> ids;
            // The assignments store remembers its faults beyond a single object, so without this
            // the targets after the first would draw no message.
            UserMapStore(Folder().string()).Find(MAP, "{KEYS}", 15, &ids);
            std::filesystem::remove_all(Folder());
            std::filesystem::create_directories(Folder());
            std::filesystem::create_symlink(pointedAt, file);

            testing::internal::CaptureStderr();
            bool saved = true;
            // The path to release is the FIFO behind the link, where a reader would be stuck.
            EXPECT_TRUE(FinishesWithoutBlocking([&] { saved = store.save(Folder()); }, pointedAt));
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_FALSE(saved);

            const struct stat after = StatOf(pointedAt);
            // The same inode means the very same thing is still there; a replacement under the
            // same name would have another.
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(after.st_rdev, before.st_rdev);
            // Neither a kept copy nor a temporary file may appear beside the target.
            EXPECT_EQ(FolderNames(elsewhere), std::set<std::string>{"it"});
            EXPECT_TRUE(std::filesystem::is_symlink(file));
            EXPECT_EQ(FolderNames(Folder()), std::set<std::string>{file.filename().string()});
            if (S_ISDIR(before.st_mode))
            {
                EXPECT_EQ(ReadFile(pointedAt / "letter.txt"), "the player's");
            }
            // The two stores word the fault differently, but each has to say that nothing is
            // saved.
            const std::string expected =
                std::string(store.what) == "settings"
                    ? "Dravik: the settings file " + file.string() +
                          " cannot be read (not a regular file); defaults are used and the settings are not saved\n"
                    : "Dravik: the input assignments file " + file.string() +
                          " is a link to something that is not a regular file; the default controls apply and the "
                          "assignments are not saved.\n";
            EXPECT_EQ(said, expected) << "one message, and no claim of damage";
        }
    }
    // The stores disagree no more with a folder or a FIFO in the config folder itself:
    // that is damaged, and kept aside.
    std::filesystem::remove_all(Folder());
    // The contrast to the links above: a real folder under the settings name may be moved aside,
    // and the save then succeeds.
    std::filesystem::create_directories(File() / "inside");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(STORES[0].save(Folder()));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(std::filesystem::is_directory(Folder() / "settings.damaged" / "inside"));
}

// A rewritten file keeps the mode it had and, for root over a player's file, its owner, so
// that the player can still read it; a file made for the first time is the runner's, 0600.
TEST_F(SettingsStoreTest, ARewrittenFileKeepsItsModeAndOwner)
{
    const bool isRoot = geteuid() == 0;
    for (const StoreSave& store : STORES)
    {
        SCOPED_TRACE(store.what);
        std::filesystem::remove_all(Folder());
        std::filesystem::create_directories(Folder());
        const std::filesystem::path file = store.file(Folder());
        ASSERT_TRUE(store.save(Folder()));
        const struct stat made = StatOf(file);
        // The mask keeps the permission, set-id and sticky bits and drops the file type.
        EXPECT_EQ(made.st_mode & 07777, 0600u);
        EXPECT_EQ(made.st_uid, geteuid());

        // Differs from the 0600 of a new file, so a rewrite that forgot the old mode would be
        // seen.
        ASSERT_EQ(chmod(file.c_str(), 0644), 0);
        if (isRoot)
        {
            // Another user's file, in a folder of theirs.
            ASSERT_EQ(chown(file.c_str(), 4321, 4322), 0);
        }
        // The save under test: it finds a file with a mode and, for root, an owner that a newly
        // made file would not have.
        ASSERT_TRUE(store.save(Folder()));
        const struct stat rewritten = StatOf(file);
        EXPECT_EQ(rewritten.st_mode & 07777, 0644u);
        if (isRoot)
        {
            // User and group have different numbers, so mixing them up would show.
            EXPECT_EQ(rewritten.st_uid, 4321u);
            EXPECT_EQ(rewritten.st_gid, 4322u);
        }
    }
}

// Root started with a player's HOME: the config folders and files it makes in the
// player's home are the player's (0700 folders, 0600 files, as ever), whichever store
// saves first, so the player's own runs can still read and write them.
TEST_F(SettingsStoreTest, WhatRootMakesInAPlayersFolderIsThePlayers)
{
    // An ordinary user may not give files away, so the set-up itself needs root.
    if (geteuid() != 0)
    {
        GTEST_SKIP() << "only root can make a file for another user";
    }
    const std::filesystem::path home = m_root / "home";
    const std::filesystem::path folder = home / ".config" / "Ostrevan" / "Dravik";
    // Each store takes a turn at being first, because the first one has to make the folders and
    // the other only finds them.
    for (const StoreSave& first : STORES)
    {
        SCOPED_TRACE(std::string(first.what) + " saved first");
        std::filesystem::remove_all(home);
        std::filesystem::create_directory(home);
        // Only this folder is given to the player by the test. The folders below it are made by
        // the save and must take their owner from it.
        ASSERT_EQ(chown(home.c_str(), 4321, 4322), 0);
        ASSERT_EQ(chmod(home.c_str(), 0755), 0);
        ASSERT_TRUE(first.save(folder));
        for (const StoreSave& other : STORES)
        {
            // Also repeats the first store's save, so a rewrite by root must keep the owner as
            // well.
            ASSERT_TRUE(other.save(folder));
        }
        for (const std::filesystem::path& made : {home / ".config", home / ".config" / "Ostrevan", folder})
        {
            const struct stat info = StatOf(made);
            EXPECT_EQ(info.st_uid, 4321u) << made;
            EXPECT_EQ(info.st_gid, 4322u) << made;
            EXPECT_EQ(info.st_mode & 07777, 0700u) << made;
        }
        for (const StoreSave& store : STORES)
        {
            const struct stat info = StatOf(store.file(folder));
            EXPECT_EQ(info.st_uid, 4321u) << store.what;
            EXPECT_EQ(info.st_gid, 4322u) << store.what;
            EXPECT_EQ(info.st_mode & 07777, 0600u) << store.what;
        }
    }
    // A folder in the settings' place is damaged: it goes aside as it is, and the file made
    // anew in its place is the player's too.
    std::filesystem::remove_all(folder / "settings");
    std::filesystem::create_directory(folder / "settings");
    // Root has just made the folder, so it must be given to the player before it can count as
    // theirs.
    ASSERT_EQ(chown((folder / "settings").c_str(), 4321, 4322), 0);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(STORES[0].save(folder));
    testing::internal::GetCapturedStderr();
    // Moving the folder aside must not change its owner.
    EXPECT_EQ(StatOf(folder / "settings.damaged").st_uid, 4321u);
    const struct stat remade = StatOf(folder / "settings");
    EXPECT_TRUE(S_ISREG(remade.st_mode));
    EXPECT_EQ(remade.st_uid, 4321u);
    EXPECT_EQ(remade.st_gid, 4322u);

    // A folder of root's own keeps what root makes in it root's.
    std::filesystem::remove_all(home);
    // This folder lies outside the player's home and was made by root, so the ownership rule has
    // to leave it at 0.
    ASSERT_TRUE(STORES[0].save(Folder()));
    EXPECT_EQ(StatOf(Folder()).st_uid, 0u);
    EXPECT_EQ(StatOf(File()).st_uid, 0u);
}

// Run by an ordinary user, what the game makes is that user's, with the same modes.
TEST_F(SettingsStoreTest, WhatAnOrdinaryUserMakesIsTheirs)
{
    // When root runs the suite this body runs in a child process, and its failures are passed back
    // to the parent.
    RunAsOrdinaryUser({m_root}, [&] {
        const std::filesystem::path home = m_root / "home";
        const std::filesystem::path folder = home / ".config" / "Ostrevan" / "Dravik";
        std::filesystem::create_directory(home);
        for (const StoreSave& store : STORES)
        {
            ASSERT_TRUE(store.save(folder)) << store.what;
        }
        for (const std::filesystem::path& made : {home / ".config", home / ".config" / "Ostrevan", folder})
        {
            const struct stat info = StatOf(made);
            // The ids are asked for inside the body, so they are those of the user who made the
            // files, not those of whoever started the suite.
            EXPECT_EQ(info.st_uid, geteuid()) << made;
            EXPECT_EQ(info.st_gid, getegid()) << made;
            EXPECT_EQ(info.st_mode & 07777, 0700u) << made;
        }
        for (const StoreSave& store : STORES)
        {
            const struct stat info = StatOf(store.file(folder));
            EXPECT_EQ(info.st_uid, geteuid()) << store.what;
            EXPECT_EQ(info.st_gid, getegid()) << store.what;
            EXPECT_EQ(info.st_mode & 07777, 0600u) << store.what;
        }
    });
}

// A save that fails names the file it could not replace and why, never a temporary file
// already gone; a damaged file stays where it was until its successor is whole.
TEST_F(SettingsStoreTest, AFailedSaveNamesTheFileAndLeavesTheOldOneWhole)
{
    // Longer than the limit below, while every message stays well under it.
    const std::string host(1000, 'h');
    const std::string path = File().string();
    const std::string damaged = "damage\n";
    for (const bool wasDamaged : {false, true})
    {
        SCOPED_TRACE(wasDamaged ? "a damaged file" : "a good file");
        std::filesystem::remove_all(Folder());
        // Both old texts are shorter than the limit of 512 bytes, so only the new file with its
        // 1000 characters runs into it.
        WriteSettingsFile(wasDamaged ? damaged : std::string(GOOD_FILE));
        FileSettingsStore store;
        // The capture starts before Open, since the damaged row has its first message there.
        testing::internal::CaptureStderr();
        ASSERT_TRUE(store.Open());
        bool saved = true;
        {
            // The limit covers whatever file this process writes, so it must end with this block,
            // before the checks below can print.
            FileSizeLimit full(512);
            saved = RegWriteString(&store, "SurveyHost", host.c_str()) == S_OK;
        }
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(saved);
        // A good file draws one message and a damaged one two. No copy is claimed, because the
        // damaged file may leave its place only for a finished successor.
        EXPECT_EQ(said, (wasDamaged ? "Dravik: the settings file " + path +
                                          " cannot be read (line 1: not \"Dravik settings 1\"); defaults are used\n"
                                    : std::string()) +
                            "Dravik: the settings are not saved: " + path + " cannot be replaced (" +
                            std::strerror(EFBIG) + ")\n");
        EXPECT_EQ(ReadFile(File()), wasDamaged ? damaged : std::string(GOOD_FILE));
        // Neither a half-written temporary file nor a settings.damaged remains.
        EXPECT_EQ(FolderNames(Folder()), std::set<std::string>{"settings"});
    }
}

// A link without end is one fault: each store says it once, and the F3 window hears why
// at every OK.
TEST_F(SettingsStoreTest, ALinkLoopIsSaidOncePerStore)
{
    const std::string loop = std::strerror(ELOOP);
    for (const StoreSave& store : STORES)
    {
        SCOPED_TRACE(store.what);
        std::filesystem::remove_all(Folder());
        std::filesystem::create_directories(Folder());
        const std::filesystem::path file = store.file(Folder());
        // The two links name each other: the file leads to its \".other\" and that leads back, so
        // following them ends in ELOOP.
        std::filesystem::create_symlink(file.filename().string() + ".other", file);
        std::filesystem::create_symlink(file.filename(), file.string() + ".other");
        testing::internal::CaptureStderr();
        EXPECT_FALSE(store.save(Folder()));
        EXPECT_FALSE(store.save(Folder()));
        const std::string said = testing::internal::GetCapturedStderr();
        const std::string expected =
            std::string(store.what) == "settings"
                ? "Dravik: the settings file " + file.string() + " cannot be read (" + loop +
                      "); defaults are used and the settings are not saved\n"
                : "Dravik: the input assignments file " + file.string() + " cannot be read (" + loop +
                      "); the default controls apply and the assignments are not saved.\n";
        // The settings store of each save is a new one, as each run's is.
        EXPECT_EQ(said, std::string(store.what) == "settings" ? expected + expected : expected);
        if (std::string(store.what) == "assignments")
        {
            // The reason is there after the second save as well, although that save printed
            // nothing.
            EXPECT_EQ(UserMapStore::LastSaveFailure(), "the file cannot be read (" + loop + ") and is left as it is");
        }
        // The loop itself is left in place and not replaced by a new file.
        EXPECT_TRUE(std::filesystem::is_symlink(file));
    }
}
