// The football match: set-up, the agent step with its rewards and kicks, the rules.
#include "match/Dravik.h"
#include "match/GameLaunchRecord.h"

#include <cmath>
#include <cstdio>

#include "agents/FSM0Player.h"
#include "agents/FSM1Player.h"
#include "agents/FSM2Player.h"
#include "agents/DefendRetreatPlayer.h"
#include "agents/FSM3Player.h"
#include "agents/LineUpPlayer.h"
#include "agents/Player.h"
#include "agents/QPlayer.h"
#include "agents/RandomPlayer.h"
#include "physics/DebugLines.h"
#include "platform/crt/Assert.h"
#include "platform/crt/Random.h"

namespace
{
// Pitch: 135 along x, 90 along z, walls 75 high.
constexpr float PITCH_LENGTH = 135.0f;
constexpr float PITCH_WIDTH = 90.0f;
constexpr float PITCH_HEIGHT = 75.0f;
constexpr float PLAYER_RADIUS = 3.0f;
constexpr float BALL_RADIUS = 2.0f;
// The world's speed cap and gravity.
constexpr float MAX_SPEED = 50.0f;
constexpr float GRAVITY = 50.0f;

// Corner posts: solid tubes of radius 2 and height 70.
constexpr float POST_RADIUS = 2.0f;
constexpr float POST_HEIGHT = 70.0f;
constexpr Vec3 POST_SPOTS[4] = {{65.5f, 0.0f, 43.0f}, {-65.5f, 0.0f, 43.0f}, {-65.5f, 0.0f, -43.0f},
                                {65.5f, 0.0f, -43.0f}};

// Kick-off places as factors of 50; 0.001 above the floor.
constexpr float KICK_OFF_SCALE = 50.0f;
constexpr float KICK_OFF_HEIGHT = 3.001f;
constexpr float KICK_OFF[4][2] = {{-1.0f, 0.02f}, {1.0f, -0.02f}, {0.02f, 0.5f}, {-0.02f, -0.5f}};
// Balls wait, and the first drops, from the centre at this height.
constexpr float BALL_DROP_HEIGHT = 40.0f;

// The camera: high above and behind the middle of the long side at minimum z.
constexpr Vec3 CAMERA_OFFSET = {0.0f, 96.8f, -128.678009f};
constexpr Vec3 CAMERA_TARGET = {0.0f, 0.0f, 5.0f};
constexpr Vec3 LIGHT_POS = {0.0f, 75.0f, 0.0f};

// Field-zone markings: 1 high, drawn grey (index 2), no collisions.
constexpr float MARKING_HEIGHT = 1.0f;
constexpr int MARKING_INDEX = 2;

// Player colours: the shade of the first side, and of a second side that shares its category.
constexpr float SHADE = 0.3f;
constexpr float SHADE_SAME_CATEGORY = 1.0f;

// Rules.
constexpr int STAT_PERIOD = 60000;
constexpr int64_t CONTACT_GAP_STEPS = 5;  // a contact after more steps apart counts again
constexpr float FALLEN_HEIGHT = -150.0f;
constexpr float RESPAWN_HEIGHT = 40.0f;
constexpr float RESPAWN_RANGE = 20.0f;
constexpr float NEW_BALL_HEIGHT = -5.0f;  // the ball in play is replaced below this
constexpr float NEW_BALL_SCALE = 0.0024414808f;  // single-precision 80/32767
constexpr float NEW_BALL_HALF = 40.0f;
constexpr float KICK_AGE_IDLE = -10.0f;
// The statistics branch saves side 1's table once this many application seconds passed.
constexpr float TABLE_SAVE_SECONDS = 2.0f;

// Rewards of the agent step.
constexpr int REWARD_OPPONENT_SCORED = -10;
constexpr int REWARD_BOUNCE_LOSS = -5;
constexpr int REWARD_REGAIN = 5;
constexpr int REWARD_LOSS = -5;
constexpr int REWARD_SCORED = 10;
constexpr int REWARD_OWN_GOAL = -50;
constexpr int REWARD_GAINED_BALL = 1;

// Kicks and control.
constexpr float KICK_SPEED = 100.0f;  // added to the holder's speed
constexpr float AIRBORNE_RADII = 1.25f;
constexpr float AIRBORNE_CONTROL = 0.15f;
constexpr int BUTTON_PRESSED = 1;     // a button counts as pressed above this
constexpr int BUTTON_DOWN = 255;

// The kinds ending in n carry out their actions through the networks.
int UsesNets(int kind) { return (kind == FSM2n || kind == FSM3n || kind == Qn) ? 1 : 0; }

float Clamp1(float v) { return v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : v); }

bool IsFreeAfterOwnBall(int situation)
{
    return situation == SIT_FREE_AFTER_SHOT_BLOCKED || situation == SIT_FREE_AFTER_HAVE_BALL;
}
} // namespace

