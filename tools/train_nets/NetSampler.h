// Collects the network trainer's samples from headless matches played by hand-coded
// steering: for every role, observations from the situations in which its network
// carries out an action, each with its input vector (the game's own builder) and its
// label (the hand-coded action on the same observation).
#pragma once

#include <cstdint>
#include <vector>

#include "match/Observation.h"
#include "tools/train_nets/NetRole.h"

namespace training
{
class HeadlessMatch;

struct NetSample
{
    Observation m_Obs;  // as the match built it for the side
    bool m_bMirrored;   // side index 1
    int m_iAim;         // aim point of the aim network
};

// The samples of one role, as flat arrays for the fitter.
struct NetDataSet
{
    int m_iInputs = 0;
    std::vector<double> m_vX;  // inputs per sample, raw (not normalised)
    std::vector<double> m_vY;  // two targets per sample
    std::vector<NetSample> m_vSamples;
    int Count() const { return (int)m_vSamples.size(); }
};

struct SamplerConfig
{
    unsigned int m_uSeed = 1;
    int m_iMatches = 8;            // full matches to play at most
    int64_t m_llStepsPerMatch = 0; // 0: the whole match
    int m_iStride = 5;             // a side is sampled every this many steps
    int m_iMaxPerRole = 60000;     // stop sampling a role beyond this
    int m_iDrillMatches = 1;       // matches of each drill, side 1 by hand, before the matches
};

class NetSampler
{
public:
    explicit NetSampler(const SamplerConfig& config);

    // Plays the drills with side 1 steered by hand, then the matches (policies alternate
    // between the study's state machine and the explorer on each side), and fills one
    // data set per role, in the order of NetRoles().
    void Run();

    // Adds one observation to every role whose network is used in the situation.
    void Offer(int side, const Observation& obs, int situation);

    std::vector<NetDataSet> m_vSets;
    int64_t m_llStepsPlayed = 0;
    int m_iMatchesPlayed = 0;
    int m_iDrillMatchesPlayed = 0;

private:
    bool AllFull() const;
    // Plays one match to its end or the step budget, offering every stride-th step.
    void PlayAndSample(HeadlessMatch& match);

    SamplerConfig m_Config;
    int64_t m_llOffers = 0;
};
} // namespace training
