// A fresh XDG_CONFIG_HOME for one test, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

// Gives a test an empty directory of its own and points XDG_CONFIG_HOME at it while the test runs.
// SetUp keeps the earlier value, and TearDown puts it back before deleting the directory tree.
// Folder() and File() only build paths: nothing exists there until WriteSettingsFile or the code
// under test creates it.
class TempConfigHome : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "dravik-settings-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        const char* old = std::getenv("XDG_CONFIG_HOME");
        // getenv gives null only for an unset variable, not for an empty one, so the flag lets
        // TearDown unset it again rather than leave it empty.
        m_bHadOld = old != nullptr;
        if (m_bHadOld)
        {
            // Copied, because the setenv below may overwrite the storage getenv pointed to.
            m_oldValue = old;
        }
        setenv("XDG_CONFIG_HOME", m_root.c_str(), 1);
    }
    void TearDown() override
    {
        if (m_bHadOld)
        {
            setenv("XDG_CONFIG_HOME", m_oldValue.c_str(), 1);
        }
        else
        {
            unsetenv("XDG_CONFIG_HOME");
        }
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    std::filesystem::path Folder() const { return m_root / "Ostrevan" / "Dravik"; }
    std::filesystem::path File() const { return Folder() / "settings"; }

    static std::string ReadFile(const std::filesystem::path& path)
    {
        // A file that cannot be opened reads as an empty string.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void WriteSettingsFile(const std::string& bytes) const
    {
        std::filesystem::create_directories(Folder());
        std::ofstream out(File(), std::ios::binary);
        out << bytes;
    }

    std::filesystem::path m_root;
    std::string m_oldValue;
    bool m_bHadOld = false;
};
