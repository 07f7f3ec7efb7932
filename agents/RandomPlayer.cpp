// The random training partner.
#include "agents/RandomPlayer.h"

#include <algorithm>
#include <cmath>

#include "physics/DebugLines.h"
#include "platform/crt/Assert.h"
#include "platform/crt/Random.h"

RandomPlayer::RandomPlayer(int playerIndex, const std::vector<int>& actions, const std::vector<double>& probabilities,
                           int holdSteps, int useNets)
    : Player(playerIndex, useNets), m_iAction(DoNothing), vec(actions), prob(probabilities), m_iStepCounter(0),
      m_iHoldSteps(holdSteps)
{
    // The lists are checked before the first draw, so an ignored failure never lets
    // the roulette read past either list.
    DRAVIK_ASSERT_MSG(prob.size() == vec.size(), "prob.size() == vec.size()");
    size_t n = std::min(vec.size(), prob.size());
    vec.resize(n);
    prob.resize(n);

    bool valid = n > 0;
    DRAVIK_ASSERT_MSG(valid, "the action list is empty");

    // The sum is only checked, never scaled to 1. Probabilities of 0.5 and 0.45 pass, and the
    // missing 0.05 falls to the first action.
    double total = 0.0;
    for (double p : prob)
        total += p;
    DRAVIK_ASSERT_MSG(std::fabs(total - 1.0) < THRESHOLD_MAX, "fabs( total - 1.0 ) < THRESHOLD_MAX");

    if (valid)
    {
        valid = std::all_of(vec.begin(), vec.end(), [](int a) { return a >= 0 && a < ACTION_COUNT; });
        DRAVIK_ASSERT_MSG(valid, "an action of the list is outside 0..10");
    }
    if (!valid)
    {
        // Refused: the agent stands still.
        vec.clear();
        prob.clear();
    }

    // Drawn after the lists are settled, so the first Act already has an action to hold.
    m_iAction = PickAction();
}

RandomPlayer::~RandomPlayer() = default;

// With probabilities 0.5, 0.3 and 0.2, a draw of 0.4 is not below 0.3, leaves 0.1, and that is
// below 0.2, so the third action is taken. prob[0] is never compared.
int RandomPlayer::PickAction()
{
    if (vec.empty())
        return DoNothing;
    double u = CrtRand() / 32767.0;
    for (size_t i = 1; i < vec.size(); ++i)
    {
        if (u < prob[i])
            return vec[i];
        u = u - prob[i];
    }
    return vec[0];
}

void RandomPlayer::Act(Observation* obs, int /*resetFlag*/, float* outX, float* outZ, unsigned char* outKick)
{
    int c = m_iStepCounter;
    m_iStepCounter = c + 1;
    // Tests the count from before this call. With m_iHoldSteps 3 the first action lasts four
    // calls; the fifth draws anew and plays the new action at once.
    if (c > m_iHoldSteps)
    {
        m_iAction = PickAction();
        m_iStepCounter = 0;
    }
    g_DebugLines.Write("RandomPlayer", 40, "Random Action %s", ActionName(m_iAction));
    PerformAction(m_iAction, obs, outX, outZ, outKick);
}
