// Capacities and tuning constants of the physics world and its collision pass, in one
// place. Lengths in world units, times in seconds, speeds per second.
#pragma once

// Fixed capacities: the arrays never grow, so a step allocates nothing.
constexpr int MAX_SPHERES = 10;    // players first, then the balls
constexpr int MAX_BOXES = 15;      // goal frames and zone markings
constexpr int MAX_CYLINDERS = 8;   // corner posts
constexpr int MAX_PLATFORMS = 11;  // platform 0 is the pitch
constexpr int MAX_ARC_WALLS = 4;   // goal nets; none are built in football
constexpr int MAX_MOVING = 350;    // bodies the integrator moves
constexpr int TRAIL_SLOTS = 5;     // slots 0..3 per player, slot 4 the active ball
constexpr int TRAIL_LENGTH = 30;   // points per trail, newest first
constexpr int TRAIL_BALL_SLOT = 4;
constexpr int PLATFORM_FACES = 6;  // floor, ceiling, x-min, x-max, z-min, z-max
constexpr int MAX_INPUT_SIDES = 4; // one input acceleration per player index

// Platform face indices.
constexpr int FACE_FLOOR = 0;
constexpr int FACE_CEILING = 1;
constexpr int FACE_X_MIN = 2;
constexpr int FACE_X_MAX = 3;
constexpr int FACE_Z_MIN = 4;
constexpr int FACE_Z_MAX = 5;

// One fixed integration step; every timer of the match counts in these.
constexpr float STEP_TIME = 0.01f;

// The integrator's weight of the stage sums (single-precision 1/6).
constexpr float RKN_SIXTH = 0.16666667f;

// Bodies farther than 6000 from the origin are parked out of the way.
constexpr float PARK_DISTANCE_SQ = 36000000.0f;
constexpr float PARK_POSITION = -1000.0f;

// Attraction strength of the (unused) pairwise inverse-square pull.
constexpr float ATTRACTION_STRENGTH = 5000.0f;
constexpr int ATTRACTION_PERIOD = 10;  // the pull acts on every tenth evaluation

// Floor contact: a sphere counts as resting within this margin above touching.
constexpr float REST_MARGIN = 0.01f;
// Normal velocity and acceleration below which a sphere may rest.
constexpr float REST_NORMAL_LIMIT = 0.01f;
// Squared sliding speed of the contact point above which friction slides.
constexpr float SLIDE_SPEED_SQ = 0.000001f;
// Squared speed below which a resting sphere counts as still.
constexpr float STILL_SPEED_SQ = 0.000001f;
// Sliding friction: at most 2 g; a solid sphere's contact point answers a tangential
// acceleration with 1 + 2.5 times its change.
constexpr float SLIDE_FRICTION_FACTOR = 2.0f;
constexpr float SLIDE_CONTACT_FACTOR = 3.5f;
// Rolling resistance as a fraction of gravity.
constexpr float ROLL_RESISTANCE = 0.01f;
// Spin friction about the contact normal: dead band and cap (fraction of g / inverse mass).
constexpr float SPIN_DEAD_BAND = 0.001f;
constexpr float SPIN_FRICTION_CAP = 0.5f;
// Moment of inertia of a solid sphere: I = m r^2 / 2.5.
constexpr float SPHERE_INERTIA_FACTOR = 2.5f;
// Friction on a spinning platform (never in football): the radial part follows the
// sphere's own contact velocity at this share.
constexpr float RADIAL_FRICTION_SHARE = 0.25f;
// A moving platform carries a sphere while their accelerations differ by more than
// the first and less than the second (times g).
constexpr float CARRY_MIN_DIFFERENCE = 0.001f;
constexpr float CARRY_MAX_DIFFERENCE = 3.0f;
// Colour fades advance by a fixed amount per call, whatever the step time.
constexpr float FADE_STEP = 0.01f;
// A sphere with this modifier is pinned: pushes move only its partner.
constexpr int MODIFIER_PINNED = 2;
// Platform spin drive of the (unused) spinning modes.
constexpr float PLATFORM_SPIN_ACCEL = 1.5f;
constexpr float PLATFORM_SPIN_LIMIT = 0.001f;  // a platform spinning slower counts as still
// Stacked spheres: gap, alignment and spin-exchange limits.
constexpr float STACK_GAP = 0.01f;
constexpr float STACK_ALIGN = 0.001f;
constexpr float STACK_SPIN_SHARE = 0.25f;
// Chain springs (unused): rest length, stiffness, damping.
constexpr float SPRING_REST_LENGTH = 5.0f;
constexpr float SPRING_STIFFNESS = 50.0f;
constexpr float SPRING_DAMPING = 20.0f;
// Spin-mode servo targets of modes 3, 4, 5.
constexpr float SPIN_TARGET_MODE4 = 3.5f;
constexpr float SPIN_TARGET_MODE5 = 6.0f;

