// The match writes and removes files in the current directory: every test of this
// program runs in a temporary directory of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace
{
class TempDirEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "dravik-match-XXXXXX").string();
        char* dir = mkdtemp(pattern.data());
        ASSERT_NE(dir, nullptr);
        m_Previous = std::filesystem::current_path();
        m_Dir = dir;
        std::filesystem::current_path(m_Dir);
    }
    void TearDown() override
    {
        std::filesystem::current_path(m_Previous);
        std::error_code ignored;
        std::filesystem::remove_all(m_Dir, ignored);
    }

private:
    std::filesystem::path m_Previous;
    std::filesystem::path m_Dir;
};

const ::testing::Environment* const g_pTempDir = ::testing::AddGlobalTestEnvironment(new TempDirEnvironment);
} // namespace
