// The network trainer's pieces: labels and inputs in the network's own frame, where each
// network is sampled, the fitter, and the writer against the game's reader.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "TrainedDataFormat.h"
#include "agents/DravikNeuralNet.h"
#include "match/MatchGlobals.h"
#include "tools/train_nets/DrillEvaluator.h"
#include "tools/train_nets/NetFitter.h"
#include "tools/train_nets/NetRole.h"
#include "tools/train_nets/NetSampler.h"
#include "tools/train_nets/WeightTextWriter.h"

using namespace training;

namespace
{
Observation MakeObservation(float goalX)
{
    Observation obs{};
    obs.m_cPossession = 0;
    obs.m_vSelfPos = {41.0f, 3.0f, -12.5f};
    obs.m_vSelfVel = {-7.0f, 0.0f, 3.5f};
    obs.m_vBallPos = {20.0f, 9.0f, 14.0f};
    obs.m_vBallVel = {12.0f, -4.0f, -6.0f};
    obs.m_vOppPos = {-8.0f, 3.0f, 22.0f};
    obs.m_vOppVel = {2.0f, 0.0f, -9.0f};
    obs.m_fGoalX = goalX;
    return obs;
}

Observation Mirrored(Observation obs)
{
    obs.m_fGoalX = -obs.m_fGoalX;
    for (Vec3* v : {&obs.m_vSelfPos, &obs.m_vSelfVel, &obs.m_vBallPos, &obs.m_vBallVel, &obs.m_vOppPos, &obs.m_vOppVel})
        v->x = -v->x;
    return obs;
}

class NetTrainerTest : public ::testing::Test
{
protected:
    void SetUp() override { SetFieldConstants(3.0f, 135.0f, 90.0f); }
};
} // namespace

// Side index 1 attacks -x; the networks only know +x. Its samples must be the mirror
// image of a side-0 sample: the same inputs, and the target whose x is reflected.
TEST_F(NetTrainerTest, MirroredSideGivesTheMirrorImageSample)
{
    const Observation side1 = MakeObservation(-67.5f);
    const Observation side0 = Mirrored(side1);
    for (const NetRole& role : NetRoles())
        for (int aim = 0; aim < 3; ++aim)
            for (int situation : {0, 2, 4})
        {
            SCOPED_TRACE(role.m_szName);
            double a[2], b[2];
            role.Label(side1, situation, true, aim, a);
            role.Label(side0, situation, false, aim, b);
            EXPECT_FLOAT_EQ((float)a[0], (float)b[0]);
            EXPECT_FLOAT_EQ((float)a[1], (float)b[1]);
            std::vector<double> x1, x0;
            role.BuildInput(side1, true, aim, x1);
            role.BuildInput(side0, false, aim, x0);
            ASSERT_EQ((int)x1.size(), role.m_iInputs);
            for (size_t k = 0; k < x1.size(); ++k)
                EXPECT_DOUBLE_EQ(x1[k], x0[k]) << "input " << k;
        }
}

TEST_F(NetTrainerTest, LabelsAreTheHandCodedOutputsClampedAsTheMatchClamps)
{
    Observation obs = MakeObservation(67.5f);
    double t[2];
    // Retreat to x = -63 at z 0: far on both axes, so both saturate.
    FindNetRole("retreat")->Label(obs, 0, false, 0, t);
    EXPECT_EQ(t[0], -1.0);
    EXPECT_EQ(t[1], 1.0);
    // Close to the retreat point the outputs are the offsets themselves.
    obs.m_vSelfPos = {-63.25f, 3.0f, 0.5f};
    FindNetRole("retreat")->Label(obs, 0, false, 0, t);
    EXPECT_FLOAT_EQ((float)t[0], 0.25f);
    EXPECT_FLOAT_EQ((float)t[1], -0.5f);
    // Defend never moves along x.
    FindNetRole("defend")->Label(MakeObservation(67.5f), 0, false, 0, t);
    EXPECT_EQ(t[0], 0.0);
    // The intercept network steals at the opponent's ball: with the ball beyond the
    // opponent it steers beside the opponent, not at the ball.
    Observation steal = MakeObservation(67.5f);
    steal.m_vSelfVel = {0.0f, 0.0f, 0.0f};
    steal.m_vOppPos = {30.0f, 3.0f, -12.5f};
    steal.m_vBallPos = {25.0f, 2.0f, -12.5f};
    double atBall[2], beside[2];
    FindNetRole("intercept")->Label(steal, 0, false, 0, atBall);
    FindNetRole("intercept")->Label(steal, 2, false, 0, beside);
    EXPECT_FLOAT_EQ((float)atBall[1], 0.0f);
    EXPECT_NE(beside[1], 0.0);
}

