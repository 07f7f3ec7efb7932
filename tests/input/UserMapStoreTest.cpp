// The user's assignments file: where it lives, a round trip, damaged files (unparsable,
// over 1 MiB, a FIFO) reading as the defaults and kept aside by the next save, and
// saves that cannot happen saying why.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "InputTestSupport.h"
#include "settings/FailingConfigOpen.h"
#include "settings/RunAsOrdinaryUser.h"
#include "platform/input/BufferedDevice.h"
#include "platform/input/UserMapStore.h"

namespace
{

// Exercises UserMapStore on real files in temporary folders: a test puts something at the path
// PathFor gives, calls Find or Save, then checks the result, the folder's names, the file's bytes
// and the text on standard error. The helpers write and read whole files, list folders, guard
// calls that could hang on a FIFO and measure peak memory. Tables of cases run one body over many
// kinds of file. State that outlives a store (the environment, the open hook, the last save
// failure, what was already said) is shared by the process, so tests that change the environment
// or the hook put it back.
void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::trunc);
    out << text;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives the names directly inside the folder, hidden ones included, without going into subfolders.
// A set ignores the order the folder is listed in, so a comparison also catches a stray temporary
// file or copy. A missing folder throws.
std::set<std::string> FolderNames(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

constexpr size_t MIB = 1u << 20;

// A valid file of exactly `size` bytes: the kick key on Enter, then blank lines.
std::string ValidFileOfSize(size_t size)
{
    // The two lines take 39 bytes, so a size below that would cut into the assignment and the file
    // would no longer be valid. For 1 MiB, 1048537 newlines follow.
    std::string text = "Dravik input assignments 1\n{KEYS} 9 1c\n";
    text.resize(size, '\n');
    return text;
}

// Runs a call that must not wait on the FIFOs given. Should it block in open() or read(),
// opening the FIFOs from the other end frees it, and the test fails instead of hanging.
void ExpectNoBlock(const std::vector<std::string>& fifos, const std::function<void()>& call)
{
    // The call runs on a thread of its own, so that this one can time it. A future from std::async
    // also waits in its destructor, which is why a blocked call has to be freed before this
    // function can return.
    std::future<void> done = std::async(std::launch::async, call);
    if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
        return;
    ADD_FAILURE() << "blocked on a FIFO";
    // On Linux, opening a FIFO for both reading and writing does not wait for a partner, and it
    // serves as the missing one for either direction. A reader or writer stuck in open() therefore
    // gets through.
    std::vector<int> ends;
    for (const std::string& fifo : fifos)
        ends.push_back(open(fifo.c_str(), O_RDWR | O_NONBLOCK));
    // The pause lets a call stuck in open() move on while these ends are held. Closing them
    // afterwards gives a call stuck in read() its end of file; closing at once could leave the
    // first kind stuck.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (int fd : ends)
        if (fd >= 0)
            close(fd);
    done.wait();
}

bool IsFifo(const std::string& path)
{
    // lstat looks at the name itself, so a link to a FIFO does not count, and neither does a
    // missing path.
    struct stat info{};
    return lstat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

// The peak memory of the process since the last reset, in KiB; -1 where /proc cannot tell.
long PeakKib()
{
    // VmHWM is the kernel's high-water mark of resident memory. From "VmHWM:   5120 kB", substr(6)
    // drops the label, and stol skips the blanks and stops at the unit, giving 5120.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

bool ResetPeak()
{
    // Writing 5 here sets the high-water mark back to the memory resident now. The flush pushes
    // the write out before the stream is tested; without it a refused write would still look like
    // success.
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

TEST(UserMapStoreTest, KeptUnderTheMapsIdentifierInTheConfigFolder)
{
    // The old value is copied before setenv, which may invalidate the pointer getenv gave. Later
    // the pointer is compared with null and not read, to tell a variable that was unset from one
    // that was empty.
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
    // Neither "nested" nor "config" exists yet, so the first save has to create both.
    UserMapStore store(folder.Path() + "/nested/config");
    ASSERT_TRUE(store.Save(INPUT_ACTION_MAP_GUID, "{PAD}", {0x100, INPUT_OBJ_NONE, 0x200}));
    // This second save goes into the same file and must carry over the {PAD} line written just
    // before, which the next Find looks for.
    ASSERT_TRUE(store.Save(INPUT_ACTION_MAP_GUID, "{KEYS}", {0xCB}));
    std::vector<uint32_t> ids;
    // Three objects were stored and four are asked for: the list comes back at the length asked,
    // with INPUT_OBJ_NONE in the fourth place. The gap saved in the second place also keeps its
    // position.
    ASSERT_TRUE(store.Find(INPUT_ACTION_MAP_GUID, "{PAD}", 4, &ids));
    EXPECT_EQ(ids, (std::vector<uint32_t>{0x100, INPUT_OBJ_NONE, 0x200, INPUT_OBJ_NONE}));
    ASSERT_TRUE(store.Find(INPUT_ACTION_MAP_GUID, "{KEYS}", 1, &ids));
    EXPECT_EQ(ids, (std::vector<uint32_t>{0xCB}));
    EXPECT_FALSE(store.Find(INPUT_ACTION_MAP_GUID, "{OTHER}", 1, &ids));
    EXPECT_EQ(FolderNames(folder.Path() + "/nested/config"),
              (std::set<std::string>{"{E00B3C30-B0FC-4DE4-A677-7FBE97981A28}.map"}))
        << "no temporary file is left behind";
}

TEST(UserMapStoreTest, ADamagedFileReadsAsTheDefaults)
{
    // One wrong line spoils the whole file: in the fourth text "{KEYS} 9 1c" is good, yet Find
    // must not return it because the line after it is bad. The others vary the header, a missing,
    // negative or extra field, and an object that is not hexadecimal or not accepted. The last
    // text ends at its first zero byte when it becomes a std::string, so eight bytes reach the
    // file.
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
        // The keyboard is given the same store, so this checks the path the game takes and not
        // just Find. Had the 1c in the file been used, action 9 would hold 0x1C instead of its
        // default 0x9D.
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

TEST(UserMapStoreTest, OnlyFilesUpTo1MiBAreRead)
{
    // The limit includes its last byte: 1048576 bytes are read, 1048577 are not. The contents are
    // valid at all three sizes, so size alone decides.
    const struct
    {
        size_t m_uSize;
        bool m_bRead;
    } cases[] = {{MIB, true}, {MIB + 1, false}, {8 * MIB, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_uSize);
        TempFolder folder;
        UserMapStore store(folder.Path());
        WriteFile(store.PathFor(INPUT_ACTION_MAP_GUID), ValidFileOfSize(c.m_uSize));
        std::vector<uint32_t> ids;
        EXPECT_EQ(store.Find(INPUT_ACTION_MAP_GUID, "{KEYS}", 15, &ids), c.m_bRead);
        if (c.m_bRead)
        {
            // The file's "9 1c" is a decimal action index and a hexadecimal object. The list is
            // looked at just where Find succeeded, as its contents mean nothing here otherwise.
            EXPECT_EQ(ids[9], 0x1Cu);
        }
    }
}

TEST(UserMapStoreTest, AHugeFileIsNeverHeldInMemory)
{
    // Both halves are tried before any file is made: the mark must be resettable and readable, or
    // the comparison below would measure nothing.
    if (!ResetPeak() || PeakKib() < 0)
        GTEST_SKIP() << "/proc cannot reset or tell the peak memory";
    TempFolder folder;
    UserMapStore store(folder.Path());
    std::string path = store.PathFor(INPUT_ACTION_MAP_GUID);
    // 300 MB in one line, sparse: it costs no disk.
    {
        // The inner block closes the new empty file before truncate stretches it. The added bytes
        // read as zeros with no newline among them, so reading by lines without a limit would pull
        // in all 300 MB at once.
        std::ofstream out(path);
    }
    ASSERT_EQ(truncate(path.c_str(), 300l * 1000 * 1000), 0);
    ASSERT_TRUE(ResetPeak());
    // The baseline is read after the reset, so memory used by earlier tests does not hide a rise.
    long before = PeakKib();
    std::vector<uint32_t> ids;
    EXPECT_FALSE(store.Find(INPUT_ACTION_MAP_GUID, "{KEYS}", 15, &ids));
    EXPECT_TRUE(store.Save(INPUT_ACTION_MAP_GUID, "{PAD}", {0x101}));
    // The margin is 32768 KiB, while the file held whole would add about 292969 KiB. The mark
    // covers both Find and Save, so neither the reading nor the keeping aside may load the file.
    EXPECT_LT(PeakKib() - before, 32 * 1024) << "KiB more at the peak";
    EXPECT_EQ(std::filesystem::file_size(path + ".damaged"), 300ull * 1000 * 1000);
}

// Damaged files of each kind, made twice: each save keeps the one it finds under a
// new name, the earlier copy staying as it was.
TEST(UserMapStoreTest, ADamagedFileIsKeptAsideByTheNextSave)
{
    const struct
    {
        const char* m_pszKind;
        std::function<void(const std::string& path, int generation)> m_Make;
        bool m_bFifo;
    } cases[] = {
        {"unparsable",
         [](const std::string& path, int generation) { WriteFile(path, "not the header " + std::to_string(generation)); },
         false},
        {"over 1 MiB",
         [](const std::string& path, int generation) { WriteFile(path, ValidFileOfSize(MIB + 1 + generation)); },
         false},
        {"a FIFO", [](const std::string& path, int) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pszKind);
        TempFolder folder;
        UserMapStore store(folder.Path());
        std::string path = store.PathFor(INPUT_ACTION_MAP_GUID);
        // The first save takes the plain suffix; the second finds that name in use and must move
        // on to ".1" rather than write over the first copy.
        const std::string kept[] = {path + ".damaged", path + ".damaged.1"};
        std::string made[2];
        for (int generation = 0; generation < 2; ++generation)
        {
            SCOPED_TRACE(generation);
            // In the second round this clears the sound file the first save wrote, since mkfifo
            // fails on an existing name. In the first round there is nothing to remove, which is
            // no error.
            std::filesystem::remove(path);
            c.m_Make(path, generation);
            // The contents differ by round ("not the header 0" and "not the header 1", or 1048577
            // and 1048578 bytes), so swapped or overwritten copies would show. A FIFO is not read
            // here, as that would wait for a writer.
            if (!c.m_bFifo)
                made[generation] = ReadFile(path);
            std::vector<uint32_t> ids;
            // Starts as the wrong answer, so the check passes only if Find really returned false.
            bool found = true;
            ExpectNoBlock({path}, [&] { found = store.Find(INPUT_ACTION_MAP_GUID, "{KEYS}", 15, &ids); });
            EXPECT_FALSE(found) << "the defaults apply";

            bool saved = false;
            testing::internal::CaptureStderr();
            ExpectNoBlock({path}, [&] { saved = store.Save(INPUT_ACTION_MAP_GUID, "{PAD}", {0x101}); });
            std::string messages = testing::internal::GetCapturedStderr();
            ASSERT_TRUE(saved);
            EXPECT_NE(messages.find("Dravik: the damaged input assignments file " + path + " is kept as " +
                                    kept[generation] + "\n"),
                      std::string::npos)
                << messages;
            ASSERT_TRUE(store.Find(INPUT_ACTION_MAP_GUID, "{PAD}", 1, &ids));
            EXPECT_EQ(ids, (std::vector<uint32_t>{0x101}));
        }
        // Checked after both rounds, so a second save that disturbed the first copy is caught. A
        // FIFO has no contents to compare; that it is still a FIFO shows it was moved and not read
        // into a regular file.
        for (int generation = 0; generation < 2; ++generation)
        {
            if (c.m_bFifo)
                EXPECT_TRUE(IsFifo(kept[generation]));
            else
                EXPECT_EQ(ReadFile(kept[generation]), made[generation]);
        }

        // A sound file is replaced with no copy and no word about one.
        testing::internal::CaptureStderr();
        EXPECT_TRUE(store.Save(INPUT_ACTION_MAP_GUID, "{PAD}", {0x102}));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        // The three names are the current file and the two copies from the rounds above; a third
        // copy or a leftover temporary file would make more.
        EXPECT_EQ(FolderNames(folder.Path()).size(), 3u);
    }
}

TEST(UserMapStoreTest, AFifoAtTheTemporaryNameDoesNotHoldUpTheSave)
{
    TempFolder folder;
    UserMapStore store(folder.Path());
    std::string path = store.PathFor(INPUT_ACTION_MAP_GUID);
    // Opening a FIFO for writing waits until someone reads it, so a save that simply opened this
    // name would hang.
    ASSERT_EQ(mkfifo((path + ".tmp").c_str(), 0600), 0);
    bool saved = false;
    ExpectNoBlock({path + ".tmp"}, [&] { saved = store.Save(INPUT_ACTION_MAP_GUID, "{PAD}", {0x101}); });
    EXPECT_TRUE(saved);
    EXPECT_TRUE(IsFifo(path + ".tmp")) << "not ours: left alone";
}

// Each save that cannot happen fails, says where and why, and leaves what was there.
TEST(UserMapStoreTest, ASaveThatCannotHappenSaysWhyAndLosesNothing)
{
    const struct
    {
        const char* m_pszKind;
        bool m_bNeedsPermissions;  // which do not stop root
        std::function<std::string(const std::string& folder)> m_Make;  // gives the store's folder
        const char* m_pszReason;
        const char* m_pszMessage;  // between the path and the reason
    } cases[] = {
        {"a file where the folder should be", false,
         [](const std::string& folder) {
             // A regular file stands in the middle of the path, so the folder below it can be
             // neither created nor entered.
             WriteFile(folder + "/file", "x");
             return folder + "/file/below";
         },
         "Not a directory", ": "},
        {"a folder in place of the file", false,
         [](const std::string& folder) {
             // The inner folder keeps the one at the file's name from being empty, so a plain
             // remove could not clear it out of the way either.
             std::filesystem::create_directories(folder + "/{E00B3C30-B0FC-4DE4-A677-7FBE97981A28}.map/inside");
             return folder;
         },
         "Is a directory", ": "},
        {"a read-only folder", true,
         [](const std::string& folder) {
             // Mode 0500 still lets the folder be listed and entered, but no name in it can be
             // created, renamed or removed.
             chmod(folder.c_str(), 0500);
             return folder;
         },
         "Permission denied", ": "},
        {"a damaged file in a read-only folder", true,
         [](const std::string& folder) {
             // Written before the folder is locked. The save can neither set this file aside nor
             // replace it, and it must not claim to have kept a copy.
             WriteFile(folder + "/{E00B3C30-B0FC-4DE4-A677-7FBE97981A28}.map", "damaged");
             chmod(folder.c_str(), 0500);
             return folder;
         },
         "Permission denied", ": "},
        {"a link into a folder that does not exist", false,
         [](const std::string& folder) {
             // The link's target lies in a folder that is missing. The save must not create
             // "gone": the comparison of names afterwards would show it.
             std::filesystem::create_symlink(folder + "/gone/keys.map",
                                             folder + "/{E00B3C30-B0FC-4DE4-A677-7FBE97981A28}.map");
             return folder;
         },
         "No such file or directory", ": "},
        {"a link into a read-only folder", true,
         [](const std::string& folder) {
             // Here the folder holding the link is writable and the one holding its target is not.
             // The save works beside the target, so it is the target's folder that decides.
             std::filesystem::create_directories(folder + "/locked");
             WriteFile(folder + "/locked/keys.map", "Dravik input assignments 1\n{KEYS} 9 1c\n");
             std::filesystem::create_symlink(folder + "/locked/keys.map",
                                             folder + "/{E00B3C30-B0FC-4DE4-A677-7FBE97981A28}.map");
             chmod((folder + "/locked").c_str(), 0500);
             return folder;
         },
         "Permission denied", ": "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pszKind);
        // The whole case sits in one callable so that it can run as a user whom permissions bind.
        // The temporary folder is made and removed inside it, by that same user.
        const auto row = [&c] {
            TempFolder folder;
            UserMapStore store(c.m_Make(folder.Path()));
            std::string path = store.PathFor(INPUT_ACTION_MAP_GUID);
            // Taken after the case is set up and before the save, from the outer folder, so it
            // also covers cases whose store lies deeper or whose target does not exist.
            std::set<std::string> before = FolderNames(folder.Path());
            // is_regular_file follows links, and a path below a plain file or at the end of a
            // dangling link counts as not found without throwing. Such cases leave content empty
            // and skip the comparison at the end.
            std::string content = std::filesystem::is_regular_file(path) ? ReadFile(path) : std::string();

            testing::internal::CaptureStderr();
            EXPECT_FALSE(store.Save(INPUT_ACTION_MAP_GUID, "{PAD}", {0x100}));
            std::string messages = testing::internal::GetCapturedStderr();
            EXPECT_NE(messages.find("Dravik: the input assignments could not be saved to " + path + c.m_pszMessage +
                                    c.m_pszReason),
                      std::string::npos)
                << messages;
            // The window shows this text, so it must be the bare reason, without the path that
            // standard error gets.
            EXPECT_EQ(UserMapStore::LastSaveFailure(), c.m_pszReason);
            EXPECT_EQ(messages.find(" is kept as "), std::string::npos) << "no copy was made";
            // Write permission comes back before the temporary folder is deleted, or its contents
            // could not be removed. Most cases have no "locked" folder; chmod then just fails and
            // the result is ignored.
            chmod(folder.Path().c_str(), 0700);
            chmod((folder.Path() + "/locked").c_str(), 0700);
            EXPECT_EQ(FolderNames(folder.Path()), before);
            if (!content.empty())
            {
                EXPECT_EQ(ReadFile(path), content);
            }
        };
        c.m_bNeedsPermissions ? RunAsOrdinaryUser({}, row) : row();
    }
    // LastSaveFailure is static and is not tied to one store, so a failure from the cases above
    // would still be there if a good save did not clear it.
    TempFolder sound;
    EXPECT_TRUE(UserMapStore(sound.Path()).Save(INPUT_ACTION_MAP_GUID, "{PAD}", {0x100}));
    EXPECT_EQ(UserMapStore::LastSaveFailure(), "") << "a save that works clears the last failure";
}

// Dotfiles kept in a folder of their own and linked in: a save writes the file the link
// ends at, beside it, and the link stays a link.
TEST(UserMapStoreTest, ALinkedFileIsWrittenThroughItsLinkWhichStaysALink)
{
    const std::string mapName = "{E00B3C30-B0FC-4DE4-A677-7FBE97981A28}.map";
    const struct
    {
        const char* m_pszKind;
        std::string m_Link;       // what the link says, from the store's folder "config"
        const char* m_pszBefore;  // the target's text; null: no target
        const char* m_pszKeptAs;  // beside the target; null: no copy
    } cases[] = {
        {"an absolute link", "", "Dravik input assignments 1\n{KEYS} 9 1c\n", nullptr},
        {"a relative link", "../dotfiles/keys.map", "Dravik input assignments 1\n{KEYS} 9 1c\n", nullptr},
        {"a dangling link", "", nullptr, nullptr},
        {"a link to a damaged file", "", "damage", "keys.map.damaged"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pszKind);
        TempFolder folder;
        const std::string config = folder.Path() + "/config";
        const std::string dotfiles = folder.Path() + "/dotfiles";
        const std::string target = dotfiles + "/keys.map";
        std::filesystem::create_directories(config);
        std::filesystem::create_directories(dotfiles);
        UserMapStore store(config);
        const std::string path = store.PathFor(INPUT_ACTION_MAP_GUID);
        // An absolute target is known only once the temporary folder exists, so those cases leave
        // m_Link empty and get it here. The relative one is resolved from the folder the link is
        // in: config/../dotfiles/keys.map.
        const std::string link = c.m_Link.empty() ? target : c.m_Link;
        std::filesystem::create_symlink(link, path);
        // A dangling link gets no target, but unlike the failing case in the test before, the
        // target's folder exists, so the save can create the file.
        if (c.m_pszBefore != nullptr)
            WriteFile(target, c.m_pszBefore);

        testing::internal::CaptureStderr();
        EXPECT_TRUE(store.Save(INPUT_ACTION_MAP_GUID, "{PAD}", {0x101}));
        std::string messages = testing::internal::GetCapturedStderr();

        EXPECT_TRUE(std::filesystem::is_symlink(path));
        std::error_code notALink;
        // With an error code, read_symlink gives an empty path when the name is no longer a link,
        // so the check fails without an exception ending the test.
        EXPECT_EQ(std::filesystem::read_symlink(path, notALink).string(), link);
        // The link's own folder gains nothing: temporary file and damaged copy belong beside the
        // target, where the next check looks for them.
        EXPECT_EQ(FolderNames(config), std::set<std::string>{mapName});
        std::set<std::string> dotfileNames = {"keys.map"};
        if (c.m_pszKeptAs != nullptr)
            dotfileNames.insert(c.m_pszKeptAs);
        EXPECT_EQ(FolderNames(dotfiles), dotfileNames) << "no temporary file is left";
        std::vector<uint32_t> ids;
        ASSERT_TRUE(store.Find(INPUT_ACTION_MAP_GUID, "{PAD}", 1, &ids));
        EXPECT_EQ(ids, (std::vector<uint32_t>{0x101}));
        EXPECT_EQ(ReadFile(target), ReadFile(path));
        if (c.m_pszKeptAs != nullptr)
        {
            EXPECT_NE(messages.find(" is kept as " + dotfiles + "/" + c.m_pszKeptAs + "\n"), std::string::npos)
                << messages;
            EXPECT_EQ(ReadFile(dotfiles + "/" + c.m_pszKeptAs), c.m_pszBefore);
        }
        else
        {
            EXPECT_EQ(messages, "");
            if (c.m_pszBefore != nullptr)
            {
                // Saving {PAD} rewrites the file, so the {KEYS} line from before must have been
                // merged in. The dangling case had no such line to keep.
                EXPECT_TRUE(store.Find(INPUT_ACTION_MAP_GUID, "{KEYS}", 15, &ids)) << "other devices are kept";
            }
        }
    }
}

// Only a file that was read and is wrong is damaged. One whose reading failed for another
// reason keeps the player's assignments: it stays as it is, and no save writes over it.
TEST(UserMapStoreTest, AFileThatCannotBeReadIsLeftAsItIsAndNoSaveWritesOverIt)
{
    const struct
    {
        const char* m_pszKind;
        int m_iError;
        bool m_bByPermissions;  // the file's own mode, which does not stop root; else an injected failure
    } cases[] = {
        {"permission denied", EACCES, false},
        {"too many open files", EMFILE, false},
        {"an I/O error", EIO, false},
        {"a file without read permission", EACCES, true},
    };
    const std::string text = "Dravik input assignments 1\n{KEYS} 9 1c\n";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pszKind);
        const auto row = [&c, &text] {
            TempFolder folder;
            UserMapStore store(folder.Path());
            const std::string path = store.PathFor(INPUT_ACTION_MAP_GUID);
            WriteFile(path, text);
            // The injected failure lasts as long as this object does, so it is held here across
            // the finds and saves and dropped before the file is checked.
            std::unique_ptr<FailingConfigOpen> failing;
            // Mode 0200 leaves the file writable though unreadable: a save that did not care about
            // the failed read could overwrite it.
            if (c.m_bByPermissions)
                chmod(path.c_str(), 0200);
            else
                failing = std::make_unique<FailingConfigOpen>(path, c.m_iError);
            // Copied into a string at once, because strerror may reuse its buffer on a later call.
            const std::string reason = std::strerror(c.m_iError);

            testing::internal::CaptureStderr();
            std::vector<uint32_t> ids;
            for (int find = 0; find < 3; ++find)
                EXPECT_FALSE(store.Find(INPUT_ACTION_MAP_GUID, "{KEYS}", 15, &ids)) << "the defaults apply";
            // Every OK tells the window why; standard error heard it once already.
            for (int ok = 0; ok < 2; ++ok)
            {
                EXPECT_FALSE(store.Save(INPUT_ACTION_MAP_GUID, "{PAD}", {0x101}));
                EXPECT_EQ(UserMapStore::LastSaveFailure(), "the file cannot be read (" + reason + ") and is left as it is");
            }
            // The whole output is compared, not searched: three finds and two saves together must
            // produce this one line.
            EXPECT_EQ(testing::internal::GetCapturedStderr(),
                      "Dravik: the input assignments file " + path + " cannot be read (" + reason +
                          "); the default controls apply and the assignments are not saved.\n");

            // The failure is lifted and the mode restored so that the test itself can read the
            // file back. Its text must be unchanged and no ".damaged" copy may lie beside it.
            failing.reset();
            chmod(path.c_str(), 0600);
            EXPECT_EQ(ReadFile(path), text);
            EXPECT_EQ(FolderNames(folder.Path()), std::set<std::string>{"{E00B3C30-B0FC-4DE4-A677-7FBE97981A28}.map"});
        };
        c.m_bByPermissions ? RunAsOrdinaryUser({}, row) : row();
    }
}

// The readers' open that, once, lets another copy of the game save a good file in place
// of the one just opened.
std::string g_SwapPath;
// The file is opened before the rename, so the descriptor still refers to the damaged file while
// the path already names the good one. Clearing g_SwapPath first limits this to one swap; later
// opens pass straight through. The path is a global because a plain function pointer carries no
// state.
int OpenThenSwap(const char* path, int flags)
{
    int fd = open(path, flags);
    if (g_SwapPath == path)
    {
        g_SwapPath.clear();
        WriteFile(std::string(path) + ".other", "Dravik input assignments 1\n{KEYS} 9 1c\n");
        std::filesystem::rename(std::string(path) + ".other", path);
    }
    return fd;
}

// Between the save's read of a damaged file and its keeping aside, another copy of the
// game saves a good one: that one is not set aside, nor announced as damaged.
TEST(UserMapStoreTest, OnlyTheVeryFileReadIsKeptAside)
{
    TempFolder folder;
    UserMapStore store(folder.Path());
    const std::string path = store.PathFor(INPUT_ACTION_MAP_GUID);
    WriteFile(path, "damage");
    g_SwapPath = path;
    // The hook applies to the whole process, so the previous one is put back before the results
    // are checked. The save's own check does not end the test on failure, so the restoring line is
    // still reached.
    ConfigFileOpen previous = SetConfigFileOpen(&OpenThenSwap);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(store.Save(INPUT_ACTION_MAP_GUID, "{PAD}", {0x101}));
    std::string messages = testing::internal::GetCapturedStderr();
    SetConfigFileOpen(previous);
    // The hook empties the path when it swaps, so this proves the race really took place;
    // otherwise the checks below would pass for nothing.
    EXPECT_TRUE(g_SwapPath.empty()) << "the save read the file";
    EXPECT_EQ(messages.find(" is kept as "), std::string::npos) << messages;
    EXPECT_EQ(FolderNames(folder.Path()), std::set<std::string>{"{E00B3C30-B0FC-4DE4-A677-7FBE97981A28}.map"});
}

// Devices are enumerated again and again, each reading the file: what is wrong with it is
// said once, as the game's other messages are, until the file reads well again.
TEST(UserMapStoreTest, WhatIsWrongWithTheFileIsSaidOncePerRun)
{
    const struct
    {
        const char* m_pszKind;
        std::function<void(const std::string& path)> m_Make;
        const char* m_pszWhat;
    } cases[] = {
        {"unparsable", [](const std::string& path) { WriteFile(path, "not the header"); }, " is damaged"},
        {"over 1 MiB", [](const std::string& path) { WriteFile(path, ValidFileOfSize(MIB + 1)); },
         " is larger than 1 MiB"},
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
         " is not a regular file"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pszKind);
        TempFolder folder;
        UserMapStore store(folder.Path());
        const std::string path = store.PathFor(INPUT_ACTION_MAP_GUID);
        const std::string said =
            "Dravik: the input assignments file " + path + c.m_pszWhat + "; the default controls apply.\n";
        // The second round makes the same fault at the same path after a good file was read, and
        // the message must then come again. Silence there would mean that a good read had not
        // reset it.
        for (int generation = 0; generation < 2; ++generation)
        {
            c.m_Make(path);
            testing::internal::CaptureStderr();
            std::vector<uint32_t> ids;
            for (int find = 0; find < 3; ++find)
                ExpectNoBlock({path}, [&] { store.Find(INPUT_ACTION_MAP_GUID, "{KEYS}", 15, &ids); });
            // A second store on the same folder stays quiet too, so what was said is remembered
            // beyond one store object. Four finds in all leave one message.
            UserMapStore other(folder.Path());
            EXPECT_FALSE(other.Find(INPUT_ACTION_MAP_GUID, "{KEYS}", 15, &ids));
            EXPECT_EQ(testing::internal::GetCapturedStderr(), said);
            // The save keeps the file aside and writes a sound one, which reads without a word.
            testing::internal::CaptureStderr();
            ExpectNoBlock({path}, [&] { EXPECT_TRUE(store.Save(INPUT_ACTION_MAP_GUID, "{PAD}", {0x101})); });
            EXPECT_TRUE(store.Find(INPUT_ACTION_MAP_GUID, "{PAD}", 1, &ids));
            std::string messages = testing::internal::GetCapturedStderr();
            // The save speaks of "the damaged input assignments file", which does not contain " is
            // damaged", so this search separates its notice about the copy from a repeat of the
            // complaint.
            EXPECT_EQ(messages.find(c.m_pszWhat), std::string::npos) << messages;
            EXPECT_NE(messages.find(" is kept as "), std::string::npos) << messages;
            // Takes away the sound file so that the next round can make its own at this path;
            // mkfifo would fail otherwise. The copy kept aside stays, and the next one gets
            // another name.
            std::filesystem::remove(path);
        }
    }
}

}  // namespace
