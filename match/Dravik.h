// The football match: the pitch with its walls, goals and corner posts, two players,
// five balls used in turn, the five-minute clock, the agents of the sides and their
// shaped rewards, and the rules that score goals and drop new balls.
#pragma once

#include <cstdint>
#include <string>

#include "match/BallGame.h"
#include "match/CachedDebugLine.h"
#include "match/DataCollector.h"
#include "match/HoldTimer.h"
#include "match/MatchGlobals.h"
#include "match/StatWindow.h"
#include "match/StepLog.h"

class Player;
struct GameLaunchRecord;

// Match length in steps: five minutes of 0.01 s.
constexpr int64_t MATCH_STEPS = 30000;
constexpr float PLAYER_INVERSE_MASS = 0.2f;
constexpr float BALL_INVERSE_MASS = 2.0f;
constexpr int BALL_COUNT = 5;
constexpr int STAT_WINDOW_COUNT = 9;

class FootballMatch : public BallGame
{
public:
    // prefix goes before the names of the files the match and its learning agents
    // write or remove in the current directory ("GUI" in the game); it may carry a
    // directory.
    FootballMatch(PhysicsManager* pPhysics, GameLaunchRecord* pLaunch, const char* prefix);
    ~FootballMatch() override;

    // Builds the whole scene in the emptied world; called once, right after construction.
    void Start() override;
    // Agents, rewards, the sticks' clamp, movement, the airborne reduction and the kick.
    void StepAgents() override;
    // Contacts, timers, the clock's end, respawns, the bounce event, goals and new balls.
    void StepRules() override;
    // The next of the five balls drops at a random free spot from height 40.
    void DropNewBall();
    // A training drill's placement of a player: anywhere on the pitch, or in a narrow band
    // at the +x end line within zone 0's width; its horizontal velocity drawn in [-20, 20].
    void PlacePlayerRandomly(int player, bool inGoalArea);

    // The name of the learning log that every match start removes.
    static constexpr const char* LOG_FILE_NAME = "QLearningLog.txt";

    DataCollector m_Collector;
    int m_iCollisionCount;            // player-player contacts
    int64_t m_llBounceLosses[SIDES];  // reward event counters of the agent step
    int64_t m_llRegains[SIDES];
    int64_t m_llLosses[SIDES];
    Player* m_pAgents[SIDES];         // null for a side played by a person; owned
    int m_iTrainingStep;
    StatWindow m_StatWindows[STAT_WINDOW_COUNT];
    HoldTimer m_RetreatTimer;
    HoldTimer m_LineUpTimer;
    StepLog m_Log;
    int m_iPrevScore[2];              // the two scores as the agent step last saw them
    int64_t m_llPrevBounceLosses[SIDES];
    int64_t m_llPrevRegains[SIDES];
    int64_t m_llPrevLosses[SIDES];
    bool m_bHeldLastStep[SIDES];
    int64_t m_llLastContactStep;
    int64_t m_llNextPredictStep;
    int m_iLastBounceCount;           // the active ball's bounces as the last rules step saw them
    bool m_bBounceEvent;              // raised by this step's rules step
    bool m_bBallResetEvent;
    int m_iLineUpTarget;
    float m_fLastTableSave;
    std::string m_szFilePrefix;
    GameLaunchRecord* m_pLaunch;      // borrowed

protected:
    // The agent of an agent kind for a side, or null for a kind that has none.
    virtual Player* CreateAgent(int kind, int side);

private:
    void StartCornerPosts();
    void StartPitch();
    void StartPlayers(int n);
    void StartBalls();
    void StartZoneMarkings();
    void StartColours(int n);
    void StartAgents(int n);

    void StepOneAgent(int side, int resetFlag, const int* scores);
    void ClampSticks(int n);
    void ReduceAirborneControl(int n);
    void ApplyKick();

    void CountPlayerContacts();
    void ScoreGoal(SphereBody& ball);
    void FeedStatistics();
    void WriteStatisticsLines();

    // The training drills hook in at these places (the rules step's hook also serves the
    // statistics log that side 1's colour category would select); nothing in this game
    // switches them on.
    void TrainingStart();
    void TrainingStepAgents() {}
    void TrainingStepRules();
    void TrainingBeforeNewBall();
    void TrainingAfterNewBall();
    // The statistics line and the periodic table save of a learning agent on side 1.
    void LogStatisticsAndSaveTable();
    // A drill's won ball: counted for its holder, taken out of play, a new one dropped.
    void GotBall();
    // The ball in play leaves play (the next drop replaces it).
    void TakeActiveBallOut();
    // The ball in play is given to a player's sphere.
    void GiveActiveBallTo(int player);
    void RecordActiveOutcome(int code);
    // A ball that drops rolls instead when a draw exceeds the threshold.
    void MaybeRollActiveBall(float threshold);

    // The rules step's lines of the debug board.
    CachedDebugLine m_ZoneLine{"Dravik", 588};
    CachedDebugLine m_CollisionLine{"Dravik", 787};
    CachedDebugLine m_BlankLineA{"Dravik", 877};
    CachedDebugLine m_StatsLineP1{"Dravik", 878};
    CachedDebugLine m_StatsLineP2{"Dravik", 880};
    CachedDebugLine m_BlankLineB{"Dravik", 882};

    // Redraws of a new ball's spot before the last one is taken as it is.
    static constexpr int MAX_DROP_TRIES = 1000;
};
