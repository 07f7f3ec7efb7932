// A temporary folder for assignment files, and the game's format over a private copy
// of its actions.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/input/InputActions.h"

class TempFolder
{
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "dravik-input-XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr);
        m_Path = pattern;
    }
    ~TempFolder() { std::filesystem::remove_all(m_Path); }
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
};

struct GameFormat
{
    GameFormat() { FillActionFormat(&m_Format, m_Actions); }
    InputAction m_Actions[INPUT_ACTION_COUNT];
    InputActionFormat m_Format;
};
