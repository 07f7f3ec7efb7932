// train_nets: fits the six action networks to the hand-coded steering and writes their
// weight texts.
//
//   train_nets [--seed S] [--matches M] [--steps-per-match N] [--stride K]
//              [--max-per-role C] [--epochs E] [--learning-rate A] [--batch B] [--out DIR]
//              [--drill-matches D] [--drill-steps T]
//
// Samples observations from M headless matches (seeds S, S+1, ...) played by hand-coded
// steering, fits each network, writes DIR/<role>.txt, and checks that the game's reader
// reproduces the trainer's outputs on every sample to 1e-9 (exit status 1 otherwise).
// Prints the sample counts and the held-out R^2 of every output. Then plays each drill
// D times for T steps with side 1 through the new networks and by hand, and prints both
// success rates (D 0 skips this). The drills' hand-steered side 1 also feeds the samples.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/crt/Assert.h"
#include "match/MatchGlobals.h"
#include "tools/train_nets/DrillEvaluator.h"
#include "tools/train_nets/NetFitter.h"
#include "tools/train_nets/NetRole.h"
#include "tools/train_nets/NetSampler.h"
#include "tools/train_nets/WeightTextWriter.h"

using namespace training;

namespace
{
constexpr double READER_TOLERANCE = 1e-9;

void Usage()
{
    std::fprintf(stderr,
                 "usage: train_nets [--seed S] [--matches M] [--steps-per-match N] [--stride K]\n"
                 "                  [--max-per-role C] [--epochs E] [--learning-rate A] [--batch B]\n"
                 "                  [--out DIR] [--drill-matches D] [--drill-steps T]\n");
}
} // namespace

int main(int argc, char** argv)
{
    SamplerConfig sampling;
    FitConfig fitting;
    std::string outDir = ".";
    int drillMatches = 2;
    long long drillSteps = 30000;
    for (int i = 1; i < argc; i += 2)  // an option and its value
    {
        const char* arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (value == nullptr)
        {
            Usage();
            return 2;
        }
        if (std::strcmp(arg, "--seed") == 0)
            sampling.m_uSeed = (unsigned int)std::strtoul(value, nullptr, 10);
        else if (std::strcmp(arg, "--matches") == 0)
            sampling.m_iMatches = std::atoi(value);
        else if (std::strcmp(arg, "--steps-per-match") == 0)
            sampling.m_llStepsPerMatch = std::atoll(value);
        else if (std::strcmp(arg, "--stride") == 0)
            sampling.m_iStride = std::atoi(value) > 0 ? std::atoi(value) : 1;
        else if (std::strcmp(arg, "--max-per-role") == 0)
            sampling.m_iMaxPerRole = std::atoi(value);
        else if (std::strcmp(arg, "--epochs") == 0)
            fitting.m_iEpochs = std::atoi(value);
        else if (std::strcmp(arg, "--out") == 0)
            outDir = value;
        else if (std::strcmp(arg, "--drill-matches") == 0)
        {
            drillMatches = std::atoi(value);
            sampling.m_iDrillMatches = drillMatches;
        }
        else if (std::strcmp(arg, "--drill-steps") == 0)
            drillSteps = std::atoll(value);
        else if (std::strcmp(arg, "--learning-rate") == 0)
            fitting.m_dLearningRate = std::atof(value);
        else if (std::strcmp(arg, "--batch") == 0)
            fitting.m_iBatch = std::atoi(value) > 0 ? std::atoi(value) : 1;
        else
        {
            Usage();
            return 2;
        }
    }
    fitting.m_ulSeed = sampling.m_uSeed;

    NetSampler sampler(sampling);
    sampler.Run();
    std::printf("sampled %d matches and %d drill matches, %lld steps, seeds %u..%u, stride %d\n",
                sampler.m_iMatchesPlayed, sampler.m_iDrillMatchesPlayed,
                (long long)sampler.m_llStepsPlayed, sampling.m_uSeed,
                sampling.m_uSeed + (unsigned int)(sampler.m_iMatchesPlayed > 0 ? sampler.m_iMatchesPlayed - 1 : 0),
                sampling.m_iStride);

    const std::vector<NetRole>& roles = NetRoles();
    std::vector<FittedNet> nets(roles.size());
    std::vector<FitReport> reports(roles.size());
    std::vector<std::thread> workers;
    for (size_t r = 0; r < roles.size(); ++r)
        workers.emplace_back([&, r] {
            FitConfig config = fitting;
            config.m_ulSeed = fitting.m_ulSeed * 1000003ull + r;
            nets[r] = NetFitter(roles[r], config).Fit(sampler.m_vSets[r], &reports[r]);
        });
    for (std::thread& worker : workers)
        worker.join();

    bool ok = true;
    std::vector<std::string> texts;
    std::printf("%-15s %7s %7s %9s %9s %9s %9s %12s\n", "network", "train", "test", "R2 x", "R2 z", "RMSE x",
                "RMSE z", "reader diff");
    for (size_t r = 0; r < roles.size(); ++r)
    {
        const std::string text = WeightTextWriter::Write(nets[r]);
        texts.push_back(text);
        const std::string path = outDir + "/" + roles[r].m_szName + ".txt";
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << text;
        file.close();
        if (!file)
        {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            ok = false;
        }
        const double diff = WeightTextWriter::MaxReaderDifference(text, roles[r], nets[r], sampler.m_vSets[r]);
        const FitReport& f = reports[r];
        std::printf("%-15s %7d %7d %9.4f %9.4f %9.4f %9.4f %12.3g\n", roles[r].m_szName, f.m_iTrain, f.m_iTest,
                    f.m_dR2[0], f.m_dR2[1], f.m_dRmse[0], f.m_dRmse[1], diff);
        if (!(diff <= READER_TOLERANCE) || sampler.m_vSets[r].Count() == 0)
        {
            std::fprintf(stderr, "%s: the game's reader does not reproduce the trainer (%g)\n", roles[r].m_szName,
                         diff);
            ok = false;
        }
    }

    if (drillMatches > 0)
    {
        DrillEvaluator::InstallNets(texts);
        const std::vector<DrillRate> rates = DrillEvaluator::Measure(sampling.m_uSeed + 500000u, drillMatches, drillSteps);
        std::printf("drills: %d matches of %lld steps each, networks against hand-coded\n", drillMatches, drillSteps);
        std::printf("%-15s %-14s %9s %9s %13s %13s %7s\n", "drill", "measure", "nets", "hand", "nets s/f",
                    "hand s/f", "ratio");
        for (const DrillRate& d : rates)
        {
            char nets[32], hand[32];
            std::snprintf(nets, sizeof nets, "%d/%d", d.m_iSuccesses[0], d.m_iFailures[0]);
            std::snprintf(hand, sizeof hand, "%d/%d", d.m_iSuccesses[1], d.m_iFailures[1]);
            std::printf("%-15s %-14s %9.3f %9.3f %13s %13s %7.3f%s\n", g_TrainingModeNames[d.m_iMode], d.m_szMeasure,
                        d.m_dRate[0], d.m_dRate[1], nets, hand, d.Ratio(), d.Ratio() >= 0.8 ? "" : "  below 0.8");
        }
    }
    return ok ? 0 : 1;
}
