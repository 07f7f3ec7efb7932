// A seed replays a match bit for bit, however the time is split into frames; one
// scripted match is pinned by a golden hash.
#include "MatchTestSupport.h"

#include <cmath>
#include <map>
#include <vector>

using namespace matchtest;

namespace
{
class DeterminismTest : public MatchFixture
{
protected:
    // Plays from the seed with the given frame lengths (cycled) until the clock shows
    // maxSteps; returns the sphere hash after every frame, keyed by the clock.
    std::map<int64_t, uint64_t> Play(unsigned int seed, const std::vector<float>& frames, int64_t maxSteps)
    {
        CrtSrand(seed);
        FootballMatch& match = StartFootball();
        std::map<int64_t, uint64_t> hashes;
        for (size_t k = 0; match.m_llStep < maxSteps && !match.m_bOver; ++k)
        {
            match.Advance(frames[k % frames.size()]);
            hashes[match.m_llStep] = HashSpheres(m_World);
        }
        return hashes;
    }
};

// Sides steered by a script that reads only the world: run at the ball, kick held.
void ScriptChasers(const PhysicsManager& world, int activeBall, ControllerState* controllers)
{
    const Vec3& ball = world.m_pSpheres[activeBall].m_vPos;
    for (int i = 0; i < 2; ++i)
    {
        const Vec3& p = world.m_pSpheres[i].m_vPos;
        Vec3 d = Vec3Normalize({ball.x - p.x, 0.0f, ball.z - p.z});
        controllers[i].m_fStickX = d.x * (i == 0 ? 1.0f : 0.8f);
        controllers[i].m_fStickZ = d.z * (i == 0 ? 1.0f : 0.8f);
        controllers[i].m_iKickButton = 255;
    }
}
} // namespace

TEST_F(DeterminismTest, SameSeedSameMatch)
{
    g_AgentKind[0] = FSM3;
    g_AgentKind[1] = FSM2;
    std::map<int64_t, uint64_t> first = Play(4242, {0.01f}, 40000);
    int goals = Sphere(0).m_iScore + Sphere(1).m_iScore + Sphere(0).m_iOwnGoals + Sphere(1).m_iOwnGoals;
    std::map<int64_t, uint64_t> second = Play(4242, {0.01f}, 40000);
    EXPECT_EQ(first.size(), 30001u);  // clock 1 .. 30001, the last also for the ending frame
    EXPECT_TRUE(first == second);
    EXPECT_GT(goals + m_pMatch->m_iCollisionCount, 0);  // something was played
    std::map<int64_t, uint64_t> other = Play(4243, {0.01f}, 40000);
    EXPECT_FALSE(first == other);
}

TEST_F(DeterminismTest, FrameSplitDoesNotChangeTheMatch)
{
    g_AgentKind[0] = FSM3;
    g_AgentKind[1] = FSM3;
    const int64_t steps = 6000;
    std::map<int64_t, uint64_t> even = Play(99, {0.01f}, steps);
    std::map<int64_t, uint64_t> coarse = Play(99, {0.05f}, steps);
    std::map<int64_t, uint64_t> jittery = Play(99, {0.013f, 0.0f, 0.071f, 0.002f, 0.0305f, 0.099f, 0.0071f}, steps);
    int compared = 0;
    for (const auto& [step, hash] : coarse)
    {
        if (step > steps)
            break;  // the coarse frames overshoot where the even ones stopped
        auto it = even.find(step);
        ASSERT_NE(it, even.end());
        EXPECT_EQ(hash, it->second) << "step " << step;
        ++compared;
    }
    for (const auto& [step, hash] : jittery)
    {
        if (step > steps)
            break;
        auto it = even.find(step);
        ASSERT_NE(it, even.end());
        EXPECT_EQ(hash, it->second) << "step " << step;
        ++compared;
    }
    EXPECT_GT(compared, 1000);
}

// The golden hash of one scripted match: two chasing persons with their kick buttons
// held, seed 2024, one step per frame. It pins the physics, the collision pass and the
// match rules together, so it changes whenever any of them changes on purpose; then
// run `test_match --gtest_filter=DeterminismTest.GoldenScriptedMatch`, check that the
// change was meant, and copy the printed values here.
TEST_F(DeterminismTest, GoldenScriptedMatch)
{
    constexpr uint64_t GOLDEN_HASH = 0x61822f6b9f0c8b77ull;
    constexpr int GOLDEN_SCORE[2] = {-1, 0};

    CrtSrand(2024);
    FootballMatch& match = StartFootball();
    StateHash chain;
    while (!match.m_bOver)
    {
        ScriptChasers(m_World, match.m_iActiveBall, m_Controllers);
        match.Advance(0.01f);
        uint64_t h = HashSpheres(m_World);
        chain.Add(&h, sizeof h);
    }
    unsigned int generator = CrtGetRandState();
    chain.Add(&generator, sizeof generator);
    EXPECT_EQ(chain.Value(), GOLDEN_HASH) << std::hex << "0x" << chain.Value() << std::dec << " score "
                                          << Sphere(0).m_iScore << ":" << Sphere(1).m_iScore;
    EXPECT_EQ(Sphere(0).m_iScore, GOLDEN_SCORE[0]);
    EXPECT_EQ(Sphere(1).m_iScore, GOLDEN_SCORE[1]);
}
