/*
 * Assembles a football pitch in a physics world it does not own and steps it. BuildArena empties
 * that world, so it comes before any sphere is added, and Start follows once the spheres are
 * placed. Each Step integrates first, then refreshes the platform planes, and only then runs the
 * collision pass.
 */
#include "physics/PitchScene.h"

#include <cstring>
#include <initializer_list>
#include <numbers>

#include "physics/MatchSettings.h"

PitchScene::PitchScene(PhysicsManager* pPhysics) : m_pPhysics(pPhysics), m_Collision(pPhysics) {}

void PitchScene::BuildArena(bool bGoals)
{
    PhysicsManager& w = *m_pPhysics;
    m_Collision.Reset();
    w.Reset(MAX_SPEED, GRAVITY);

    const float corners[4][2] = {{CORNER_X, CORNER_Z}, {-CORNER_X, CORNER_Z}, {-CORNER_X, -CORNER_Z}, {CORNER_X, -CORNER_Z}};
    for (const auto& c : corners)
    {
        Cylinder* post = w.AddCylinder(POST_RADIUS, POST_HEIGHT, 0);
        post->m_fInnerRadius = 0.0f;  // solid
        post->m_fInnerRadiusSq = 0.0f;
        post->m_vPos = {c[0], 0.0f, c[1]};
    }

    Platform* pitch = w.AddPlatform(PITCH_LENGTH, PITCH_WIDTH, PITCH_HEIGHT);
    // Relies on the four wall faces being numbered consecutively; floor and ceiling keep the flags
    // AddPlatform gave them.
    for (int f = FACE_X_MIN; f <= FACE_Z_MAX; ++f)
        pitch->m_bFaceEnabled[f] = 1;
    // The wall at minimum x holds player 0's goal, the one at maximum x player 1's.
    pitch->m_iFaceOwner[FACE_X_MIN] = 0;
    pitch->m_iFaceOwner[FACE_X_MAX] = 1;
    pitch->m_iFaceOwner[FACE_Z_MIN] = -1;
    pitch->m_iFaceOwner[FACE_Z_MAX] = -1;

    if (bGoals)
        AddGoals();
    RefreshPlatforms();
    RefreshStaticBodies();
}

void PitchScene::AddGoals()
{
    PhysicsManager& w = *m_pPhysics;
    // For a length of 135 this is 66.25, so the outer side of a 2.5 post ends at 67.5, half the
    // pitch length.
    float goalX = (w.m_Platforms[0].m_vSize.x - GOAL_POST_SIZE) / 2.0f;
    for (int end = 0; end < 2; ++end)
    {
        float x = end == 0 ? -goalX : goalX;
        for (float z : {-GOAL_POST_Z, GOAL_POST_Z})
        {
            Box* post = w.AddBox(GOAL_POST_SIZE, GOAL_POST_HEIGHT, GOAL_POST_SIZE);
            post->m_vPos = {x, 0.0f, z};
            post->m_bSolidTop = 0;  // the crossbar covers it
            post->m_iIndex = end;
        }
        // Stands on the post tops at y = 11; 30 long spans both posts to their outer edges, 2 *
        // 13.75 + 2.5.
        Box* bar = w.AddBox(GOAL_POST_SIZE, GOAL_POST_SIZE, CROSSBAR_LENGTH);
        bar->m_vPos = {x, GOAL_POST_HEIGHT, 0.0f};
        bar->m_bSolidBottom = 1;
        bar->m_iIndex = end;
    }
}

SphereBody* PitchScene::AddPlayer(const Vec3& pos)
{
    SphereBody* s = m_pPhysics->AddSphere();
    s->m_fInvMass = PLAYER_INV_MASS;
    s->m_iKind = BODY_PLAYER;
    s->m_fRadius = PLAYER_RADIUS;
    s->m_vPos = pos;
    s->m_vStartPos = pos;
    // Reads the inverse mass and radius, so both must be set first: 0.2 * 2.5 / 9 is about 0.056.
    s->UpdateSphereInertia();
    return s;
}

SphereBody* PitchScene::AddBall(const Vec3& pos, bool bFrozen)
{
    SphereBody* s = m_pPhysics->AddSphere();
    s->m_fInvMass = BALL_INV_MASS;
    s->m_iKind = BODY_BALL;
    s->m_fRadius = BALL_RADIUS;
    s->m_vPos = pos;
    s->m_vStartPos = pos;
    s->m_bFrozen = bFrozen ? 1 : 0;
    s->UpdateSphereInertia();
    return s;
}

void PitchScene::BuildKickOff()
{
    BuildArena(false);
    AddPlayer({-50.0f, 3.001f, 1.0f});
    AddPlayer({50.0f, 3.001f, -1.0f});
    for (int b = 0; b < 5; ++b)
        AddBall({0.0f, 40.0f, 0.0f}, b > 0);
    AddGoals();
    // Players take sphere indices 0 and 1, so 2 is the first ball, the only one not frozen.
    g_iActiveBall = 2;
    Start();
    // StartTrails covers the player trails; the ball's trail starts with every point at the ball.
    for (Vec3& point : m_pPhysics->m_vTrails[TRAIL_BALL_SLOT])
        point = m_pPhysics->m_pSpheres[g_iActiveBall].m_vPos;
}

void PitchScene::Start()
{
    m_pPhysics->StartTrails();
    RefreshPlatforms();
    RefreshStaticBodies();
}

void PitchScene::RefreshPlatforms() { m_Refresh.RefreshPlatforms(*m_pPhysics); }

void PitchScene::RefreshStaticBodies() { m_Refresh.RefreshStaticBodies(*m_pPhysics); }

void PitchScene::Step()
{
    m_pPhysics->Step();
    RefreshPlatforms();
    m_Collision.Update();
}
