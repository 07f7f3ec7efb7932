// The action networks: the embedded texts, the input layouts, mirroring for side index
// 1, the ball behind a goal line, and the choice of controller per action.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "agents/AgentTestSupport.h"
#include "agents/DravikNeuralNet.h"
#include "agents/Player.h"
#include "learning/LearningTestSupport.h"

using agenttest::IgnoringAsserts;
using agenttest::MakeObservation;

namespace
{
// Splits at newlines. A final newline adds no empty entry, but an empty line in the middle is kept
// as "", and the layout test relies on both for its line count and its separator check.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

int CountNumbers(const std::string& line)
{
    std::istringstream in(line);
    int count = 0;
    double x;
    while (in >> x)
        ++count;
    return in.eof() ? count : -1;
}

// The input the network saw before normalisation.
double RawInput(const DravikNeuralNet& net, int i)
{
    // Undoes (raw - mean) / sqrt(variance), so tests can compare inputs in field units. With mean
    // 2 and variance 9, a stored 1 comes back as 1 * 3 + 2 = 5.
    return net.input[i] * std::sqrt(net.m_pNet->m_vecInputVariance[i]) + net.m_pNet->m_vecInputMean[i];
}

// The vectors are self, ball and opponent position, then self velocity after the goal x. Each x is
// non-zero, so a missed or doubled mirroring shows up as a wrong sign.
Observation PlayOnSide2()
{
    // Side 2 attacks the goal at x = -67.5.
    return MakeObservation(1, {-40.0f, 1.5f, 5.0f}, {-42.0f, 1.5f, 4.0f}, {-60.0f, 1.5f, 20.0f}, -67.5f,
                           {-3.0f, 0.0f, 1.0f});
}

// The order matters: index k holds the controller of kind k + 1, and tests index the list that
// way. The pointers refer to shared globals, so inputs written by one test stay until the next
// write or evaluation.
DravikNeuralNet* const g_AllControllers[] = {&g_InterceptNet, &g_RetreatNet,      &g_DefendNet, &g_AimNet,
                                             &g_AdvanceNet,   &g_KeepBallSafeNet, &g_Kind7Net};
}  // namespace

struct EmbeddedText
{
    const char* name;
    const std::string* text;
    // Fixes three things in the text: its first line, the length of each hidden row (inputs + 1)
    // and the number of metadata rows.
    int inputs;
};

class EmbeddedWeightText : public testing::TestWithParam<EmbeddedText>
{
};

TEST_P(EmbeddedWeightText, HasTheLayoutTheReaderExpects)
{
    const std::string& text = *GetParam().text;
    const int n = GetParam().inputs;
    // Stops the test here because back() on an empty string is undefined.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    // getline would leave a carriage return on the end of each line, and the exact comparisons
    // below would fail.
    EXPECT_EQ(text.find('\r'), std::string::npos);
    const std::vector<std::string> lines = Lines(text);
    // Four header lines, ten hidden rows, two output rows, a blank line, the heading and one row
    // per input: 26 lines for 8 inputs. It must be an ASSERT, since the checks below index up to
    // 17 + n.
    ASSERT_EQ((int)lines.size(), 4 + 10 + 2 + 1 + 1 + n);
    EXPECT_EQ(lines[0], std::to_string(n));
    EXPECT_EQ(lines[1], "1");
    EXPECT_EQ(lines[2], "10");
    EXPECT_EQ(lines[3], "2");
    for (int j = 0; j < 10; ++j)
        EXPECT_EQ(CountNumbers(lines[4 + j]), n + 1) << "hidden neuron " << j;
    // One number for each of the ten hidden neurons plus one more.
    for (int j = 0; j < 2; ++j)
        EXPECT_EQ(CountNumbers(lines[14 + j]), 11) << "output neuron " << j;
    EXPECT_EQ(lines[16], "");
    EXPECT_EQ(lines[17], "Metadata");
    for (int i = 0; i < n; ++i)
    {
        std::istringstream in(lines[18 + i]);
        double mean = 0.0, variance = 0.0;
        in >> mean >> variance;
        // Both numbers must parse and the second must end the line. Unlike in CountNumbers, even a
        // trailing blank fails here, because extraction would stop before the end of the text.
        EXPECT_TRUE(in.eof() && !in.fail()) << lines[18 + i];
        // Normalisation divides by the square root of the variance, so zero or a negative value
        // would give unusable inputs.
        EXPECT_GT(variance, 0.0) << "input " << i;
    }
}

