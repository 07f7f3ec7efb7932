// The learning opponent: describes the play by a six-dimensional state, chooses one of
// the first ten actions by softmax over its Q-table, learns during the match by
// SARSA(lambda) from the shaped reward, and leaves its table in a file when destroyed.
#pragma once

#include <cstdint>
#include <string>

#include "agents/Player.h"
#include "agents/QLambdaTable.h"
#include "agents/QState.h"
#include "match/CachedDebugLine.h"

class QPlayer : public Player
{
public:
    static constexpr double ALPHA = 0.05;
    static constexpr double GAMMA = 0.95;
    static constexpr double LAMBDA = 0.7;
    static constexpr int ACTIONS = 10;  // Intercept .. AimZNeg; DoNothing is never chosen
    static constexpr double TEMPERATURE = 0.5;
    static constexpr int DECISION_PERIOD = 16;    // calls per decision, 0.16 s of play
    static constexpr int MAX_EVALS_WITHOUT_UPDATE = 300;
    static constexpr const char* TABLE_FILE_NAME = "QTable.txt";

    // prefix goes before the table file's name ("GUI" in the game); useNets 1 carries
    // out the actions through the networks. Starts from the built-in table.
    // initialTable is the table text it starts from (the table trainer carries its table
    // from match to match through it).
    QPlayer(const char* prefix, int playerIndex, int useNets, const std::string& initialTable = g_strInitialQTable);
    // Writes the table to prefix + "QTable.txt". When that fails it says so on standard
    // error and writes it under the same name into g_strTableFallbackFolder, if one is
    // set; a table kept nowhere counts in g_iTableWriteFailures.
    ~QPlayer() override;

    void Act(Observation* obs, int resetFlag, float* outX, float* outZ, unsigned char* outKick) override;

    // Writes the table to prefix + name, there only and without a word; false when it
    // could not be written. The destructor's write is the one that reports and falls back.
    bool SaveTable(const char* name) const;

    // The state of this step's features and observation; dim4 remembers the previous
    // state's side while the opponent stays near the centre line of the attacked box.
    QState ComputeState(const Observation* obs) const;

    QLambdaTable m_Table;
    QState m_PrevState;
    int m_iAction;
    int m_iStepCounter;
    std::string m_strPrefix;
    int m_iEvalsSinceUpdate;
    int64_t m_llEvaluations;
    int64_t m_llUpdates;

private:
    void Decide(const Observation* obs);

    // The decision's lines of the debug board, formatted only when their text changes.
    CachedDebugLine m_ParameterLine{"QPlayer", 106};
    CachedDebugLine m_OldStateLine{"QPlayer", 151};
    CachedDebugLine m_NewStateLine{"QPlayer", 152};
    CachedDebugLine m_UtilityLine{"QPlayer", 153};
    CachedDebugLine m_RewardLine{"QPlayer", 178};
    CachedDebugLine m_ActionLine{"QPlayer", 184};
    CachedDebugLine m_EncounteredLine{"QPlayer", 187};
    CachedDebugLine m_UpdatesLine{"QPlayer", 188};
};

// Where a learner's table goes when its own path cannot be written (the game sets its
// settings folder); empty for nowhere else, as in the headless tools.
extern std::string g_strTableFallbackFolder;
// Learners' tables that could be written neither to their path nor to the fallback: the
// tools exit with an error when any was lost.
extern int g_iTableWriteFailures;