FootballMatch::FootballMatch(PhysicsManager* pPhysics, GameLaunchRecord* pLaunch, const char* prefix)
    : BallGame(pPhysics), m_Collector(), m_iCollisionCount(0), m_llBounceLosses{}, m_llRegains{}, m_llLosses{},
      m_pAgents{}, m_iTrainingStep(0), m_StatWindows{}, m_RetreatTimer{}, m_LineUpTimer{}, m_Log{},
      m_iPrevScore{}, m_llPrevBounceLosses{}, m_llPrevRegains{}, m_llPrevLosses{}, m_bHeldLastStep{},
      m_llLastContactStep(0), m_llNextPredictStep(0), m_iLastBounceCount(0), m_bBounceEvent(false),
      m_bBallResetEvent(false), m_iLineUpTarget(0), m_fLastTableSave(0.0f),
      m_szFilePrefix(prefix != nullptr ? prefix : ""), m_pLaunch(pLaunch)
{
    for (int& count : m_Collector.m_iOutcomeCount)
        count = 0;
    m_Collector.m_pPhysics = pPhysics;

    for (StatWindow& window : m_StatWindows)
    {
        window.m_bReady = false;
        window.m_iPeriod = STAT_PERIOD;
        window.m_iCounter = 0;
        window.m_iDelta = 0;
        window.m_llLast = 0;
    }
    m_RetreatTimer = {100, 0, false};
    m_LineUpTimer = {20, 0, false};

    // Nothing writes the log any more; each match start clears away an old one.
    m_Log.m_szFileName = m_szFilePrefix + LOG_FILE_NAME;
    std::remove(m_Log.m_szFileName.c_str());

    m_iFirstBall = PlayerCount();
    m_iActiveBall = m_iFirstBall;
    m_iLastBall = m_iFirstBall + BALL_COUNT - 1;
    g_iActiveBall = m_iActiveBall;
}

FootballMatch::~FootballMatch()
{
    for (Player*& agent : m_pAgents)
    {
        delete agent;
        agent = nullptr;
    }
}

// ---- Set-up ----

void FootballMatch::Start()
{
    int n = PlayerCount();
    // Players and balls must fit the world's sphere array.
    DRAVIK_ASSERT_MSG(n + BALL_COUNT <= MAX_SPHERES, "players and balls exceed the sphere capacity");

    g_DebugLines.Clear();

    m_iPrevScore[0] = 0;
    m_iPrevScore[1] = 0;
    for (int i = 0; i < SIDES; ++i)
    {
        m_llBounceLosses[i] = m_llRegains[i] = m_llLosses[i] = 0;
        m_llPrevBounceLosses[i] = m_llPrevRegains[i] = m_llPrevLosses[i] = 0;
        m_bHeldLastStep[i] = false;
    }
    m_vLightPos = LIGHT_POS;

    // Fixed for the whole match: forward on a stick is world +z, sideways world +x.
    m_Camera.Reset();
    m_Camera.m_vOffset = CAMERA_OFFSET;
    m_Camera.m_vTarget = CAMERA_TARGET;
    m_Camera.UpdateViewMatrix();

    m_Collision.Reset();
    m_bOver = 0;
    m_llStep = 0;
    m_llStepLimit = MATCH_STEPS;
    g_fShakeTime = 0.0f;
    g_fShakeAmplitude = 0.0f;

    m_pPhysics->Reset(MAX_SPEED, GRAVITY);
    StartCornerPosts();
    StartPitch();
    StartPlayers(n);
    StartBalls();
    BuildGoals();

    m_pPhysics->StartTrails();
    RefreshPlatforms();
    UpdateSphereMatrices();
    RefreshStaticBodies();
    if (IsValidSphere(m_iActiveBall))
        for (Vec3& point : m_pPhysics->m_vTrails[TRAIL_BALL_SLOT])
            point = m_pPhysics->m_pSpheres[m_iActiveBall].m_vPos;

    SetFieldConstants(PLAYER_RADIUS, PITCH_LENGTH, PITCH_WIDTH);
    StartZoneMarkings();
    StartColours(n);
    StartAgents(n);
    if (g_TrainingMode != T_NONE)
        TrainingStart();

    m_bBounceEvent = false;
    m_bBallResetEvent = false;
    m_iLastBounceCount = 0;
    m_llLastContactStep = 0;
    m_llNextPredictStep = 500;
}

void FootballMatch::StartCornerPosts()
{
    for (const Vec3& spot : POST_SPOTS)
    {
        Cylinder* post = m_pPhysics->AddCylinder(POST_RADIUS, POST_HEIGHT, 0);
        post->m_fInnerRadius = 0.0f;  // solid
        post->m_fInnerRadiusSq = 0.0f;
        post->m_vPos = spot;
    }
}

void FootballMatch::StartPitch()
{
    Platform* pitch = m_pPhysics->AddPlatform(PITCH_LENGTH, PITCH_WIDTH, PITCH_HEIGHT);
    pitch->m_vPos = {0.0f, 0.0f, 0.0f};
    pitch->m_bFaceEnabled[FACE_X_MIN] = 1;
    pitch->m_bFaceEnabled[FACE_X_MAX] = 1;
    pitch->m_bFaceEnabled[FACE_Z_MIN] = 1;
    pitch->m_bFaceEnabled[FACE_Z_MAX] = 1;
}

void FootballMatch::StartPlayers(int n)
{
    for (int i = 0; i < n; ++i)
    {
        SphereBody* player = m_pPhysics->AddSphere();
        player->m_fInvMass = PLAYER_INVERSE_MASS;
        player->m_iKind = BODY_PLAYER;
        player->m_fRadius = PLAYER_RADIUS;
        player->m_vPos = {KICK_OFF_SCALE * KICK_OFF[i][0], KICK_OFF_HEIGHT, KICK_OFF_SCALE * KICK_OFF[i][1]};
        // People's sticks get the dead zone; the agent step clears it on agent sides.
        ControllerState* c = g_pMatchSettings->m_pControllers[i];
        if (c != nullptr)
            c->m_bDeadZone = true;
    }
}

