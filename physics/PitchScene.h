// A headless football pitch for tests, benchmarks and tools: the pitch platform with
// its walls and goal-face owners, the four corner posts and the six goal-frame boxes,
// placed where the football set-up places them, built only from the world's public
// Add operations. It is not the match: no agents, rules, clock or dribble.
#pragma once

#include "physics/Collision.h"
#include "physics/PhysicsManager.h"
#include "physics/WorldRefresh.h"

class PitchScene
{
public:
    // Football dimensions and placements.
    static constexpr float MAX_SPEED = 50.0f;
    static constexpr float GRAVITY = 50.0f;
    static constexpr float PITCH_LENGTH = 135.0f;  // along x
    static constexpr float PITCH_WIDTH = 90.0f;    // along z
    static constexpr float PITCH_HEIGHT = 75.0f;
    static constexpr float POST_RADIUS = 2.0f;     // corner posts
    static constexpr float POST_HEIGHT = 70.0f;
    static constexpr float CORNER_X = 65.5f;
    static constexpr float CORNER_Z = 43.0f;
    static constexpr float GOAL_POST_SIZE = 2.5f;  // goal posts 2.5 x 11 x 2.5
    static constexpr float GOAL_POST_HEIGHT = 11.0f;
    static constexpr float GOAL_POST_Z = 13.75f;
    static constexpr float CROSSBAR_LENGTH = 30.0f;
    static constexpr float PLAYER_RADIUS = 3.0f;
    static constexpr float PLAYER_INV_MASS = 0.2f;
    static constexpr float BALL_RADIUS = 2.0f;
    static constexpr float BALL_INV_MASS = 2.0f;

    explicit PitchScene(PhysicsManager* pPhysics);

    // Empties the world; adds the corner posts and the pitch, and, unless told
    // otherwise, the goal frames, which football adds after the spheres.
    void BuildArena(bool bGoals = true);
    // The two goals: per end, two posts and a crossbar, owned (for colour) by the end's player.
    void AddGoals();
    // The kick-off scene: arena, players at (-50, 3.001, 1) and (50, 3.001, -1), five
    // balls at (0, 40, 0) of which the last four are frozen, then the goals, trails
    // and refreshed planes, in the football set-up's order of creations.
    void BuildKickOff();

    SphereBody* AddPlayer(const Vec3& pos);
    SphereBody* AddBall(const Vec3& pos, bool bFrozen);

    // Finishes the set-up: inertia, step-start positions, trails, planes.
    void Start();

    // World planes and flash decay of every platform, as after every match step.
    void RefreshPlatforms();
    // Cylinder base planes and axes from their world matrices; box matrices.
    void RefreshStaticBodies();

    // One step of the physics as the match runs it: integration, platform refresh,
    // collision pass. The caller sets the input accelerations beforehand.
    void Step();

    PhysicsManager* m_pPhysics;
    Collision m_Collision;

private:
    WorldRefresh m_Refresh;
};
