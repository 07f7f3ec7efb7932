// The abstract match: turns frame time into fixed 0.01 s steps and runs each step in a
// fixed order (agents, rules, integration, platform refresh, dribble, collisions,
// clock), and offers the services the concrete match builds on: body timers, the end
// of the match, points, the goal frames, spawning at a free spot, the movement of the
// players and the dribble, and the rebuilding of the world matrices for drawing.
#pragma once

#include <cstdint>

#include "match/Camera.h"
#include "physics/MatchSettings.h"
#include "physics/Collision.h"
#include "physics/PhysicsManager.h"
#include "physics/WorldRefresh.h"
#include "platform/crt/Assert.h"

// lo + r (hi - lo) / 32767 in single precision, r one draw of the generator.
float RandomFloat(float lo, float hi);
// lo + r (hi - lo + 1) / 32767 in integer arithmetic, capped at hi.
int RandomInt(int lo, int hi);

class BallGame
{
public:
    explicit BallGame(PhysicsManager* pPhysics);
    virtual ~BallGame();
    BallGame(const BallGame&) = delete;
    BallGame& operator=(const BallGame&) = delete;

    // The virtual operations, in the order of their slots.
    virtual void Start() = 0;
    virtual void EndMatch();
    virtual void StepAgents() = 0;
    // The body timers of every sphere.
    virtual void StepRules();
    // Camera orbit from the first side's second stick and triggers; nothing calls it.
    virtual void OrbitCamera();
    // Lift mechanics from the jump buttons; nothing calls them.
    virtual void StartHover();
    // Every side's stick to an input acceleration relative to the camera's view.
    virtual void MovePlayers();
    virtual void UpdateHover();
    // The dribble: every held ball is placed and steered at its holder's feet.
    virtual void ConstrainHeldBodies();
    // Respawn at a free spot at the given height; z below -0.1 is kept, otherwise drawn.
    virtual void SpawnPlayer(int sphere, float height, float range, float z);
    // A sphere at a random free spot of the middle 85 x 85; nothing calls it.
    virtual void SpawnAtRandom(int sphere, float height);

    // Runs every whole step the accumulated time allows, then rebuilds the matrices.
    void Advance(float frameSeconds);
    // For headless runners: up to the given number of whole steps in one frame, ending
    // with the step that ends the match, then the matrices once; returns the steps run.
    // The match is the one as many frames of one step each would play: a step reads of
    // the per-frame rebuild only the corner posts' base planes, which stay while the posts
    // do (the glow and fade timers it counts down are drawn, never read by a step). The
    // time accumulator is left alone.
    int AdvanceSteps(int steps);
    // Adds points to a sphere's score unless the match is over.
    void AddPoints(int sphere, int points);
    // The goal frames of both ends and the goal sides of the two players.
    void BuildGoals();
    // The sphere keeps a gap of at least 0.5 from every other sphere (frozen and
    // removed ones included).
    bool IsSpotFree(int sphere) const;
    // The two spheres overlap in the ground plane.
    bool BodiesTouch(int a, int b) const;
    void UpdateSphereMatrices();
    void RefreshStaticBodies();
    void RefreshPlatforms();

    // The number of sides that play, asserted to fit the four-side arrays.
    int PlayerCount() const
    {
        DRAVIK_ASSERT(g_pMatchSettings != nullptr);
        if (g_pMatchSettings == nullptr)
            return 0;
        int n = g_pMatchSettings->m_iPlayerCount;
        DRAVIK_ASSERT_MSG(n >= 0 && n <= MAX_SIDES, "player count exceeds the four sides of the match's arrays");
        if (n < 0)
            return 0;
        return n > MAX_SIDES ? MAX_SIDES : n;
    }

    static constexpr int SIDES = MAX_SIDES;

    PhysicsManager* m_pPhysics;  // borrowed: the game object embeds the world
    Collision m_Collision;
    Camera m_Camera;
    int64_t m_llStep;       // steps run while the match was not over: the match clock
    int64_t m_llStepLimit;  // match length in steps
    int m_bOver;            // set only by EndMatch
    // Lift state of the never-called hover mechanics (and a dash latch).
    int m_iLiftPresses[SIDES];
    int m_iLiftLevel[SIDES];
    float m_fLiftTime[SIDES];
    bool m_bDashLatch[SIDES];
    bool m_bLiftBlock[SIDES];
    int m_iActiveBall;      // sphere index of the ball in play
    int m_iFirstBall;       // the player count
    int m_iLastBall;        // m_iFirstBall + 4
    int m_iGoalSide[SIDES]; // wall holding the goal a player defends: 0 min x, 1 max x
    Vec3 m_vLightPos;
    float m_fStepAccumulator;  // seconds not yet consumed by steps

protected:
    // One 0.01 s step in the fixed order.
    void RunStep();
    void ClearInputForces();
    bool IsValidSphere(int sphere) const { return sphere >= 0 && sphere < m_pPhysics->m_iSphereCount; }
    // The pitch (platform 0) contains the spot with a margin of the radius.
    bool IsInsideArena(float x, float z, float radius) const;
    // A free spot for the sphere within this many retries, or the last spot tried.
    static constexpr int MAX_SPOT_TRIES = 1000;

private:
    WorldRefresh m_Refresh;
};
