// Checks of the trained data's shape shared by the tests of the committed files and of
// freshly trained output: a weight text's lines, and an initial Q-table's structure.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "tools/train_nets/NetRole.h"

namespace trainingtest
{
inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// The count of numbers on a line, or -1 when anything else stands on it.
inline int NumberCount(const std::string& line)
{
    std::istringstream in(line);
    in.imbue(std::locale::classic());
    int count = 0;
    double v;
    while (in >> v)
        ++count;
    if (!in.eof())
        return -1;
    return count;
}

// Header, ten hidden neurons of inputs + 1 numbers, two output neurons of 11, an empty
// line, "Metadata", one mean and positive variance per input, a final line feed, and the
// role's held rows verbatim.
inline void ExpectWeightTextShape(const std::string& text, const training::NetRole& role)
{
    SCOPED_TRACE(role.m_szName);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    const std::vector<std::string> lines = Lines(text);
    const int n = role.m_iInputs;
    ASSERT_EQ((int)lines.size(), 4 + 10 + 2 + 1 + 1 + n);
    EXPECT_EQ(lines[0], std::to_string(n));
    EXPECT_EQ(lines[1], "1");
    EXPECT_EQ(lines[2], "10");
    EXPECT_EQ(lines[3], "2");
    for (int j = 0; j < 10; ++j)
        EXPECT_EQ(NumberCount(lines[4 + j]), n + 1) << "hidden neuron " << j;
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(NumberCount(lines[14 + i]), 11) << "output neuron " << i;
    EXPECT_EQ(lines[16], "");
    EXPECT_EQ(lines[17], "Metadata");
    for (int k = 0; k < n; ++k)
    {
        const std::string& line = lines[18 + k];
        EXPECT_EQ(NumberCount(line), 2) << "metadata " << k;
        std::istringstream in(line);
        in.imbue(std::locale::classic());
        double mean = 0.0, variance = 0.0;
        in >> mean >> variance;
        EXPECT_GT(variance, 0.0) << "metadata " << k;
    }
    if (role.m_szHeldFirstHidden != nullptr)
    {
        EXPECT_EQ(lines[4], role.m_szHeldFirstHidden);
    }
    for (const training::HeldMetadata& held : role.m_vHeldMetadata)
        EXPECT_EQ(lines[18 + held.m_iInput], held.m_szLine);
}
} // namespace trainingtest