// Inner-radius factor of the five tube shapes (the renderer's meshes use the same).
constexpr int CYLINDER_SHAPES = 5;
constexpr float CYLINDER_INNER_RATIO[CYLINDER_SHAPES] = {0.76744f, 0.9029f, 0.9422f, 0.83333f, 0.86111f};

// ---- Collision pass ----

// Every push leaves the bodies this far beyond touching.
constexpr float CONTACT_SEPARATION = 0.001f;
// Restitutions: sphere-sphere impacts are perfectly elastic; floors are deader than walls.
constexpr float SPHERE_RESTITUTION = 1.0f;
constexpr float WALL_RESTITUTION = 0.725f;
constexpr float FLOOR_RESTITUTION = 0.55f;
constexpr float SOFT_RESTITUTION = 0.3f;
constexpr float TARGET_RESTITUTION = 0.2f;
// A surface normal with a larger y component counts as a floor.
constexpr float FLOOR_NORMAL_Y = 0.1f;
// Closing speed along the normal (relative velocity dot centre difference) that
// makes a pair of spheres respond.
constexpr float APPROACH_LIMIT = -0.01f;
// Sphere entries from this position on are sorted by z and cut off by z gap.
constexpr int SORTED_FROM = 4;
constexpr float Z_CUTOFF = 5.0f;  // larger than two ball radii
// A sphere below this height is out of play.
constexpr float REMOVE_HEIGHT = -900.0f;
// Player-player bump: closing speed times 0.04 above 0.3 (speed above 7.5).
constexpr float BUMP_TIME = 0.333333f;
constexpr float BUMP_SCALE = 0.04f;
constexpr float BUMP_THRESHOLD = 0.3f;
// Spin shared along the normal between two spheres.
constexpr float SPIN_EXCHANGE = 0.25f;
// Friction impulses as fractions of the normal impulse, with their squared
// sliding-speed thresholds.
constexpr float SPHERE_FRICTION = 0.01f;
constexpr float SPHERE_FRICTION_SPEED_SQ = 0.0001f;
constexpr float SURFACE_FRICTION = 0.1f;
constexpr float SURFACE_FRICTION_SPEED_SQ = 0.01f;
// A surface contact responds only while the sphere moves into the plane faster than this.
constexpr float LEAVING_SPEED = 0.01f;
// Floor contacts slower than this along the normal rest instead of bouncing.
constexpr float GENTLE_LANDING = 0.5f;
// Points scored for hitting a target sphere (a kind nothing in football creates).
constexpr int TARGET_POINTS = 10000;
// Pending slam: the upward kick and the camera shake it starts.
constexpr float SLAM_RISE_SPEED = 10.0f;
constexpr float SLAM_SHAKE_TIME = 0.3f;
// Goal mouth: 30 wide (|coordinate| < 15) and 11 high in the middle of an end wall.
constexpr float GOAL_HALF_WIDTH = 15.0f;
constexpr float GOAL_HEIGHT = 11.0f;
// Cylinder top tests: slack on the squared radii and the top height.
constexpr float CYLINDER_RING_SLACK = 0.01f;
constexpr float CYLINDER_TOP_SLACK = 0.01f;
// Rim and floor-edge tests reach this fraction of the radius beyond a surface.
constexpr float RIM_REACH = 0.99f;
// The low-box rule's extra clearance.
constexpr float LOW_BOX_CLEARANCE = 0.01f;
// Arc-wall sampling: angles 314.15927 / k for k = 1..49.
constexpr float ARC_ANGLE_BASE = 314.15927f;
constexpr int ARC_SAMPLES = 49;