void FootballMatch::StartBalls()
{
    for (int b = m_iFirstBall; b <= m_iLastBall; ++b)
    {
        SphereBody* ball = m_pPhysics->AddSphere();
        ball->m_fInvMass = BALL_INVERSE_MASS;
        ball->m_vPos = {0.0f, BALL_DROP_HEIGHT, 0.0f};
        ball->m_iKind = BODY_BALL;
        ball->m_fRadius = BALL_RADIUS;
        // The spares wait out of play until a goal calls for them.
        ball->m_bFrozen = b == m_iFirstBall ? 0 : 1;
    }
}

void FootballMatch::StartZoneMarkings()
{
    for (float side : {1.0f, -1.0f})
    {
        for (int k = 0; k < 4; ++k)
        {
            float sizeX = g_ZoneBounds[k][0];
            Box* marking = m_pPhysics->AddBox(sizeX, MARKING_HEIGHT, g_ZoneBounds[k][1]);
            marking->m_bRemoved = 1;  // an outline only: no collisions
            marking->m_bDrawTop = 0;
            marking->m_iIndex = MARKING_INDEX;
            marking->m_vPos.x = side * ((PITCH_LENGTH - sizeX) / 2.0f);
        }
    }
}

void FootballMatch::StartColours(int n)
{
    float s = SHADE;
    for (int i = 0; i < n; ++i)
    {
        // Two sides of one category would look alike: the second is drawn lighter.
        if (i == 1 && g_PlayerCategory[0] == g_PlayerCategory[1])
            s = SHADE_SAME_CATEGORY;
        ColorFade& colour = m_pPhysics->m_pSpheres[i].m_Colour;
        switch (g_PlayerCategory[i])
        {
        case CATEGORY_YELLOW: colour.Set(1.0f, 1.0f, s, 1.0f); break;
        case CATEGORY_ORANGE: colour.Set(1.0f, 0.5f, s, 1.0f); break;
        case CATEGORY_BLUE: colour.Set(s, s, 1.0f, 1.0f); break;
        case CATEGORY_LIGHT_BLUE: colour.Set(0.5f * s, 0.8f, 1.0f, 1.0f); break;
        case CATEGORY_GREEN:
        default: colour.Set(s, 1.0f, s, 1.0f); break;
        }
    }
}

void FootballMatch::StartAgents(int n)
{
    for (int i = 0; i < n; ++i)
    {
        Player* agent = CreateAgent(g_AgentKind[i], i);
        if (agent == nullptr)
            continue;  // a person plays the side; the slot keeps what it had
        delete m_pAgents[i];
        m_pAgents[i] = agent;
    }
}

Player* FootballMatch::CreateAgent(int kind, int side)
{
    int nets = UsesNets(kind);
    switch (kind)
    {
    case FSM0: return new FSM0Player(side, nets);
    case FSM1: return new FSM1Player(side, nets);
    case FSM2:
    case FSM2n: return new FSM2Player(side, nets);
    case FSM3:
    case FSM3n: return new FSM3Player(side, nets);
    case Q:
    case Qn: return new QPlayer(m_szFilePrefix.c_str(), side, nets);
    default: return nullptr;
    }
}

// ---- The agent step ----

void FootballMatch::StepAgents()
{
    int resetFlag = m_bBallResetEvent ? 1 : (m_bBounceEvent ? 2 : 0);
    int scores[2] = {0, 0};
    for (int i = 0; i < 2 && i < m_pPhysics->m_iSphereCount; ++i)
        scores[i] = m_pPhysics->m_pSpheres[i].m_iScore;

    int n = PlayerCount();
    for (int i = 0; i < n; ++i)
        if (m_pAgents[i] != nullptr)
            StepOneAgent(i, resetFlag, scores);
    m_iPrevScore[0] = scores[0];
    m_iPrevScore[1] = scores[1];

    ClampSticks(n);
    if (g_TrainingMode != T_NONE)
        TrainingStepAgents();
    MovePlayers();
    ReduceAirborneControl(n);
    ApplyKick();
}

