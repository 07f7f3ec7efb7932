#include "physics/PitchScene.h"

#include <cstring>
#include <initializer_list>
#include <numbers>

#include "match/MatchGlobals.h"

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
    g_iActiveBall = 2;
    Start();
    for (Vec3& point : m_pPhysics->m_vTrails[TRAIL_BALL_SLOT])
        point = m_pPhysics->m_pSpheres[g_iActiveBall].m_vPos;
}

void PitchScene::Start()
{
    m_pPhysics->StartTrails();
    RefreshPlatforms();
    RefreshStaticBodies();
}

void PitchScene::RefreshPlatforms()
{
    PhysicsManager& w = *m_pPhysics;
    for (int i = 0; i < w.m_iPlatformCount; ++i)
    {
        Platform& p = w.m_Platforms[i];
        p.m_mScale = MatrixScaling(p.m_vSize.x, p.m_vSize.y, p.m_vSize.z);
        p.m_mWorld = MatrixRotationQuaternion(p.m_qOrient);
        p.m_mWorld.m[3][0] = p.m_vPos.x;
        p.m_mWorld.m[3][1] = p.m_vPos.y;
        p.m_mWorld.m[3][2] = p.m_vPos.z;
        int faces = p.m_iFaceCount < 0 ? 0 : (p.m_iFaceCount < PLATFORM_FACES ? p.m_iFaceCount : PLATFORM_FACES);
        PlaneCache& cache = m_PlatformPlanes[i];
        if (!cache.m_bValid || std::memcmp(&cache.m_mWorld, &p.m_mWorld, sizeof(Matrix4)) != 0 ||
            std::memcmp(cache.m_Local, p.m_LocalPlanes, sizeof(Plane) * faces) != 0)
        {
            Matrix4 inv;
            cache.m_bInvertible = MatrixInverse(&inv, nullptr, p.m_mWorld);
            if (cache.m_bInvertible)
            {
                Matrix4 invT = MatrixTranspose(inv);
                for (int f = 0; f < faces; ++f)
                    cache.m_World[f] = PlaneTransform(p.m_LocalPlanes[f], invT);
            }
            cache.m_mWorld = p.m_mWorld;
            std::memcpy(cache.m_Local, p.m_LocalPlanes, sizeof(Plane) * faces);
            cache.m_bValid = true;
        }
        for (int f = 0; f < faces; ++f)
        {
            // A singular world matrix keeps the planes of the last refresh.
            if (cache.m_bInvertible)
                p.m_WorldPlanes[f] = cache.m_World[f];
            p.m_fWallFlash[f] -= w.m_fDt;
            p.m_fMouthFlash[f] -= w.m_fDt;
        }
        const Plane& floor = p.m_WorldPlanes[FACE_FLOOR];
        p.m_vFloorNormal = {floor.a, floor.b, floor.c};
    }
}

void PitchScene::RefreshStaticBodies()
{
    PhysicsManager& w = *m_pPhysics;
    for (int i = 0; i < w.m_iCylinderCount; ++i)
    {
        Cylinder& c = w.m_Cylinders[i];
        c.m_Fades[0].Step();
        c.m_Fades[1].Step();
        c.m_mWorld = MatrixRotationY(-std::numbers::pi_v<float> / 2.0f) * MatrixRotationQuaternion(c.m_qOrient);
        c.m_mWorld.m[3][0] = c.m_vPos.x;
        c.m_mWorld.m[3][1] = c.m_vPos.y;
        c.m_mWorld.m[3][2] = c.m_vPos.z;
        Matrix4 inv;
        if (MatrixInverse(&inv, nullptr, c.m_mWorld))
        {
            c.m_BasePlane = PlaneTransform({0.0f, 1.0f, 0.0f, 0.0f}, MatrixTranspose(inv));
            c.m_vAxis = {c.m_BasePlane.a, c.m_BasePlane.b, c.m_BasePlane.c};
        }
    }
    for (int i = 0; i < w.m_iArcWallCount; ++i)
    {
        const Vec3& p = w.m_ArcWalls[i].m_vPos;
        w.m_ArcWalls[i].m_mWorld = MatrixTranslation(p.x, p.y, p.z);
    }
    for (int i = 0; i < w.m_iBoxCount; ++i)
    {
        const Vec3& p = w.m_Boxes[i].m_vPos;
        w.m_Boxes[i].m_mWorld = MatrixTranslation(p.x, p.y, p.z);
    }
}

void PitchScene::Step()
{
    m_pPhysics->Step();
    RefreshPlatforms();
    m_Collision.Update();
}
