// The trained data committed under resources/ has the shapes the game reads, carries the
// rows every set carries, and is what the build embeds.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "TrainedDataFormat.h"
#include "agents/DravikNeuralNet.h"
#include "agents/QLambdaTable.h"
#include "agents/QPlayer.h"
#include "tools/train_nets/NetRole.h"
#include "tools/train_qtable/InitialTableLayout.h"

using namespace trainingtest;
using training::InitialTableLayout;

namespace
{
// Reads the nets and the initial Q table from the resources directory, compares each with the text
// built into the program, and loads it with the game's own classes. The net test finds each role's
// expected shape by name. The table test first checks the text line by line against
// InitialTableLayout, then has QLambdaTable read it and write it back.
const std::string RESOURCES = DRAVIK_RESOURCES_DIR;

// The committed file, the embedded text of the same role.
struct NetFile
{
    const char* m_szRole;
    const std::string* m_pEmbedded;
};
// Holds addresses rather than copies: the strings are defined in other source files and might not
// be constructed yet when this table is initialised.
const NetFile NET_FILES[] = {
    {"intercept", &g_strInterceptNetText}, {"retreat", &g_strRetreatNetText},
    {"defend", &g_strDefendNetText},       {"aim", &g_strAimNetText},
    {"advance", &g_strAdvanceNetText},     {"keep_ball_safe", &g_strKeepBallSafeNetText},
};
} // namespace

TEST(CommittedNetsTest, EveryWeightTextHasTheGameShapeAndTheHeldRows)
{
    for (const NetFile& file : NET_FILES)
    {
        const training::NetRole* role = training::FindNetRole(file.m_szRole);
        // Fatal, because the role is dereferenced below.
        ASSERT_NE(role, nullptr);
        const std::string text = ReadFile(RESOURCES + "/nets/" + file.m_szRole + ".txt");
        ExpectWeightTextShape(text, *role);
        EXPECT_EQ(text, *file.m_pEmbedded) << file.m_szRole << ": the build embeds another text";
        // The game's reader builds the stated shape from it.
        NeuralNet net(text, TANH);
        EXPECT_EQ(net.m_iNumInputs, role->m_iInputs);
        EXPECT_EQ(net.m_iNumHiddenLayers, 1);
        EXPECT_EQ(net.m_iHiddenLayerSize, 10);
        EXPECT_EQ(net.m_iNumOutputs, 2);
    }
}

TEST(CommittedQTableTest, InitialTableHasTheListedStatesFlagsAndQuotedLines)
{
    const std::string text = ReadFile(RESOURCES + "/qtable/initial.txt");
    EXPECT_EQ(text, g_strInitialQTable) << "the build embeds another table";
    const std::vector<std::string> lines = Lines(text);
    const std::vector<QState>& states = InitialTableLayout::States();
    // Fatal, because the loop uses one index for both lists: line i must describe state i, so
    // order matters as well as content.
    ASSERT_EQ(lines.size(), states.size());
    ASSERT_EQ(states.size(), 79u);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(lines.front(), InitialTableLayout::FIRST_LINE);
    EXPECT_EQ(lines.back(), InitialTableLayout::LAST_LINE);

    // The groups are four state numbers, two further digits, ten values with exactly 15 decimals,
    // ten flags in parentheses and the visit count. Values and flags each end in a space,
    // including the last of the ten.
    const std::regex shape("(\\d) (\\d) (\\d) (\\d+) (\\d) (\\d): ((?:-?\\d+\\.\\d{15} ){10})\\(((?:[01] ){10})\\) (\\d+)");
    long long visits = 0;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        SCOPED_TRACE(lines[i]);
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i], m, shape));
        const QState& s = states[i];
        EXPECT_EQ(std::stoi(m[1]), s.dim1);
        EXPECT_EQ(std::stoi(m[2]), s.dim2);
        EXPECT_EQ(std::stoi(m[3]), s.dim3);
        EXPECT_EQ(std::stoi(m[4]), s.dim4);
        EXPECT_EQ(std::stoi(m[5]), 0);
        EXPECT_EQ(std::stoi(m[6]), 0);
        const std::vector<std::string> values = [&] {
            std::vector<std::string> out;
            std::istringstream in(m[7].str());
            std::string v;
            while (in >> v)
                out.push_back(v);
            return out;
        }();
        const std::string flags = m[8].str();
        for (int a = 0; a < 10; ++a)
        {
            const bool allowed = InitialTableLayout::IsAllowed(s.dim1, a);
            // A flag and its space take two characters, so the flag of action 3 is at index 6.
            EXPECT_EQ(flags[2 * a], allowed ? '1' : '0') << "action " << a;
            if (!allowed)
            {
                // Compared as text, so a negative zero, which the pattern admits, would fail here.
                EXPECT_EQ(values[a], "0.000000000000000") << "action " << a;
            }
        }
        // A listed state that training never reached stands as an untrained entry:
        // every value 0 and visit count 0. Every other count is a real, positive one.
        const long long count = std::stoll(m[9]);
        EXPECT_GE(count, 0);
        if (count == 0)
        {
            for (int a = 0; a < 10; ++a)
                EXPECT_EQ(values[a], "0.000000000000000") << "action " << a;
        }
        visits += count;
    }
    // The loop accepts a count of 0 on any single line; the sum rules out a table in which no
    // state was ever visited.
    EXPECT_GT(visits, 0);

    QLambdaTable table(QPlayer::ALPHA, QPlayer::GAMMA, QPlayer::LAMBDA, QPlayer::ACTIONS);
    table.ReadFromString(text);
    EXPECT_EQ(table.m_iEncountered, 79);
    EXPECT_EQ(table.m_iEncounteredActions, 321);
    // Writing the loaded table must reproduce the file byte for byte, so the reader and writer
    // have to keep the line order, the flags, the counts and all 15 decimals.
    EXPECT_EQ(table.ToString(), text);
}
