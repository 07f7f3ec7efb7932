// Whole matches of several pairings pinned bit for bit: every field of every sphere and
// the pitch's moving record at every step, the debug board, the scores, the generator and the learning agent's table
// file. Any change that alters a single bit of a match changes a golden value here.
#include "MatchTestSupport.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "physics/DebugLines.h"

using namespace matchtest;

namespace
{
// FNV-1a over 32-bit words: the per-step hash of a few hundred matches stays cheap.
class WordHash
{
public:
    void Add(const void* data, size_t size)
    {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        size_t i = 0;
        for (; i + 4 <= size; i += 4)
        {
            uint32_t w;
            std::memcpy(&w, p + i, 4);
            m_uValue = (m_uValue ^ w) * 1099511628211ull;
        }
        for (; i < size; ++i)
            m_uValue = (m_uValue ^ p[i]) * 1099511628211ull;
    }
    template <typename T>
    void Put(const T& v)
    {
        Add(&v, sizeof v);
    }
    uint64_t Value() const { return m_uValue; }

private:
    uint64_t m_uValue = 1469598103934665603ull;
};

// Every field of a sphere record but the two the renderer's shadow pass writes, the
// holder as its index.
void HashSphere(WordHash& h, const SphereBody& s)
{
    h.Put(s.m_fInvMass), h.Put(s.m_fInvInertia), h.Put(s.m_fRadius), h.Put(s.m_vPos), h.Put(s.m_qOrient);
    h.Put(s.m_vVel), h.Put(s.m_vSpin), h.Put(s.m_vForce), h.Put(s.m_vAngAccel), h.Put(s.m_vTorque);
    h.Put(s.m_mWorld), h.Put(s.m_mScale), h.Put(s.m_vScale), h.Put(s.m_iIndex);
    h.Put(s.m_vStartVel), h.Put(s.m_vStartPos), h.Put(s.m_vStartSpin), h.Put(s.m_vPrevStartPos);
    h.Put(s.m_bFrozen), h.Put(s.m_bRemoved), h.Put(s.m_fAlpha), h.Put(s.m_bResting);
    h.Put(s.m_iPlatform), h.Put(s.m_iRestingOn), h.Put(s.m_iLastToucher), h.Put(s.m_iGoalOwner);
    h.Put(s.m_iTouchOwner), h.Put(s.m_bScored), h.Put(s.m_fTouchTime), h.Put(s.m_fKickAge), h.Put(s.m_fBumpTime);
    h.Put(s.m_iLastCollided), h.Put(s.m_bInsideCylinder), h.Put(s.m_iFloorSide), h.Put(s.m_bOverPlatform);
    h.Put(s.m_bInsidePlatform), h.Put(s.m_fFaceDist);
    const int holder = s.m_pHolder != nullptr ? s.m_pHolder->m_iIndex : -1;
    h.Put(holder);
    h.Put(s.m_iOwnGoals), h.Put(s.m_iKind), h.Put(s.m_iScore), h.Put(s.m_iModifier), h.Put(s.m_fPhase);
    h.Put(s.m_iBounces), h.Put(s.m_bTouchedSurface), h.Put(s.m_Colour.m_fColour), h.Put(s.m_Colour.m_fRate);
    h.Put(s.m_Colour.m_fTimer), h.Put(s.m_fLandingTime), h.Put(s.m_fTimers), h.Put(s.m_iLinked);
    h.Put(s.m_bNoGravity), h.Put(s.m_iModifiers), h.Put(s.m_bHover), h.Put(s.m_bLift), h.Put(s.m_bSlamPending);
    h.Put(s.m_iGotBallCount), h.Put(s.m_bKicked), h.Put(s.m_iKickCount);
}

// The pitch's record as the integrator and the refresh leave it: it moves with the
// spheres, so a shortcut for bodies at rest must leave these bits as they were.
void HashPitch(WordHash& h, const Platform& p)
{
    h.Put(p.m_vPos), h.Put(p.m_qOrient), h.Put(p.m_vVel), h.Put(p.m_vSpin), h.Put(p.m_vForce);
    h.Put(p.m_vAngAccel), h.Put(p.m_vTorque), h.Put(p.m_WorldPlanes), h.Put(p.m_vFloorNormal);
    h.Put(p.m_vStartVel), h.Put(p.m_vStartPos), h.Put(p.m_vStartSpin), h.Put(p.m_vPrevStartPos);
    h.Put(p.m_mWorld), h.Put(p.m_mScale), h.Put(p.m_bResting);
}

void HashBoard(WordHash& h)
{
    for (int k = 0; k < DebugLines::LINE_COUNT; ++k)
    {
        const char* text = g_DebugLines.Text(k);
        h.Add(text, std::strlen(text) + 1);
    }
}

std::string ReadFileText(const char* name)
{
    std::ifstream in(name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

constexpr int SCRIPTED = -1;  // a person steered by the chasing script

struct HashRow
{
    const char* m_szName;
    int m_iKind[2];         // agent kinds, SCRIPTED for a scripted person
    unsigned int m_uSeed;   // match k plays from seed + k
    int m_iMatches;
    uint64_t m_uShortGolden;  // after the first SHORT_MATCHES matches
    uint64_t m_uGolden;       // after all of them
};

// The sanitizer and unoptimised builds play only the start of every row.
#ifdef NDEBUG
constexpr bool FULL_TABLE = true;
#else
constexpr bool FULL_TABLE = false;
#endif
constexpr int SHORT_MATCHES = 2;

const HashRow HASH_ROWS[] = {
    {"FSM3 v Qn", {FSM3, Qn}, 1, 50, 0x24b504ceb3b982f2ull, 0xff480ad2cacba1cbull},
    {"Qn v FSM3", {Qn, FSM3}, 101, 50, 0x83842810c8002205ull, 0x7a35a70ef1068c72ull},
    {"FSM3 v FSM3", {FSM3, FSM3}, 201, 50, 0x7907f70e0bd9a154ull, 0x6ed3b81d21ae7c1aull},
    {"script v FSM3", {SCRIPTED, FSM3}, 301, 50, 0x949be411f4ef293dull, 0x3a900c2f81f0a05full},
};

class StateHashTest : public MatchFixture
{
protected:
    // Plays one match from the seed, one step per frame, into the hash. Each match gets
    // a world of its own: records keep some fields from earlier matches (the shadows'
    // inside flags of spheres out of play), which would tie a row's value to the rows
    // and matches played before it.
    void PlayInto(WordHash& h, const HashRow& row, unsigned int seed)
    {
        std::remove("GUIQTable.txt");
        for (int side = 0; side < 2; ++side)
        {
            g_AgentKind[side] = row.m_iKind[side] == SCRIPTED ? NO_AI : row.m_iKind[side];
            m_Controllers[side] = ControllerState{};
        }
        auto world = std::make_unique<PhysicsManager>();
        CrtSrand(seed);
        {
            FootballMatch match(world.get(), nullptr, "GUI");
            match.Start();
            while (!match.m_bOver)
            {
                for (int side = 0; side < 2; ++side)
                    if (row.m_iKind[side] == SCRIPTED)
                        SteerByScript(*world, match.m_iActiveBall, side);
                match.Advance(0.01f);
                for (int i = 0; i < world->m_iSphereCount; ++i)
                    HashSphere(h, world->m_pSpheres[i]);
                if (world->m_iPlatformCount > 0)
                    HashPitch(h, world->m_Platforms[0]);
                HashBoard(h);
                h.Put(match.m_llStep);
            }
            h.Put(CrtGetRandState());
        }  // a learning agent writes its table here
        const std::string table = ReadFileText("GUIQTable.txt");
        h.Add(table.data(), table.size());
    }

    void SteerByScript(const PhysicsManager& world, int activeBall, int side)
    {
        const Vec3& ball = world.m_pSpheres[activeBall].m_vPos;
        const Vec3& self = world.m_pSpheres[side].m_vPos;
        Vec3 d = Vec3Normalize({ball.x - self.x, 0.0f, ball.z - self.z});
        m_Controllers[side].m_fStickX = d.x;
        m_Controllers[side].m_fStickZ = d.z;
        m_Controllers[side].m_iKickButton = 255;
    }
};
} // namespace

// When a change is meant to alter matches, check that it was, then copy the printed
// values into the table.
TEST_F(StateHashTest, EveryStepOfEveryPairingIsUnchanged)
{
    for (const HashRow& row : HASH_ROWS)
    {
        WordHash h;
        uint64_t shortValue = 0;
        const int matches = FULL_TABLE ? row.m_iMatches : SHORT_MATCHES;
        for (int k = 0; k < matches; ++k)
        {
            PlayInto(h, row, row.m_uSeed + static_cast<unsigned int>(k));
            if (k + 1 == SHORT_MATCHES)
                shortValue = h.Value();
        }
        EXPECT_EQ(shortValue, row.m_uShortGolden)
            << row.m_szName << std::hex << ": short 0x" << shortValue << ", full 0x" << h.Value();
        if (FULL_TABLE)
        {
            EXPECT_EQ(h.Value(), row.m_uGolden)
                << row.m_szName << std::hex << ": short 0x" << shortValue << ", full 0x" << h.Value();
        }
    }
    for (int side = 0; side < MAX_SIDES; ++side)
        g_AgentKind[side] = NO_AI;
}
