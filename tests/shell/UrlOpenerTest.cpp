// The desktop opener: the address reaches it as one argument, and a missing or failing
// opener is reported.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/shell/UrlOpener.h"

namespace
{
// Runs DesktopUrlOpener against small shell scripts in place of the desktop's opener and judges it
// by its return value and by the arguments the script recorded. Script() writes an executable into
// the directory SetUp made, and Recorded() reads what it left there. The record is read straight
// after Open returns, so the script must have finished by then.
class UrlOpenerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/dravik-opener-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_Dir); }

    // A stand-in opener that writes each argument on a line of its own, then exits.
    std::string Script(const char* name, int exitCode)
    {
        const std::filesystem::path path = m_Dir / name;
        // The unnamed stream closes at the end of this statement, so the script is complete on
        // disk before it is run. One printf per argument means an address split in two would show
        // as two lines.
        std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << Record().string()
                            << "'\nexit " << exitCode << "\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path.string();
    }
    std::filesystem::path Record() const { return m_Dir / "record"; }
    std::string Recorded() const
    {
        std::ifstream in(Record());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path m_Dir;
};
}  // namespace

TEST_F(UrlOpenerTest, TheAddressIsOneArgumentThatNoShellReads)
{
    DesktopUrlOpener opener(Script("open-ok", 0).c_str());
    // The semicolon, ampersands, space, $HOME and backquotes would each be acted on by a shell;
    // the record matches only if they arrive as plain characters.
    const char* url = "http://survey.test/survey.php?y1=3&y2=0&b1=1&b2=2&fo=1;touch $HOME/x `id`";
    EXPECT_TRUE(opener.Open(url));
    EXPECT_EQ(Recorded(), std::string(url) + "\n");
}

TEST_F(UrlOpenerTest, AMissingOrFailingOpenerIsReported)
{
    DesktopUrlOpener failing(Script("open-fails", 3).c_str());
    EXPECT_FALSE(failing.Open("http://survey.test/survey.php"));
    // The directory is new for this test, so nothing can exist under this name.
    DesktopUrlOpener missing((m_Dir / "no-such-opener").c_str());
    EXPECT_FALSE(missing.Open("http://survey.test/survey.php"));
    EXPECT_FALSE(missing.Open(nullptr));
}
