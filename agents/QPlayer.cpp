/*
 * Plays one chosen action call after call and reconsiders it on every 16th. A reconsideration
 * turns the step's features into a state and, when that state is new or has lasted too long, draws
 * the next action and credits the reward gathered so far to the previous state and action.
 * ClassifySituation must already have run for the step, because the state is built from the stored
 * situation and opponent offset. The table enters as text at construction and is written to a file
 * at destruction.
 */
#include "agents/QPlayer.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "match/MatchGlobals.h"
#include "platform/crt/FileReplace.h"
#include "platform/crt/ShownBytes.h"

QPlayer::QPlayer(const char* prefix, int playerIndex, int useNets, const std::string& initialTable)
    : Player(playerIndex, useNets),
      m_Table(ALPHA, GAMMA, LAMBDA, ACTIONS),
      m_PrevState(0, 0, 0, 0, 0, 0),
      m_iAction(Intercept),
      m_iStepCounter(0),
      m_strPrefix(prefix != nullptr ? prefix : ""),
      m_iEvalsSinceUpdate(0),
      m_llEvaluations(0),
      m_llUpdates(0)
{
    m_Table.ReadFromString(initialTable);
}

std::string g_strTableFallbackFolder;
int g_iTableWriteFailures = 0;

namespace
{
// The path as the person would look for it: a relative one against the working folder.
// A folder's name may hold bytes a terminal takes as commands: they are escaped.
std::string Shown(const std::filesystem::path& path)
{
    // This form reports a failure through error instead of throwing, which matters because the
    // destructor calls it.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return ShownBytes((error ? path : absolute).string());
}
}  // namespace

QPlayer::~QPlayer()
{
    const std::string path = m_strPrefix + TABLE_FILE_NAME;
    std::string reason;
    if (m_Table.Write(path, &reason))
        return;
    // Printed before the second attempt, which is handed the same reason string.
    std::fprintf(stderr, "Dravik: the learner's table could not be written to %s: %s\n", Shown(path).c_str(),
                 reason.c_str());
    if (g_strTableFallbackFolder.empty())
    {
        ++g_iTableWriteFailures;
        return;
    }
    const std::filesystem::path folder = g_strTableFallbackFolder;
    // filename() drops any folder in the prefix: out/GUI still lands as GUIQTable.txt directly in
    // the fallback folder.
    const std::filesystem::path fallback = folder / std::filesystem::path(path).filename();
    // A folder that could not be made fails the write below with its own reason. Those
    // made by root in a player's folder are the player's, as the settings' are.
    MakeFolders(folder.string(), 0777);
    if (m_Table.Write(fallback.string(), &reason))
    {
        std::fprintf(stderr, "Dravik: the learner's table was written to %s instead\n", Shown(fallback).c_str());
        return;
    }
    std::fprintf(stderr, "Dravik: the learner's table could not be written to %s either: %s\n",
                 Shown(fallback).c_str(), reason.c_str());
    ++g_iTableWriteFailures;
}

bool QPlayer::SaveTable(const char* name) const
{
    return m_Table.Write(m_strPrefix + (name != nullptr ? name : ""));
}

QState QPlayer::ComputeState(const Observation* obs) const
{
    const float R = g_fPlayerRadius;
    const int d1 = m_eSituation;
    const int d2 = Vec3Length(m_vToOpponent) < 6.0f * R ? 1 : 0;
    // Zone 0 lies at the x = -67.5 end whichever side the agent plays.
    const int d3 = GetFieldZone(&obs->m_vSelfPos) == 0 ? 1 : 0;

    const int attackedZone = obs->m_fGoalX > 0.0f ? 9 : 0;
    int d4 = 0;
    if (GetFieldZone(&obs->m_vOppPos) == attackedZone)
    {
        const float oz = obs->m_vOppPos.z;
        // Keeps the side while the opponent is within 3 of the centre, so small crossings do not
        // change the state. From side 1, z values 4, -1 and -3.5 give 1, 1 and 2.
        if ((m_PrevState.dim4 == 1 || m_PrevState.dim4 == 2) && std::fabs(oz) < 3.0f)
            d4 = m_PrevState.dim4;
        else
            d4 = oz > 0.0f ? 1 : 2;
    }
    return QState(d1, d2, d3, d4, 0, 0);
}

void QPlayer::Decide(const Observation* obs)
{
    m_iStepCounter = 0;
    ++m_iEvalsSinceUpdate;
    ++m_llEvaluations;
    m_ParameterLine.Write("QPlayer Alpha %.2f Gamma %.2f Lambda %.2f", m_Table.m_dAlpha, m_Table.m_dGamma,
                          m_Table.m_dLambda);

    const QState state = ComputeState(obs);
    // The counter restarts at each update, so an unchanged state still learns on the 301st
    // evaluation.
    if (!(state == m_PrevState) || m_iEvalsSinceUpdate > MAX_EVALS_WITHOUT_UPDATE)
    {
        m_iEvalsSinceUpdate = 0;
        const QState& p = m_PrevState;
        m_OldStateLine.Write("Old State %d %d %d %d %d %d", p.dim1, p.dim2, p.dim3, p.dim4, p.dim5, p.dim6);
        m_NewStateLine.Write("New State %d %d %d %d %d %d", state.dim1, state.dim2, state.dim3, state.dim4,
                             state.dim5, state.dim6);
        double u[9];
        for (int j = 0; j < 9; ++j)
            u[j] = m_Table.GetValue(state, j);
        m_UtilityLine.Write("Utility %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f", u[0], u[1], u[2], u[3], u[4],
                            u[5], u[6], u[7], u[8]);

        // a2 is drawn before the update because its value is part of the learning target, and the
        // same a2 is then played. Update needs the old state, action and reward, so they are
        // replaced only afterwards.
        const int a2 = m_Table.SelectAction(state, TEMPERATURE);
        m_Table.Update(m_PrevState, m_iAction, state, a2, m_iReward);
        ++m_llUpdates;
        m_RewardLine.Write("Reward %d %d %f", m_iReward, (int)m_llTotalReward, TEMPERATURE);
        m_PrevState = state;
        m_iReward = 0;
        m_iAction = a2;
        m_ActionLine.Write("Action %s", ActionName(m_iAction));
    }
    m_EncounteredLine.Write("Encountered %d %d", m_Table.m_iEncountered, m_Table.m_iEncounteredActions);
    m_UpdatesLine.Write("Total Updates %d", (int)m_llUpdates);
}

void QPlayer::Act(Observation* obs, int /*resetFlag*/, float* outX, float* outZ, unsigned char* outKick)
{
    const int c = m_iStepCounter;
    // Stored before Decide, which sets it back to 0. Storing c + 1 afterwards would leave 16, and
    // the test for 15 would stop matching.
    m_iStepCounter = c + 1;
    if (c == DECISION_PERIOD - 1)
        Decide(obs);
    // Runs after Decide because the networks may alter the opponent's z that the state is built
    // from.
    PerformAction(m_iAction, obs, outX, outZ, outKick);
}