void FootballMatch::StepOneAgent(int i, int resetFlag, const int* scores)
{
    Player* a = m_pAgents[i];
    ControllerState* c = g_pMatchSettings->m_pControllers[i];
    DRAVIK_ASSERT_MSG(c != nullptr, "a side with an agent has no controller record");
    if (c == nullptr || !IsValidSphere(i) || !IsValidSphere(m_iActiveBall))
        return;
    const SphereBody* self = &m_pPhysics->m_pSpheres[i];
    bool held = m_pPhysics->m_pSpheres[m_iActiveBall].m_pHolder == self;
    int o = i == 0 ? 1 : 0;
    int prev = a->m_eSituation;

    Observation obs;
    m_Collector.BuildObservation(&obs, i, o, m_iActiveBall);
    a->ClassifySituation(&obs, resetFlag);
    int now = a->m_eSituation;

    // At most one event, the first that applies.
    if (IsFreeAfterOwnBall(prev) && m_bBounceEvent && now == SIT_FREE_BALL)
        m_llBounceLosses[i] += 1;  // its own ball went loose off a bounce
    else if (prev == SIT_FREE_AFTER_OPPONENT_BALL && obs.m_cPossession == 1)
        m_llRegains[i] += 1;  // it took the ball the opponent had lost
    else if (IsFreeAfterOwnBall(prev) && now == SIT_OPPONENT_BALL)
        m_llLosses[i] += 1;  // the opponent took the ball it had lost

    int reward = 0;
    // Score terms exist for the two players the scores are kept for.
    if (i < 2 && scores[o] > m_iPrevScore[o])
        reward += REWARD_OPPONENT_SCORED;
    if (m_llBounceLosses[i] > m_llPrevBounceLosses[i])
        reward += REWARD_BOUNCE_LOSS;
    if (m_llRegains[i] > m_llPrevRegains[i])
        reward += REWARD_REGAIN;
    if (m_llLosses[i] > m_llPrevLosses[i])
        reward += REWARD_LOSS;
    if (i < 2 && scores[i] > m_iPrevScore[i])
        reward += REWARD_SCORED;
    if (i < 2 && scores[i] < m_iPrevScore[i])
        reward += REWARD_OWN_GOAL;
    if (held && !m_bHeldLastStep[i])
        reward += REWARD_GAINED_BALL;
    a->m_iReward += reward;
    a->m_llTotalReward += reward;

    unsigned char kick = c->m_iKickButton > BUTTON_PRESSED ? 1 : 0;
    a->Act(&obs, resetFlag, &c->m_fStickX, &c->m_fStickZ, &kick);
    c->m_wDirections = 0;
    c->m_bDeadZone = false;
    c->m_iKickButton = kick != 0 ? BUTTON_DOWN : 0;

    m_bHeldLastStep[i] = held;
    m_llPrevBounceLosses[i] = m_llBounceLosses[i];
    m_llPrevRegains[i] = m_llRegains[i];
    m_llPrevLosses[i] = m_llLosses[i];
}

void FootballMatch::ClampSticks(int n)
{
    // People's sticks as well as the agents' answers.
    for (int j = 0; j < n; ++j)
    {
        ControllerState* c = g_pMatchSettings->m_pControllers[j];
        if (c == nullptr)
            continue;
        c->m_fStickX = Clamp1(c->m_fStickX);
        c->m_fStickZ = Clamp1(c->m_fStickZ);
    }
}

void FootballMatch::ReduceAirborneControl(int n)
{
    for (int j = 0; j < n && j < m_pPhysics->m_iSphereCount; ++j)
    {
        const SphereBody& s = m_pPhysics->m_pSpheres[j];
        if (s.m_vPos.y > AIRBORNE_RADII * s.m_fRadius)
            m_pPhysics->m_vInputForce[j] *= AIRBORNE_CONTROL;
    }
}

void FootballMatch::ApplyKick()
{
    if (!IsValidSphere(m_iActiveBall))
        return;
    SphereBody& b = m_pPhysics->m_pSpheres[m_iActiveBall];
    SphereBody* h = b.m_pHolder;
    if (h == nullptr)
        return;
    int k = h->m_iIndex;
    if (k < 0 || k >= PlayerCount())
        return;
    const ControllerState* c = g_pMatchSettings->m_pControllers[k];
    // No release is needed: a button held down kicks in the first step of each possession.
    if (c == nullptr || c->m_iKickButton <= BUTTON_PRESSED)
        return;
    Vec3 u = Vec3Normalize({b.m_vPos.x - h->m_vPos.x, 0.0f, b.m_vPos.z - h->m_vPos.z});
    b.m_vVel = u * (Vec3Length(h->m_vVel) + KICK_SPEED);
    b.m_iLastToucher = h->m_iIndex;
    b.m_pHolder = nullptr;
    b.m_iBounces = 0;
    b.m_fKickAge = 0.0f;  // starts the ball's trail
    h->m_bKicked = 1;
}

// ---- The rules step ----

void FootballMatch::StepRules()
{
    m_bBallResetEvent = false;
    m_bBounceEvent = false;

    if (m_pPhysics->m_iSphereCount > 0)
        m_ZoneLine.Write("P1 Zone %d", Player::GetFieldZone(&m_pPhysics->m_pSpheres[0].m_vPos));
    // The training drills, and the statistics log that side 1's category selects.
    TrainingStepRules();

    CountPlayerContacts();
    BallGame::StepRules();

    if (m_bOver == 0 && m_llStepLimit > 0 && m_llStep > m_llStepLimit)
        EndMatch();

    int n = PlayerCount();
    for (int i = 0; i < n && i < m_pPhysics->m_iSphereCount; ++i)
        if (m_pPhysics->m_pSpheres[i].m_vPos.y < FALLEN_HEIGHT)
            SpawnPlayer(i, RESPAWN_HEIGHT, RESPAWN_RANGE, 0.0f);

    if (IsValidSphere(m_iActiveBall))
    {
        SphereBody& ball = m_pPhysics->m_pSpheres[m_iActiveBall];
        if (ball.m_iBounces == 0)
            m_iLastBounceCount = 0;
        if (ball.m_iBounces > m_iLastBounceCount)
        {
            m_bBounceEvent = true;
            m_iLastBounceCount = ball.m_iBounces;
        }
        if (ball.m_vPos.y < 0.0f && ball.m_iLastToucher != -1 && !ball.m_bScored)
            ScoreGoal(ball);
        // After the end no new ball comes.
        if (m_bOver == 0 && ball.m_vPos.y < NEW_BALL_HEIGHT)
            DropNewBall();
    }

    FeedStatistics();
    WriteStatisticsLines();
}