// The parameters hold addresses and the strings are read when a test runs, so the order in which
// globals are constructed does not matter. The lambda makes the names test suffixes, which must be
// unique.
INSTANTIATE_TEST_SUITE_P(Texts, EmbeddedWeightText,
                         testing::Values(EmbeddedText{"Intercept", &g_strInterceptNetText, 8},
                                         EmbeddedText{"Retreat", &g_strRetreatNetText, 8},
                                         EmbeddedText{"Defend", &g_strDefendNetText, 10},
                                         EmbeddedText{"Aim", &g_strAimNetText, 6},
                                         EmbeddedText{"Advance", &g_strAdvanceNetText, 10},
                                         EmbeddedText{"KeepBallSafe", &g_strKeepBallSafeNetText, 6}),
                         [](const testing::TestParamInfo<EmbeddedText>& info) { return std::string(info.param.name); });

// Pins exact text where the layout test checks shape alone. Row 4 is the first hidden neuron, row
// 18 the metadata of input 0, and row 21 that of input 3.
TEST(EmbeddedWeightText, CarriesTheRowsEverySetHas)
{
    const auto intercept = Lines(g_strInterceptNetText);
    EXPECT_EQ(intercept[4], "-0.526938256401239 -0.591885477807285 1.37679264214288 -0.0929234785928946 "
                            "-0.0104608350869639 -0.18251990461228 -0.535585629577147 0.699402092826592 "
                            "-0.182108989621597");
    EXPECT_EQ(intercept[18], "-0.270065553069034 986.774751822565");
    EXPECT_EQ(Lines(g_strRetreatNetText)[21], "0.00751272885471808 0.0116195611999585");
    EXPECT_EQ(Lines(g_strAimNetText)[18], "0.313899379586272 0.338859342527545");
}

TEST(ActionControllers, AreBuiltWithTheirKindsAndInputCounts)
{
    const int inputs[] = {8, 8, 10, 6, 10, 6, 8};
    for (int k = 0; k < 7; ++k)
    {
        EXPECT_EQ(g_AllControllers[k]->m_iKind, k + 1);
        EXPECT_EQ((int)g_AllControllers[k]->input.size(), inputs[k]) << "kind " << k + 1;
        EXPECT_EQ(g_AllControllers[k]->m_pNet->m_iNumOutputs, 2);
    }
}

TEST(ActionControllers, EachParseEchoesOneMetadataLine)
{
    const std::string* texts[] = {&g_strInterceptNetText, &g_strRetreatNetText, &g_strDefendNetText,
                                  &g_strAimNetText,       &g_strAdvanceNetText, &g_strKeepBallSafeNetText,
                                  &g_strInterceptNetText};
    // Capture must start before the constructors run, as parsing prints the line while the net is
    // being built.
    testing::internal::CaptureStdout();
    for (int k = 0; k < 7; ++k)
        DravikNeuralNet net(*texts[k], k + 1);
    const std::vector<std::string> lines = Lines(testing::internal::GetCapturedStdout());
    ASSERT_EQ(lines.size(), 7u);
    // Default stream precision keeps six significant digits, so 986.774751822565 prints as
    // 986.775. Searching backwards from position 0 with a result of 0 means "starts with".
    EXPECT_EQ(lines[0].rfind("Read Metadata: -0.270066 986.775 ", 0), 0u) << lines[0];
    for (const std::string& line : lines)
        EXPECT_EQ(line.rfind("Read Metadata: ", 0), 0u);
}

