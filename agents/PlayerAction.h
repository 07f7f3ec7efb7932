// The eleven high-level actions every agent chooses from, and the names its debug
// lines print for them.
#pragma once

enum PlayerAction
{
    Intercept = 0,     // steer to the ball
    Retreat = 1,       // run to 1.5 R in front of the own goal line at z 0
    Defend = 2,        // move along z onto the line from the opponent through the ball
    Steal = 3,         // go for the ball, or beside the opponent when it is nearer
    KeepBallSafe = 4,  // move straight away from the opponent
    Advance = 5,       // run to 10 R in front of the attacked goal line at z 0
    Kick = 6,          // kick, no movement
    AimCenter = 7,     // turn the run towards the attacked goal at z 0
    AimZPos = 8,       // ... at z +6
    AimZNeg = 9,       // ... at z -6
    DoNothing = 10,    // no movement, no kick
};

constexpr int ACTION_COUNT = 11;

// Indexed by action value.
inline constexpr const char* g_ActionNames[ACTION_COUNT] = {
    "0 - Intercept",
    "1 - Retreat",
    "2 - Defend",
    "3 - Steal",
    "4 - KeepBallSafe",
    "5 - Advance",
    "6 - Kick",
    "7 - AimCenter",
    "8 - AimZPos",
    "9 - AimZNeg",
    "10 - DoNothing",
};

// The display name of any int, so a damaged value never indexes past the table.
inline const char* ActionName(int action)
{
    return (action >= 0 && action < ACTION_COUNT) ? g_ActionNames[action] : "?";
}
