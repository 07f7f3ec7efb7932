// A sphere of the physics world: a player or a ball, with the contact, possession and
// scoring facts that the collision pass, the match and the renderer share.
#pragma once

#include <cstdint>

#include "physics/ColorFade.h"
#include "physics/PhysicsConstants.h"
#include "physics/RigidBody.h"

// The kind of a sphere. Only players, neutral (the creation default) and balls occur
// in football; the others are known to the records and the renderer.
enum BodyKind
{
    BODY_PLAYER = 0,    // takes its side's input, speed-capped, takes the ball on touch
    BODY_CYCLING = 1,
    BODY_NEUTRAL = 2,
    BODY_GREY = 3,
    BODY_BALL = 4,      // free of the speed cap, carried by its holder
    BODY_UNCAPPED = 5,
    BODY_TARGET = 6,
};

// Number of countdown timers besides the bump timer.
constexpr int SPHERE_EXTRA_TIMERS = 5;
constexpr int SPHERE_EXTRA_MODIFIERS = 3;
// m_iLinked of a sphere that is linked to nothing.
constexpr int SPHERE_UNLINKED = 10;

struct SphereBody : RigidBody
{
    int m_iPlatform = 0;        // platform whose floor the force model tests
    int m_iRestingOn = -1;      // sphere this one sits on, -1 none
    int m_iLastToucher = -1;    // ball: player who last took or kicked it
    int m_iGoalOwner = -1;      // ball: owner of the goal mouth it last passed
    int m_iTouchOwner = -1;
    int m_bScored = 0;          // the active ball's goal has been counted
    float m_fTouchTime = 0.0f;  // seconds since the touch owner was set
    float m_fKickAge = 0.0f;    // minus the seconds since the last kick
    float m_fBumpTime = 0.0f;   // seconds left of a player-player bump
    int m_iLastCollided = -1;   // sphere collided with in the current pass
    uint8_t m_bInsideCylinder[MAX_CYLINDERS] = {};  // over that tube's hole at its last test
    int m_iFloorSide[MAX_PLATFORMS] = {};           // step start above that floor plane
    int m_bOverPlatform[MAX_PLATFORMS] = {};        // centre within that platform's walls
    int m_bInsidePlatform[MAX_PLATFORMS] = {};      // inside that platform's box (shadows)
    float m_fFaceDist[MAX_PLATFORMS][PLATFORM_FACES] = {};  // signed distances to the faces
    SphereBody* m_pHolder = nullptr;  // ball: the player holding it
    int m_iOwnGoals = 0;
    int m_iKind = BODY_NEUTRAL;
    int m_iScore = 0;
    int m_iModifier = 0;        // tether, attractor...; 2 pins a sphere; never set here
    float m_fPhase = 0.0f;      // random phase in [0, 1] drawn at creation
    int m_iBounces = 0;         // ball: wall and post contacts since last taken or kicked
    uint8_t m_bTouchedSurface = 0;  // touched a box, cylinder or wall in the current pass
    ColorFade m_Colour;

    // Mechanics that nothing in football starts; they keep their creation values.
    float m_fLandingTime = 0.0f;                    // holds a landing sphere on the floor
    float m_fTimers[SPHERE_EXTRA_TIMERS] = {};      // counted down with the bump timer
    int m_iLinked = 0;                              // linked sphere of a target
    uint8_t m_bNoGravity = 0;
    int m_iModifiers[SPHERE_EXTRA_MODIFIERS] = {};
    uint8_t m_bHover = 0;
    uint8_t m_bLift = 0;
    uint8_t m_bSlamPending = 0;                     // consumed by the next surface contact
    int m_iGotBallCount = 0;                        // balls won, for the training set-ups
    uint8_t m_bKicked = 0;                          // set by every kick
    int m_iKickCount = 0;                           // kicks counted with the kicked flag
};