TEST(PerformActionByNet, KickKicksWithoutTouchingANetwork)
{
    // 123.0 is a marker: an evaluation would overwrite it, so finding it intact afterwards shows
    // that no net ran. The vector size is kept because evaluation checks it.
    for (DravikNeuralNet* net : g_AllControllers)
        net->input.assign(net->input.size(), 123.0);
    Observation obs = PlayOnSide2();
    const Observation before = obs;
    // Starts away from the expected zeros, so the checks prove that the call wrote them.
    float x = 5.0f, z = 5.0f;
    unsigned char kick = 0;
    Player::PerformActionByNet(Kick, 1, &obs, &x, &z, &kick);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(z, 0.0f);
    EXPECT_EQ(kick, 1);
    EXPECT_EQ(obs.m_fGoalX, before.m_fGoalX) << "nothing mirrored";
    for (DravikNeuralNet* net : g_AllControllers)
        EXPECT_EQ(net->input, std::vector<double>(net->input.size(), 123.0));
}

struct AimCase
{
    int action;
    float aimZ;
};

class AimThroughNet : public testing::TestWithParam<AimCase>
{
};

// The call changes the observation in place and leaves g_AimNet evaluated, so the test can inspect
// both afterwards.
TEST_P(AimThroughNet, Side2SeesTheGoalAtPlusXTheAimZAndGetsTheXOutputReflected)
{
    Observation obs = PlayOnSide2();
    float x = 0.0f, z = 0.0f;
    unsigned char kick = 1;
    Player::PerformActionByNet(GetParam().action, 1, &obs, &x, &z, &kick);

    EXPECT_EQ(obs.m_fGoalX, 67.5f);
    // The opponent's z started at 20. For an aim action it is replaced by the aim point's z, while
    // its x is just mirrored.
    EXPECT_EQ(obs.m_vOppPos.z, GetParam().aimZ);
    EXPECT_EQ(obs.m_vSelfPos.x, 40.0f);
    EXPECT_EQ(obs.m_vBallPos.x, 42.0f);
    EXPECT_EQ(obs.m_vOppPos.x, 60.0f);
    EXPECT_EQ(obs.m_vSelfVel.x, 3.0f);
    EXPECT_EQ(obs.m_vSelfPos.z, 5.0f) << "z is never mirrored";

    EXPECT_EQ(x, (float)-g_AimNet.GetOutput(0, false));
    EXPECT_EQ(z, (float)g_AimNet.GetOutput(1, false));
    EXPECT_EQ(kick, 0);

    // a: towards the aim point on the attacked line; c: towards the ball.
    const Vec3 a = Vec3Normalize(Vec3{67.5f - 40.0f, 0.0f, GetParam().aimZ - 5.0f});
    const Vec3 c = Vec3Normalize(Vec3{2.0f, 0.0f, -1.0f});
    // Inputs 0 and 1 are the difference of the two unit directions, 2 and 3 the ball relative to
    // self, 4 and 5 the mirrored velocity. For aim z 0, a is about (0.984, -0.179) and c (0.894,
    // -0.447), giving 0.089 and 0.268.
    const double expected[6] = {a.x - c.x, a.z - c.z, 2.0, -1.0, 3.0, 1.0};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(RawInput(g_AimNet, i), expected[i], 1e-9) << "input " << i;
}

INSTANTIATE_TEST_SUITE_P(Actions, AimThroughNet,
                         testing::Values(AimCase{AimCenter, 0.0f}, AimCase{AimZPos, 6.0f}, AimCase{AimZNeg, -6.0f}));

TEST(PerformActionByNet, AimDirectionsOfZeroLengthStayFinite)
{
    // Standing on the ball, and on the aim point of the attacked goal line.
    Observation obs = MakeObservation(1, {67.5f, 1.5f, 6.0f}, {67.5f, 1.5f, 6.0f}, {0.0f, 1.5f, 0.0f});
    float x = 0.0f, z = 0.0f;
    unsigned char kick = 0;
    Player::PerformActionByNet(AimZPos, 0, &obs, &x, &z, &kick);
    // Both directions have zero length here. Plain division by the length would be 0 / 0, and the
    // NaN would spread through the network to both outputs.
    EXPECT_TRUE(std::isfinite(x));
    EXPECT_TRUE(std::isfinite(z));
    EXPECT_NEAR(RawInput(g_AimNet, 0), 0.0, 1e-9);
    EXPECT_NEAR(RawInput(g_AimNet, 1), 0.0, 1e-9);
}