TEST_F(NetTrainerTest, AimInputSeesTheAimPointInPlaceOfTheOpponentZ)
{
    const NetRole& aim = *FindNetRole("aim");
    Observation obs = MakeObservation(67.5f);
    std::vector<double> zPos, zNeg;
    aim.BuildInput(obs, false, 1, zPos);
    aim.BuildInput(obs, false, 2, zNeg);
    obs.m_vOppPos.z = 6.0f;
    std::vector<double> direct;
    aim.BuildInput(obs, false, 0, direct);  // centre: the aim z overwrites the 6 again
    EXPECT_NE(zPos[1], zNeg[1]);
    EXPECT_NE(direct[1], zPos[1]);
}

struct UseCase
{
    const char* m_szRole;
    int m_iSituation;
    float m_fSelfX;
    float m_fSelfVelX;
    bool m_bUsed;
};

TEST_F(NetTrainerTest, EachNetworkIsSampledWhereItCarriesOutAnAction)
{
    const UseCase cases[] = {
        {"intercept", 0, 0.0f, 0.0f, true},   {"intercept", 2, 0.0f, 0.0f, true},
        {"intercept", 1, 0.0f, 0.0f, false},  {"retreat", 8, 0.0f, 0.0f, true},
        {"defend", 4, 0.0f, 0.0f, false},     {"advance", 1, 0.0f, 0.0f, true},
        {"advance", 7, 0.0f, 0.0f, false},    {"keep_ball_safe", 3, 0.0f, 0.0f, true},
        {"aim", 4, 0.0f, 1.0f, true},         {"aim", 4, 0.0f, -1.0f, false},  // running away: the guard turns it
        {"aim", 4, 52.6f, 1.0f, false},       {"aim", 4, 52.5f, 0.0f, true},   // 14.9 and 15 from the line
        {"aim", 0, 0.0f, 1.0f, false},
    };
    for (const UseCase& c : cases)
    {
        Observation obs = MakeObservation(67.5f);
        obs.m_vSelfPos.x = c.m_fSelfX;
        obs.m_vSelfVel.x = c.m_fSelfVelX;
        EXPECT_EQ(FindNetRole(c.m_szRole)->IsUsedIn(c.m_iSituation, obs), c.m_bUsed)
            << c.m_szRole << " in situation " << c.m_iSituation << " at x " << c.m_fSelfX;
    }
}

TEST(NetFitterTest, FitsASmoothTargetAndKeepsTheHeldRows)
{
    // Two inputs, targets a smooth function of them.
    NetRole role{"toy", 1, 2, "0.25 -0.5 0.125", {{1, "3 4"}}};
    NetDataSet data;
    data.m_iInputs = 2;
    for (int i = 0; i < 2000; ++i)
    {
        const double a = std::sin(i * 0.37) * 3.0;
        const double b = std::cos(i * 0.91) * 2.0 + 3.0;
        data.m_vX.push_back(a);
        data.m_vX.push_back(b);
        data.m_vY.push_back(std::tanh(0.8 * a));
        data.m_vY.push_back(0.3 * (b - 3.0) - 0.2 * a);
        data.m_vSamples.push_back({});
    }
    FitConfig config;
    config.m_iEpochs = 120;
    FitReport report;
    const FittedNet net = NetFitter(role, config).Fit(data, &report);
    EXPECT_EQ(report.m_iTrain, 1600);
    EXPECT_EQ(report.m_iTest, 400);
    EXPECT_GT(report.m_dR2[0], 0.99);
    EXPECT_GT(report.m_dR2[1], 0.99);
    EXPECT_EQ(net.m_vHidden[0], (std::vector<double>{0.25, -0.5, 0.125}));
    EXPECT_EQ(net.m_vMean[1], 3.0);
    EXPECT_EQ(net.m_vVariance[1], 4.0);
    const std::string text = WeightTextWriter::Write(net);
    const std::vector<std::string> lines = trainingtest::Lines(text);
    EXPECT_EQ(lines[4], "0.25 -0.5 0.125");
    EXPECT_EQ(lines[19], "3 4");
}