void FootballMatch::CountPlayerContacts()
{
    if (m_pPhysics->m_iSphereCount > 0 && m_pPhysics->m_pSpheres[0].m_iLastCollided == 1)
    {
        // A contact that goes on over consecutive steps counts once.
        if (m_llStep - m_llLastContactStep > CONTACT_GAP_STEPS)
            m_iCollisionCount += 1;
        m_llLastContactStep = m_llStep;
    }
    m_CollisionLine.Write("Collisions %d", m_iCollisionCount);
}

void FootballMatch::ScoreGoal(SphereBody& ball)
{
    // The ball counts once, whatever happens below.
    ball.m_bScored = 1;
    int toucher = ball.m_iLastToucher;
    // Below the pitch means through a goal mouth, which records its owner.
    DRAVIK_ASSERT_MSG(ball.m_iGoalOwner != -1, "a ball below the pitch passed no goal mouth");
    DRAVIK_ASSERT_MSG(IsValidSphere(toucher), "the last toucher of the ball is no sphere of the world");
    if (ball.m_iGoalOwner == -1 || !IsValidSphere(toucher))
        return;
    if (ball.m_iGoalOwner != toucher)
    {
        AddPoints(toucher, 1);
    }
    else
    {
        // After the end an own goal counts neither in the points nor in the statistics.
        if (m_bOver == 0)
            m_pPhysics->m_pSpheres[toucher].m_iOwnGoals += 1;
        AddPoints(toucher, -1);
    }
}

void FootballMatch::DropNewBall()
{
    m_bBallResetEvent = true;
    m_iLastBounceCount = 0;
    m_bBounceEvent = false;
    if (g_TrainingMode != T_NONE)
        TrainingBeforeNewBall();

    // The five balls in turn.
    m_iActiveBall += 1;
    if (m_iActiveBall > m_iLastBall)
        m_iActiveBall = m_iFirstBall;
    g_iActiveBall = m_iActiveBall;
    DRAVIK_ASSERT(IsValidSphere(m_iActiveBall));
    if (!IsValidSphere(m_iActiveBall))
        return;
    SphereBody& ball = m_pPhysics->m_pSpheres[m_iActiveBall];

    // Bounded: in an 80 x 80 square a free spot is found within a few draws; a world
    // crowded beyond that takes the last spot and lets the collision pass sort it out.
    int tries = 0;
    do
    {
        float x = static_cast<float>(CrtRand()) * NEW_BALL_SCALE - NEW_BALL_HALF;
        float z = static_cast<float>(CrtRand()) * NEW_BALL_SCALE - NEW_BALL_HALF;
        ball.m_vPos = {x, BALL_DROP_HEIGHT, z};
    } while (!IsSpotFree(m_iActiveBall) && ++tries < MAX_DROP_TRIES);

    ball.m_vVel = {0.0f, 0.0f, 0.0f};
    ball.m_vSpin = {0.0f, 0.0f, 0.0f};
    ball.m_iLastToucher = -1;
    ball.m_iGoalOwner = -1;
    ball.m_bScored = 0;
    ball.m_iBounces = 0;
    ball.m_bFrozen = 0;
    ball.m_bRemoved = 0;
    ball.m_pHolder = nullptr;
    ball.m_fKickAge = KICK_AGE_IDLE;  // no trail
    for (Vec3& point : m_pPhysics->m_vTrails[TRAIL_BALL_SLOT])
        point = ball.m_vPos;

    if (g_TrainingMode != T_NONE)
        TrainingAfterNewBall();
}

void FootballMatch::FeedStatistics()
{
    if (m_pPhysics->m_iSphereCount < 2)
        return;
    const SphereBody& p1 = m_pPhysics->m_pSpheres[0];
    const SphereBody& p2 = m_pPhysics->m_pSpheres[1];
    m_StatWindows[0].Feed(p1.m_iScore);
    m_StatWindows[1].Feed(p1.m_iOwnGoals);
    m_StatWindows[2].Feed(m_llBounceLosses[0]);
    if (m_pAgents[0] != nullptr)
        m_StatWindows[4].Feed(m_pAgents[0]->m_llTotalReward);
    if (m_pAgents[1] != nullptr)
        m_StatWindows[8].Feed(m_pAgents[1]->m_llTotalReward);
    m_StatWindows[5].Feed(p2.m_iScore);
    m_StatWindows[6].Feed(p2.m_iOwnGoals);
    m_StatWindows[7].Feed(m_llBounceLosses[1]);
}

void FootballMatch::WriteStatisticsLines()
{
    m_BlankLineA.Empty();
    m_StatsLineP1.Write("P1 %d %d %d %d", m_StatWindows[0].m_iDelta, m_StatWindows[1].m_iDelta,
                        m_StatWindows[2].m_iDelta, m_StatWindows[4].m_iDelta);
    m_StatsLineP2.Write("P2 %d %d %d %d", m_StatWindows[5].m_iDelta, m_StatWindows[6].m_iDelta,
                        m_StatWindows[7].m_iDelta, m_StatWindows[8].m_iDelta);
    m_BlankLineB.Empty();
}

// ---- Training set-ups ----
// Idle in this game: g_TrainingMode is always T_NONE and side 1 always green.

