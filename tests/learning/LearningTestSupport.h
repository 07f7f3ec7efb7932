// Shared pieces of the learning tests: weight texts built from numbers, a temporary
// directory per test, and a file read back whole.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace learningtest
{
// A weight text in the embedded layout: header, one neuron per line, an empty line,
// "Metadata" and one mean and variance per input.
inline std::string WeightText(int inputs, int hiddenLayers, int hiddenSize, int outputs,
                              const std::vector<std::vector<double>>& neurons,
                              const std::vector<std::pair<double, double>>& metadata)
{
    std::ostringstream out;
    out.precision(15);
    out << inputs << "\n" << hiddenLayers << "\n" << hiddenSize << "\n" << outputs << "\n";
    for (const auto& neuron : neurons)
    {
        for (size_t k = 0; k < neuron.size(); ++k)
            out << (k ? " " : "") << neuron[k];
        out << "\n";
    }
    out << "\nMetadata\n";
    for (const auto& [mean, variance] : metadata)
        out << mean << " " << variance << "\n";
    return out.str();
}

inline std::string ReadWholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A fresh directory per test, removed afterwards. Its name is unique, so that runs of
// the same test at the same time (other build folders, other checkouts) never share it.
class TempDirTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("dravik_learning_") + info->test_suite_name() + "_" + info->name();
        for (char& c : name)
            if (c == '/')
                c = '_';
        std::string pattern = (std::filesystem::temp_directory_path() / (name + "_XXXXXX")).string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << pattern;
        m_Dir = pattern;
    }
    void TearDown() override
    {
        if (!m_Dir.empty())
            std::filesystem::remove_all(m_Dir);
    }

    std::filesystem::path m_Dir;
};
}  // namespace learningtest