TEST(NetFitterTest, RSquaredOfAConstantTargetIsUndefined)
{
    EXPECT_TRUE(std::isnan(NetFitter::RSquared({0.1, -0.1, 0.0}, {0.0, 0.0, 0.0})));
    EXPECT_DOUBLE_EQ(NetFitter::RSquared({1.0, 2.0, 3.0}, {1.0, 2.0, 3.0}), 1.0);
    // Predicting the mean explains nothing.
    EXPECT_DOUBLE_EQ(NetFitter::RSquared({2.0, 2.0, 2.0}, {1.0, 2.0, 3.0}), 0.0);
}

// A short headless sampling run feeds every network; the written texts have the game's
// shape and the game's reader, through the game's controller, gives the trainer's outputs.
TEST(NetPipelineTest, ShortRunWritesTextsTheGameReproduces)
{
    SamplerConfig sampling;
    sampling.m_uSeed = 3;
    sampling.m_iMatches = 2;
    sampling.m_llStepsPerMatch = 1500;
    sampling.m_iStride = 2;
    NetSampler sampler(sampling);
    sampler.Run();
    EXPECT_EQ(sampler.m_iMatchesPlayed, 2);
    FitConfig fitting;
    fitting.m_iEpochs = 3;
    const std::vector<NetRole>& roles = NetRoles();
    for (size_t r = 0; r < roles.size(); ++r)
    {
        SCOPED_TRACE(roles[r].m_szName);
        const NetDataSet& set = sampler.m_vSets[r];
        ASSERT_GT(set.Count(), 20);
        ASSERT_EQ(set.m_vX.size(), (size_t)set.Count() * roles[r].m_iInputs);
        for (double y : set.m_vY)
            ASSERT_TRUE(y >= -1.0 && y <= 1.0);
        const FittedNet net = NetFitter(roles[r], fitting).Fit(set, nullptr);
        const std::string text = WeightTextWriter::Write(net);
        trainingtest::ExpectWeightTextShape(text, roles[r]);
        EXPECT_LE(WeightTextWriter::MaxReaderDifference(text, roles[r], net, set), 1e-9);
    }
}

// The samples come from hand-coded steering only, so a training run gives the same data
// whatever networks the build embeds (the line-up drill's own partner aims through its
// network; the trainer steers that drill by hand).
TEST(NetSamplerTest, SamplesDoNotDependOnTheEmbeddedNetworks)
{
    SamplerConfig sampling;
    sampling.m_uSeed = 5;
    sampling.m_iMatches = 0;
    sampling.m_iDrillMatches = 1;
    sampling.m_llStepsPerMatch = 1200;
    NetSampler first(sampling);
    first.Run();
    EXPECT_EQ(first.m_iDrillMatchesPlayed, (int)DrillEvaluator::Modes().size());

    // Other networks in the game's controllers: fits of one epoch from another seed.
    std::vector<std::string> others;
    FitConfig fitting;
    fitting.m_iEpochs = 1;
    fitting.m_ulSeed = 99;
    const std::vector<NetRole>& roles = NetRoles();
    for (size_t r = 0; r < roles.size(); ++r)
        others.push_back(WeightTextWriter::Write(NetFitter(roles[r], fitting).Fit(first.m_vSets[r], nullptr)));
    DrillEvaluator::InstallNets(others);
    NetSampler second(sampling);
    second.Run();
    DrillEvaluator::InstallNets({g_strInterceptNetText, g_strRetreatNetText, g_strDefendNetText, g_strAimNetText,
                                 g_strAdvanceNetText, g_strKeepBallSafeNetText});
    for (size_t r = 0; r < roles.size(); ++r)
    {
        EXPECT_EQ(first.m_vSets[r].m_vX, second.m_vSets[r].m_vX) << roles[r].m_szName;
        EXPECT_EQ(first.m_vSets[r].m_vY, second.m_vSets[r].m_vY) << roles[r].m_szName;
    }
}
