// The rigid-body world: fixed arrays of spheres (players and balls), boxes, cylinders,
// platforms and arc walls; the list of bodies the integrator moves; the position
// trails; and the force model, stepped at 0.01 s by a fourth-order Runge-Kutta-Nystroem
// integrator. Forces are accumulated as accelerations; masses weigh only the impulses
// and the friction torques.
#pragma once

#include "physics/ArcWall.h"
#include "physics/Box.h"
#include "physics/Cylinder.h"
#include "physics/PhysicsConstants.h"
#include "physics/Platform.h"
#include "physics/RigidBody.h"
#include "physics/SphereBody.h"

class PhysicsManager
{
public:
    PhysicsManager();
    ~PhysicsManager();
    PhysicsManager(const PhysicsManager&) = delete;
    PhysicsManager& operator=(const PhysicsManager&) = delete;

    // Empties the world (records keep their contents until handed out again) and sets
    // the switches and constants. Football passes (50, 50).
    void Reset(float maxSpeed, float gravity);

    // Each Add returns a record at rest at the origin for the caller to place. Beyond
    // a capacity the call asserts and hands out a spare record that is not in the world.
    SphereBody* AddSphere();
    Box* AddBox(float sizeX, float sizeY, float sizeZ);
    Cylinder* AddCylinder(float radius, float height, int shape);
    Platform* AddPlatform(float sizeX, float sizeZ, float sizeY);  // note the order
    ArcWall* AddArcWall(const Vec3& endA, const Vec3& endB, float radius, float value);

    // At a match start: inertia and step-start positions of every sphere, player trails.
    void StartTrails();

    // One integration step of the whole world.
    void Step();

    // One force evaluation of the current state, and its terms.
    void ComputeForces() { EvaluateForces(SKIP_NONE); }
    void DrivePlatformSpin();
    void ApplyGravity();
    void ApplySprings();
    void ApplyAttraction();
    void ResolvePlatformContacts() { ResolveContacts(SKIP_NONE, FLOOR_MEASURE); }
    void ApplySpinFriction(int i, int k);
    // Part of the floor-contact pass: reads the pass's look at platform k.
    void ApplySlidingFriction(int i, int k);
    bool ApplyStaticFriction(int i, int k);
    void ApplyRollingResistance(int i, int k);
    void CoupleStackedSpheres();

    SphereBody* m_pSpheres = nullptr;  // MAX_SPHERES records, owned
    Box m_Boxes[MAX_BOXES];
    Cylinder m_Cylinders[MAX_CYLINDERS];
    Platform m_Platforms[MAX_PLATFORMS];
    ArcWall m_ArcWalls[MAX_ARC_WALLS];
    RigidBody* m_pMoving[MAX_MOVING] = {};  // every sphere and the first platform
    int m_iMovingCount = 0;
    Vec3 m_vTrails[TRAIL_SLOTS][TRAIL_LENGTH] = {};  // newest point first
    int m_iSphereCount = 0;
    int m_iBoxCount = 0;
    int m_iCylinderCount = 0;
    int m_iPlatformCount = 0;
    int m_iArcWallCount = 0;
    float m_fDt = STEP_TIME;
    int m_iSpinMode = 0;  // platform-0 spin drive; 0 in football
    uint8_t m_bAttraction = 0;
    uint8_t m_bSprings = 0;
    uint8_t m_bGravity = 0;
    uint8_t m_bFriction = 0;
    uint8_t m_bRestitution = 0;
    float m_fMaxSpeed = 0.0f;    // speed and spin cap of everything but balls
    float m_fMaxSpeedSq = 0.0f;
    float m_fGravity = 0.0f;
    float m_fAttraction = 0.0f;
    Vec3 m_vInputForce[MAX_INPUT_SIDES] = {};  // per player, set before every step

private:
    // Which frozen spheres an evaluation may leave out of the floor contacts, because
    // the step provably discards what their contacts compute (see Step).
    enum FrozenSkip
    {
        SKIP_NONE,
        SKIP_UNSTACKED,  // frozen spheres not stacked on another sphere
        SKIP_ALL,        // every frozen sphere
    };
    // Whether a floor-contact pass makes each sphere's over-platform test or takes that
    // of the pass before, which saw the same positions.
    enum FloorLook
    {
        FLOOR_MEASURE,
        FLOOR_AS_BEFORE,
    };
    void EvaluateForces(FrozenSkip skip, FloorLook look = FLOOR_MEASURE);
    // True when this step leaves moving body j exactly where it is (see Step).
    bool StaysStill(int j, float h);
    bool IsStacked(int sphere) const;
    bool IsStillOrientation(int j, float h);
    void ResolveContacts(FrozenSkip skip, FloorLook look);
    // The sliding term from the contact point's velocity along the floor.
    void ApplySlidingFriction(int i, int k, const Vec3& u);
    template <FloorLook LOOK>
    void ResolveContactsAs(FrozenSkip skip);
    void AppendMoving(RigidBody* body, int sphere);
    void ShiftTrail(int slot, const Vec3& newest);
    bool PlatformExists(int k) const { return k >= 0 && k < m_iPlatformCount; }

    // Per platform, written by each floor-contact pass: at rest at the origin, upright.
    void LookAtPlatforms();
    uint8_t m_bPlatformStill[MAX_PLATFORMS] = {};
    uint8_t m_bPlatformLookHeld = 0;  // within a step whose evaluations share one look
    int m_iStacksInStep = -1;         // within a step: 1 when a sphere rests on another, else 0

    // Per moving body: its sphere index, -1 for the pitch.
    int m_iMovingSphere[MAX_MOVING] = {};

    // Per moving body: the orientation and step time last found to be a fixed point of
    // the orientation update at zero spin, as bits.
    struct StillOrientation
    {
        bool m_bValid = false;
        Quat m_qOrient = {};
        float m_fDt = 0.0f;
    };
    StillOrientation m_StillOrient[MAX_MOVING];

    // Stage increments h*a and h*alpha per moving body; reused by every step.
    Vec3 m_vK[4][MAX_MOVING] = {};
    Vec3 m_vL[4][MAX_MOVING] = {};

    // Handed out when a capacity is exhausted, so a caller that goes on after the
    // assertion writes into a record the world never reads.
    SphereBody m_SpareSphere;
    Box m_SpareBox;
    Cylinder m_SpareCylinder;
    Platform m_SparePlatform;
    ArcWall m_SpareArcWall;
};