namespace
{
// Drill outcomes as the data collector counts them.
constexpr int OUTCOME_SUCCESS = 5;
constexpr int OUTCOME_FAILURE = 6;
// Calls a random drill partner holds its action.
constexpr int DRILL_HOLD = 500;
constexpr int STEAL_PARTNER_HOLD = 1000;
// Single-precision constants nearest 1/32767, 40/32767 and 200/32767.
constexpr float DRAW_UNIT = 1.0f / 32767.0f;
constexpr float DRAW_VELOCITY = 40.0f / 32767.0f;
constexpr float DRAW_ROLL = 200.0f / 32767.0f;
constexpr float PLACE_SPEED = 20.0f;
constexpr float ROLL_SPEED = 100.0f;
// A new ball rolls instead of dropping when a draw exceeds these.
constexpr float GETBALL_ROLL_THRESHOLD = 0.5f;
constexpr float PREDICT_ROLL_THRESHOLD = 0.2f;
// Line-up: the target's z per target value, and how near the shot line must pass it.
constexpr float LINEUP_TARGET_Z = 6.0f;
constexpr float LINEUP_TOLERANCE = 4.5f;
// Predict: the longest and the shortest wait before the next ball.
constexpr int64_t PREDICT_MAX_WAIT = 1200;
constexpr int64_t PREDICT_MIN_WAIT = 500;
constexpr int64_t PREDICT_WAIT_DRAW = 701;

constexpr const char* TRAINING_SOURCE = "Dravik";

bool SelectsLearningLog(int category) { return category == CATEGORY_BLUE || category == CATEGORY_LIGHT_BLUE; }
} // namespace

void FootballMatch::TrainingStart()
{
    SphereBody* spheres = m_pPhysics->m_pSpheres;
    auto replace = [this](int side, Player* agent) {
        delete m_pAgents[side];
        m_pAgents[side] = agent;
    };
    switch (g_TrainingMode)
    {
    case T_GETBALL:
        replace(0, new RandomPlayer(0, {PlayerAction::Intercept}, {1.0}, DRILL_HOLD, 1));
        break;
    case T_RETREAT:
        replace(0, new RandomPlayer(0, {PlayerAction::Retreat}, {1.0}, DRILL_HOLD, 1));
        replace(1, new RandomPlayer(1, {PlayerAction::Advance, PlayerAction::DoNothing}, {0.5, 0.5}, DRILL_HOLD, 0));
        break;
    case T_DEFEND:
        replace(0, new DefendRetreatPlayer(0, 1));
        GiveActiveBallTo(1);
        break;
    case T_LINEUP:
        replace(0, new LineUpPlayer(0, 1));
        replace(1, nullptr);
        spheres[1].m_bRemoved = 1;  // only a target: it takes part in no collision
        GiveActiveBallTo(0);
        break;
    case T_ADVANCE:
        replace(0, new RandomPlayer(0, {PlayerAction::Advance}, {1.0}, DRILL_HOLD, 1));
        replace(1, new RandomPlayer(1, {PlayerAction::Intercept, PlayerAction::Retreat, PlayerAction::DoNothing}, {1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0},
                                    DRILL_HOLD, 0));
        GiveActiveBallTo(0);
        break;
    case T_KEEPBALLSAFE:
        replace(0, new RandomPlayer(0, {PlayerAction::KeepBallSafe}, {1.0}, DRILL_HOLD, 1));
        replace(1, new RandomPlayer(1, {PlayerAction::Steal, PlayerAction::Intercept, PlayerAction::Retreat}, {0.85, 0.075, 0.075}, DRILL_HOLD, 0));
        GiveActiveBallTo(0);
        break;
    case T_STEAL:
        replace(0, new RandomPlayer(0, {PlayerAction::Steal}, {1.0}, DRILL_HOLD, 1));
        replace(1, new RandomPlayer(1, {PlayerAction::DoNothing, PlayerAction::Advance, PlayerAction::KeepBallSafe, PlayerAction::Retreat}, {0.1, 0.4, 0.3, 0.2},
                                    STEAL_PARTNER_HOLD, 0));
        GiveActiveBallTo(1);
        break;
    case T_PREDICT:
        for (int i = 0; i < PlayerCount() && i < m_pPhysics->m_iSphereCount; ++i)
        {
            spheres[i].m_bFrozen = 1;
            spheres[i].m_bRemoved = 1;
        }
        break;
    default:
        break;
    }
    if (g_TrainingMode > T_NONE && g_TrainingMode < TRAINING_MODE_COUNT)
        g_DebugLines.Write(TRAINING_SOURCE, 366, "%s", g_TrainingModeNames[g_TrainingMode]);
}

