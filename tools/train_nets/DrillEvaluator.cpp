/*
 * Each drill is played twice over the same seeds, first with the agents the match built and then
 * with side 1 switched to hand-coded steering, and the outcomes counted by the match's collector
 * become one rate per way. Every rate grows with better play, so the two can be divided. The
 * networks are globals that the matches play through, so InstallNets has to run before Measure for
 * newly fitted weights to count.
 */
#include "tools/train_nets/DrillEvaluator.h"

#include "agents/DravikNeuralNet.h"
#include "agents/FSM3Player.h"
#include "match/DataCollector.h"
#include "tools/train_nets/HandLineUpPlayer.h"
#include "tools/train_nets/HeadlessMatch.h"

namespace training
{
namespace
{
constexpr double STEPS_PER_SECOND = 100.0;

int Count(const FootballMatch& match, int code)
{
    return match.m_Collector.m_iOutcomeCount[DataCollector::OutcomeSlot(code)];
}

// Drills that record only successes are measured per minute of play; keep-ball-safe,
// which records only losses, by the seconds the ball is kept per loss; the others by the
// share of successes among the outcomes.
enum Measure
{
    SHARE,
    PER_MINUTE,
    SECONDS_PER_LOSS,
};

Measure MeasureOf(int mode)
{
    switch (mode)
    {
    case T_RETREAT:
    case T_LINEUP: return PER_MINUTE;
    case T_KEEPBALLSAFE: return SECONDS_PER_LOSS;
    default: return SHARE;
    }
}
} // namespace

double DrillRate::Ratio() const
{
    // A hand-coded rate of zero cannot be divided by: a positive network rate then gives 1,
    // otherwise 0. In the normal case 0.6 against 0.8 gives 0.75, and play better than by hand
    // gives more than 1.
    if (m_dRate[1] <= 0.0)
        return m_dRate[0] > 0.0 ? 1.0 : 0.0;
    return m_dRate[0] / m_dRate[1];
}

const std::vector<int>& DrillEvaluator::Modes()
{
    static const std::vector<int> s_Modes = {T_GETBALL, T_RETREAT,     T_DEFEND, T_LINEUP,
                                             T_ADVANCE, T_KEEPBALLSAFE, T_STEAL};
    return s_Modes;
}

std::vector<DrillRate> DrillEvaluator::Measure(unsigned int seed, int matches, long long steps)
{
    std::vector<DrillRate> rates;
    HeadlessArena arena;
    // The drills' own side 2 where the drill keeps the ordinary agent: the study's state machine.
    AgentFactory factory = [](int side) -> Player* { return new FSM3Player(side, 0); };
    for (int mode : Modes())
    {
        DrillRate rate;
        rate.m_iMode = mode;
        // Qualified because plain Measure would name this method here.
        const training::Measure measure = MeasureOf(mode);
        rate.m_szMeasure = measure == SHARE ? "success share" : (measure == PER_MINUTE ? "per minute" : "s per loss");
        for (int way = 0; way < 2; ++way)
        {
            long long played = 0;
            for (int m = 0; m < matches; ++m)
            {
                HeadlessMatch& match = arena.NewMatch(seed + (unsigned int)m, "/tmp/dravik_drills_", factory, mode);
                // Must follow NewMatch, which starts the match and sets the g_TrainingMode that
                // the switch reads.
                if (way == 1)
                    SteerSideOneByHand(match);
                long long k = 0;
                while (match.m_bOver == 0 && k < steps)
                {
                    match.Step();
                    ++k;
                }
                played += k;
                // The counters are read before EndMatch destroys the match that holds them.
                rate.m_iSuccesses[way] += Count(match, 5);
                rate.m_iFailures[way] += Count(match, 6);
                arena.EndMatch();
            }
            const double s = rate.m_iSuccesses[way];
            const double f = rate.m_iFailures[way];
            const double seconds = (double)played / STEPS_PER_SECOND;
            switch (measure)
            {
            case SHARE: rate.m_dRate[way] = s + f > 0.0 ? s / (s + f) : 0.0; break;
            // 12 successes in 30000 steps are 12 in 300 s or 5 minutes, hence 2.4.
            case PER_MINUTE: rate.m_dRate[way] = seconds > 0.0 ? s / (seconds / 60.0) : 0.0; break;
            // Without a loss the divisor is 1, so the rate is the whole time played.
            case SECONDS_PER_LOSS: rate.m_dRate[way] = seconds / (f > 0.0 ? f : 1.0); break;
            }
        }
        rates.push_back(rate);
    }
    return rates;
}

void DrillEvaluator::SteerSideOneByHand(FootballMatch& match)
{
    if (g_TrainingMode == T_LINEUP)
    {
        delete match.m_pAgents[0];
        match.m_pAgents[0] = new HandLineUpPlayer(0);
    }
    else if (match.m_pAgents[0] != nullptr)
        match.m_pAgents[0]->m_iUseNets = 0;
}

void DrillEvaluator::InstallNets(const std::vector<std::string>& texts)
{
    DravikNeuralNet* controllers[6] = {&g_InterceptNet, &g_RetreatNet,  &g_DefendNet,
                                       &g_AimNet,       &g_AdvanceNet, &g_KeepBallSafeNet};
    // Fewer than six texts leave the remaining controllers as they are.
    for (size_t i = 0; i < 6 && i < texts.size(); ++i)
    {
        DravikNeuralNet& c = *controllers[i];
        delete c.m_pNet;
        c.m_pNet = new NeuralNet(texts[i], TANH);
        // The input buffer takes the new network's size, which may differ from the old one's.
        c.input.assign(c.m_pNet->m_iNumInputs, 0.0);
    }
}
} // namespace training
