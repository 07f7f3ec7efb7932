// The game's actions: what each input means to the match, with its default control,
// and the one action format every device is mapped with.
#pragma once

#include "platform/input/InputTypes.h"

enum InputActionId
{
    INPUT_P1_MOVE_LEFTRIGHT = 1,
    INPUT_P1_MOVE_INOUT = 2,
    INPUT_P1_MOVE_IN = 3,
    INPUT_P1_MOVE_OUT = 4,
    INPUT_P1_MOVE_LEFT = 5,
    INPUT_P1_MOVE_RIGHT = 6,
    INPUT_P1_A_BUTTON = 7,
    INPUT_P1_CHIP_BUTTON = 8,
    INPUT_P1_LOB_BUTTON = 9,
    INPUT_P1_JUMP_BUTTON = 10,
    INPUT_P2_MOVE_LEFTRIGHT = 11,
    INPUT_P2_MOVE_INOUT = 12,
    INPUT_P2_MOVE_IN = 13,
    INPUT_P2_MOVE_OUT = 14,
    INPUT_P2_MOVE_LEFT = 15,
    INPUT_P2_MOVE_RIGHT = 16,
    INPUT_P2_A_BUTTON = 17,
    INPUT_P2_CHIP_BUTTON = 18,
    INPUT_P2_LOB_BUTTON = 19,
    INPUT_P2_JUMP_BUTTON = 20,
};

constexpr int INPUT_ACTION_COUNT = 15;
constexpr uint32_t INPUT_GENRE = 0x22000000;
constexpr uint32_t INPUT_BUFFER_SIZE = 16;
constexpr int32_t INPUT_AXIS_MIN = -100;
constexpr int32_t INPUT_AXIS_MAX = 100;
// The user's assignments are kept under this identifier.
constexpr InputGuid INPUT_ACTION_MAP_GUID = {0xE00B3C30, 0xB0FC, 0x4DE4, {0xA6, 0x77, 0x7F, 0xBE, 0x97, 0x98, 0x1A, 0x28}};
inline constexpr const char* INPUT_ACTION_MAP_NAME = "Varnhollow 4.0";

// The fifteen actions in map order; the mapping fields are left for the system to fill.
extern const InputAction g_InputActions[INPUT_ACTION_COUNT];

// Zeroes the format and fills it over the caller's copy of the actions (which the
// devices write their mapping into).
void FillActionFormat(InputActionFormat* format, InputAction (&actions)[INPUT_ACTION_COUNT]);