void FootballMatch::PlacePlayerRandomly(int player, bool inGoalArea)
{
    // Only the match's players: the slots after them are the balls.
    DRAVIK_ASSERT_MSG(player >= 0 && player < PlayerCount() && IsValidSphere(player), "only a player is placed");
    if (player < 0 || player >= PlayerCount() || !IsValidSphere(player) || m_pPhysics->m_iPlatformCount < 1)
        return;
    const float R = m_pPhysics->m_pSpheres[0].m_fRadius;
    const float L = m_pPhysics->m_Platforms[0].m_vSize.x;
    const float W = m_pPhysics->m_Platforms[0].m_vSize.z;
    float xLo, xHi, zLo, zHi;
    if (inGoalArea)
    {
        const float zx = g_ZoneBounds[0][0];
        const float zz = g_ZoneBounds[0][1];
        xLo = L / 2.0f - zx / 2.0f + R;
        xHi = L / 2.0f - R;
        zLo = -zz / 2.0f + R;
        zHi = zz / 2.0f - R;
    }
    else
    {
        xLo = -L / 2.0f + R;
        xHi = L / 2.0f - R;
        zLo = -W / 2.0f + R;
        zHi = W / 2.0f - R;
    }
    SphereBody& s = m_pPhysics->m_pSpheres[player];
    const float x = xLo + static_cast<float>(CrtRand()) * (xHi - xLo) * DRAW_UNIT;
    const float z = zLo + static_cast<float>(CrtRand()) * (zHi - zLo) * DRAW_UNIT;
    s.m_vPos.x = x;
    s.m_vPos.z = z;
    const float vx = static_cast<float>(CrtRand()) * DRAW_VELOCITY - PLACE_SPEED;
    const float vz = static_cast<float>(CrtRand()) * DRAW_VELOCITY - PLACE_SPEED;
    s.m_vVel.x = vx;
    s.m_vVel.z = vz;
}

void FootballMatch::LogStatisticsAndSaveTable()
{
    // Only a learning agent keeps a table; any other side 1 skips the whole branch.
    QPlayer* learner = dynamic_cast<QPlayer*>(m_pAgents[0]);
    if (learner == nullptr || m_pPhysics->m_iSphereCount < 2)
        return;
    if (m_StatWindows[0].m_bReady)
    {
        m_StatWindows[0].m_bReady = false;
        char line[256];
        std::snprintf(line, sizeof line, "%3d %3d %3d %3d %3d %3d %5d %5d %10d %10d %10d", m_StatWindows[0].m_iDelta,
                      m_StatWindows[5].m_iDelta, m_StatWindows[1].m_iDelta, m_StatWindows[6].m_iDelta,
                      m_StatWindows[2].m_iDelta, m_StatWindows[7].m_iDelta, m_StatWindows[4].m_iDelta,
                      m_StatWindows[8].m_iDelta, m_pPhysics->m_pSpheres[0].m_iScore,
                      m_pPhysics->m_pSpheres[1].m_iScore, static_cast<int>(learner->m_llUpdates));
        m_Log.Append(m_llStep, line);
    }
    // The periodic save reads the application's clock through the launch record; a
    // match without one (headless, tests) has no clock to save by.
    if (m_pLaunch == nullptr || m_pLaunch->m_pfnGetAppTime == nullptr)
        return;
    if (m_pLaunch->m_pfnGetAppTime() - m_fLastTableSave > TABLE_SAVE_SECONDS)
    {
        learner->SaveTable(QPlayer::TABLE_FILE_NAME);
        m_fLastTableSave = m_pLaunch->m_pfnGetAppTime();
    }
}

void FootballMatch::RecordActiveOutcome(int code) { m_Collector.RecordOutcome(m_iActiveBall, code); }

void FootballMatch::TakeActiveBallOut()
{
    if (!IsValidSphere(m_iActiveBall))
        return;
    SphereBody& ball = m_pPhysics->m_pSpheres[m_iActiveBall];
    ball.m_bRemoved = 1;
    ball.m_bFrozen = 1;
}

void FootballMatch::GiveActiveBallTo(int player)
{
    if (IsValidSphere(m_iActiveBall) && IsValidSphere(player))
        m_pPhysics->m_pSpheres[m_iActiveBall].m_pHolder = &m_pPhysics->m_pSpheres[player];
}

void FootballMatch::GotBall()
{
    SphereBody* holder = m_pPhysics->m_pSpheres[m_iActiveBall].m_pHolder;
    if (holder != nullptr)
        holder->m_iGotBallCount += 1;
    g_DebugLines.Write(TRAINING_SOURCE, 660, "Got Ball %d", m_pPhysics->m_pSpheres[0].m_iGotBallCount);
    TakeActiveBallOut();
    DropNewBall();
}