struct BallBeyondCase
{
    // Given as it stands before mirroring, like goalX.
    float ballX;
    bool mirrored;
    float goalX;
    bool replaced;
};

class BallBeyondGoalLine : public testing::TestWithParam<BallBeyondCase>
{
};

// The limit is 67.5 + 5 = 72.5 at either end of the field, and a ball exactly on it is still seen
// where it is.
TEST_P(BallBeyondGoalLine, IsSeenRestingAtTheDropPointOnlyPastFiveBeyondTheLine)
{
    const BallBeyondCase& c = GetParam();
    Observation obs = MakeObservation(0, {10.0f, 1.5f, 2.0f}, {c.ballX, 2.0f, 3.0f}, {0.0f, 1.5f, 0.0f}, c.goalX);
    obs.m_vBallVel = {4.0f, -1.0f, 2.0f};
    // Evaluates directly, so that mirroring is set by the case and not derived from a side index.
    g_InterceptNet.Evaluate(&obs, c.mirrored);
    const float seenX = c.mirrored ? -c.ballX : c.ballX;
    if (c.replaced)
    {
        // With self at height 1.5, the drop point gives a relative height of 40 - 1.5 = 38.5,
        // against 2 - 1.5 = 0.5 for the real ball.
        EXPECT_EQ(obs.m_vBallPos.x, 0.0f);
        EXPECT_EQ(obs.m_vBallPos.y, 40.0f);
        EXPECT_EQ(obs.m_vBallPos.z, 0.0f);
        EXPECT_EQ(obs.m_vBallVel.x, 0.0f);
        EXPECT_EQ(obs.m_vBallVel.y, 0.0f);
        EXPECT_EQ(obs.m_vBallVel.z, 0.0f);
    }
    else
    {
        EXPECT_EQ(obs.m_vBallPos.x, seenX);
        EXPECT_EQ(obs.m_vBallPos.y, 2.0f);
        EXPECT_EQ(obs.m_vBallVel.y, -1.0f);
    }
    // Input 1 is the ball's height over self.
    EXPECT_NEAR(RawInput(g_InterceptNet, 1), c.replaced ? 38.5 : 0.5, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Cases, BallBeyondGoalLine,
                         testing::Values(BallBeyondCase{73.0f, false, 67.5f, true},
                                         BallBeyondCase{72.5f, false, 67.5f, false},
                                         BallBeyondCase{-73.0f, false, 67.5f, true},
                                         BallBeyondCase{-72.5f, false, 67.5f, false},
                                         BallBeyondCase{-73.0f, true, -67.5f, true},
                                         BallBeyondCase{72.5f, true, -67.5f, false}));

TEST(PerformActionByNet, OnlySideIndex1IsMirrored)
{
    for (int side = 0; side < 4; ++side)
    {
        // Needs a fresh observation each round, because the call for side 1 mirrors it in place.
        Observation obs = PlayOnSide2();
        float x = 0.0f, z = 0.0f;
        unsigned char kick = 1;
        Player::PerformActionByNet(Intercept, side, &obs, &x, &z, &kick);
        const bool mirrored = side == 1;
        EXPECT_EQ(obs.m_fGoalX, mirrored ? 67.5f : -67.5f) << "side " << side;
        EXPECT_EQ(obs.m_vSelfPos.x, mirrored ? 40.0f : -40.0f) << "side " << side;
        // The flag that mirrors the observation must also reflect output 0, or the move would
        // point the wrong way along x.
        EXPECT_EQ(x, (float)g_InterceptNet.GetOutput(0, mirrored)) << "side " << side;
        EXPECT_EQ(z, (float)g_InterceptNet.GetOutput(1, mirrored)) << "side " << side;
        EXPECT_EQ(kick, 0);
    }
}

TEST(PerformActionByNet, EachActionUsesItsController)
{
    struct Case
    {
        int action;
        DravikNeuralNet* net;
    };
    // Steal, DoNothing and the unknown action 42 all end up at the intercept controller.
    const Case cases[] = {{Intercept, &g_InterceptNet}, {Retreat, &g_RetreatNet},   {Defend, &g_DefendNet},
                          {Steal, &g_InterceptNet},     {KeepBallSafe, &g_KeepBallSafeNet}, {Advance, &g_AdvanceNet},
                          {AimCenter, &g_AimNet},       {DoNothing, &g_InterceptNet}, {42, &g_InterceptNet}};
    for (const Case& c : cases)
    {
        // Restores the marker in every net, since the previous case left real inputs in the one it
        // evaluated.
        for (DravikNeuralNet* net : g_AllControllers)
            net->input.assign(net->input.size(), 123.0);
        Observation obs = PlayOnSide2();
        float x = 0.0f, z = 0.0f;
        unsigned char kick = 1;
        Player::PerformActionByNet(c.action, 0, &obs, &x, &z, &kick);
        for (DravikNeuralNet* net : g_AllControllers)
        {
            // Comparing with c.net for each controller proves both that the right one ran and that
            // no other did.
            const bool evaluated = net->input != std::vector<double>(net->input.size(), 123.0);
            EXPECT_EQ(evaluated, net == c.net) << "action " << c.action << ", kind " << net->m_iKind;
        }
        EXPECT_EQ(x, (float)c.net->GetOutput(0, false));
        EXPECT_EQ(z, (float)c.net->GetOutput(1, false));
        EXPECT_EQ(kick, 0);
    }
}

TEST(DravikNeuralNet, GetOutputReflectsOnlyOutput0AndAnswers0BeyondTheOutputs)
{
    Observation obs = PlayOnSide2();
    g_DefendNet.Evaluate(&obs, false);
    EXPECT_EQ(g_DefendNet.GetOutput(0, true), -g_DefendNet.GetOutput(0, false));
    EXPECT_EQ(g_DefendNet.GetOutput(1, true), g_DefendNet.GetOutput(1, false));
    // With two outputs, the valid indices are 0 and 1. An index past either end answers 0 instead
    // of reading outside the outputs.
    EXPECT_EQ(g_DefendNet.GetOutput(2, false), 0.0);
    EXPECT_EQ(g_DefendNet.GetOutput(-1, false), 0.0);
}

struct WrongShapeCase
{
    // The kind decides how many inputs Evaluate writes, while the text decides how many the vector
    // holds. Each case makes the two disagree.
    int kind;
    const std::string* text;
    const char* assertion;
};

class WrongShapedText : public testing::TestWithParam<WrongShapeCase>
{
};

TEST_P(WrongShapedText, FailsTheLayoutCheckAndLeavesTheInputAlone)
{
    testing::internal::CaptureStdout();
    DravikNeuralNet net(*GetParam().text, GetParam().kind);
    testing::internal::GetCapturedStdout();
    const std::vector<double> before = net.input;
    Observation obs = PlayOnSide2();
    try
    {
        net.Evaluate(&obs, false);
        // FAIL returns from the test, so the second half runs only after the assertion has thrown.
        FAIL() << "no assertion";
    }
    catch (const AssertionError& e)
    {
        EXPECT_NE(std::string(e.what()).find(GetParam().assertion), std::string::npos) << e.what();
    }
    // Must be alive during the next call, which has no try block: with assertions ignored, the
    // same mismatch has to return normally and write no input, not even those that would fit.
    IgnoringAsserts ignore;
    net.Evaluate(&obs, false);
    EXPECT_EQ(net.input, before);
}

INSTANTIATE_TEST_SUITE_P(Kinds, WrongShapedText,
                         testing::Values(
                             // The seventh controller would fail like this, were it ever evaluated.
                             WrongShapeCase{7, &g_strInterceptNetText, "input.size()==6"},
                             // Kind 5 writes ten inputs, so it is checked like kind 3.
                             WrongShapeCase{5, &g_strInterceptNetText, "input.size()==10"},
                             WrongShapeCase{1, &g_strAimNetText, "input.size()==8"}));
