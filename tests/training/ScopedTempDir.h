// A fresh temporary folder for one test, removed with everything in it when the test
// ends (the trainers and the drills leave tables and logs in it).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace trainingtest
{
class ScopedTempDir
{
public:
    // name starts the folder's name; six random characters follow it.
    explicit ScopedTempDir(const std::string& name)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (name + "_XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a temporary folder from " + pattern);
        m_Path = pattern;
    }
    ~ScopedTempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_Path, ignored);
    }
    ScopedTempDir(const ScopedTempDir&) = delete;
    ScopedTempDir& operator=(const ScopedTempDir&) = delete;

    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
};
}  // namespace trainingtest