void FootballMatch::TrainingStepRules()
{
    if (SelectsLearningLog(g_PlayerCategory[0]))
        LogStatisticsAndSaveTable();
    if (g_TrainingMode == T_NONE || !IsValidSphere(m_iActiveBall) || m_pPhysics->m_iSphereCount < 2 ||
        m_pPhysics->m_iPlatformCount < 1)
        return;

    SphereBody* spheres = m_pPhysics->m_pSpheres;
    SphereBody* side1 = &spheres[0];
    SphereBody* side2 = &spheres[1];
    const float L = m_pPhysics->m_Platforms[0].m_vSize.x;
    switch (g_TrainingMode)
    {
    case T_GETBALL:
        if (spheres[m_iActiveBall].m_pHolder != nullptr)
            GotBall();
        break;
    case T_DEFEND:
        if (spheres[m_iActiveBall].m_pHolder == side1)
            GotBall();
        break;
    case T_PREDICT:
        if (m_llStep > m_llNextPredictStep || std::fabs(spheres[m_iActiveBall].m_vPos.x) > (L + 1.0f) / 2.0f)
        {
            const int64_t wait = PREDICT_MIN_WAIT + (PREDICT_WAIT_DRAW * CrtRand()) / CRT_RAND_MAX;
            m_llNextPredictStep = m_llStep + (wait < PREDICT_MAX_WAIT ? wait : PREDICT_MAX_WAIT);
            RecordActiveOutcome(OUTCOME_SUCCESS);
            TakeActiveBallOut();
            DropNewBall();
        }
        break;
    case T_LINEUP:
    {
        const float targetZ = m_iLineUpTarget == -1 ? -LINEUP_TARGET_Z : (m_iLineUpTarget == 0 ? 0.0f : LINEUP_TARGET_Z);
        side2->m_vPos.x = L / 2.0f;
        side2->m_vPos.z = targetZ;
        if (spheres[m_iActiveBall].m_pHolder != side1)
            break;
        Observation obs;
        m_Collector.BuildObservation(&obs, 0, 1, m_iActiveBall);
        const Vec3 crossing = Player::CrossingAtX(spheres[m_iActiveBall].m_vPos, side1->m_vPos, obs.m_fGoalX);
        g_DebugLines.Write(TRAINING_SOURCE, 698, "%f %d", crossing.z, crossing.x > 0.0f ? 1 : 0);
        const bool onTarget = crossing.x > 0.0f && std::fabs(crossing.z - targetZ) < LINEUP_TOLERANCE;
        if (onTarget)
            side2->m_Colour.Set(0.0f, 0.0f, 1.0f, 1.0f);
        else
            side2->m_Colour.Set(1.0f, 1.0f, 1.0f, 1.0f);
        if (m_LineUpTimer.Update(onTarget, m_llStep))
        {
            m_iLineUpTarget = RandomInt(-1, 1);
            PlacePlayerRandomly(0, false);
            TakeActiveBallOut();
            DropNewBall();
            GiveActiveBallTo(0);
            RecordActiveOutcome(OUTCOME_SUCCESS);
        }
        break;
    }
    case T_RETREAT:
        if (m_RetreatTimer.Update(Player::GetFieldZone(&side1->m_vPos) <= 1, m_llStep))
        {
            RecordActiveOutcome(OUTCOME_SUCCESS);
            PlacePlayerRandomly(0, false);
            PlacePlayerRandomly(1, false);
            GiveActiveBallTo(1);
        }
        break;
    case T_ADVANCE:
    {
        bool reset = false;
        if (spheres[m_iActiveBall].m_pHolder == side2)
        {
            RecordActiveOutcome(OUTCOME_FAILURE);
            reset = true;
        }
        else if (m_RetreatTimer.Update(Player::GetFieldZone(&side1->m_vPos) == 7, m_llStep))
        {
            RecordActiveOutcome(OUTCOME_SUCCESS);
            reset = true;
        }
        if (reset)
        {
            PlacePlayerRandomly(0, RandomFloat(0.0f, 1.0f) < 0.25f);
            PlacePlayerRandomly(1, false);
            GiveActiveBallTo(0);
        }
        break;
    }
    case T_KEEPBALLSAFE:
    {
        const SphereBody* holder = spheres[m_iActiveBall].m_pHolder;
        if (holder != nullptr && holder != side1)
        {
            RecordActiveOutcome(OUTCOME_FAILURE);
            // The players only: the slots after them hold balls.
            for (int i = 0; i < PlayerCount(); ++i)
                PlacePlayerRandomly(i, false);
            GiveActiveBallTo(0);
        }
        break;
    }
    case T_STEAL:
        if (spheres[m_iActiveBall].m_pHolder == side1)
        {
            RecordActiveOutcome(OUTCOME_SUCCESS);
            PlacePlayerRandomly(0, false);
            PlacePlayerRandomly(1, false);
            GiveActiveBallTo(1);
        }
        if (side1->m_iLastCollided == 1)
            RecordActiveOutcome(OUTCOME_FAILURE);
        break;
    default:
        break;
    }
}

void FootballMatch::TrainingBeforeNewBall()
{
    if (!IsValidSphere(m_iActiveBall))
        return;
    SphereBody& old = m_pPhysics->m_pSpheres[m_iActiveBall];
    if (g_TrainingMode == T_GETBALL || g_TrainingMode == T_DEFEND)
        RecordActiveOutcome(old.m_pHolder == &m_pPhysics->m_pSpheres[0] ? OUTCOME_SUCCESS : OUTCOME_FAILURE);
    // Out of play it must not stay at its holder's feet.
    old.m_pHolder = nullptr;
}

void FootballMatch::MaybeRollActiveBall(float threshold)
{
    SphereBody& ball = m_pPhysics->m_pSpheres[m_iActiveBall];
    if (static_cast<float>(CrtRand()) * DRAW_UNIT > threshold)
    {
        ball.m_vPos.y = ball.m_fRadius;
        const float vx = static_cast<float>(CrtRand()) * DRAW_ROLL - ROLL_SPEED;
        const float vz = static_cast<float>(CrtRand()) * DRAW_ROLL - ROLL_SPEED;
        ball.m_vVel.x = vx;
        ball.m_vVel.z = vz;
    }
}

void FootballMatch::TrainingAfterNewBall()
{
    switch (g_TrainingMode)
    {
    case T_GETBALL:
        MaybeRollActiveBall(GETBALL_ROLL_THRESHOLD);
        break;
    case T_PREDICT:
        MaybeRollActiveBall(PREDICT_ROLL_THRESHOLD);
        break;
    case T_DEFEND:
        PlacePlayerRandomly(1, false);
        GiveActiveBallTo(1);
        break;
    default:
        break;
    }
}
