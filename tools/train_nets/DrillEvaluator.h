// Measures the training drills with side 1 playing through the networks against the
// same drills played by hand-coded steering, on the same seeds.
#pragma once

#include <string>
#include <vector>

class FootballMatch;

namespace training
{
struct DrillRate
{
    int m_iMode = 0;
    int m_iSuccesses[2] = {0, 0};  // [0] networks, [1] hand-coded
    int m_iFailures[2] = {0, 0};
    double m_dRate[2] = {0.0, 0.0};
    const char* m_szMeasure = "";
    // The networks' rate as a share of the hand-coded one, oriented so that 1 is as good.
    double Ratio() const;
};

class DrillEvaluator
{
public:
    // The drills whose side 1 plays through the networks.
    static const std::vector<int>& Modes();

    // Plays each drill matches times (seeds seed, seed+1, ...) of steps steps each, with
    // the networks and by hand.
    static std::vector<DrillRate> Measure(unsigned int seed, int matches, long long steps);

    // Side 1 of a started drill steered by hand-coded steering where it would play the
    // networks (the line-up partner, which always aims through its network, is replaced).
    static void SteerSideOneByHand(FootballMatch& match);

    // Replaces the game's six controllers' networks by these weight texts (in the order
    // of the roles), so the drills play the networks just fitted.
    static void InstallNets(const std::vector<std::string>& texts);
};
} // namespace training
