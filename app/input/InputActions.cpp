// The action table and the action format.
#include "app/input/InputActions.h"

#include <cstring>

// Holds the default actions and builds the format that maps devices to them. FillActionFormat
// copies the table into the caller's array, so mapping results are written there and the table
// stays constant. Player 1's A button has two rows with the same id, so either control triggers
// it; chip, lob and jump have ids but no row here.
const InputAction g_InputActions[INPUT_ACTION_COUNT] = {
    {INPUT_P1_MOVE_LEFTRIGHT, 0x22008201, 0, "P1 Move Left/Right", {}, 0, 0},
    {INPUT_P1_MOVE_INOUT, 0x22010202, 0, "P1 Move In/Out", {}, 0, 0},
    {INPUT_P1_A_BUTTON, 0x22000401, 0, "P1 A Button", {}, 0, 0},
    {INPUT_P2_MOVE_LEFTRIGHT, 0xFF03C201, 0, "P2 Move Left/Right", {}, 0, 0},
    {INPUT_P2_MOVE_INOUT, 0xFF03C202, 0, "P2 Move In/Out", {}, 0, 0},
    {INPUT_P1_MOVE_LEFT, 0x810004CB, 0, "P1 Move Left", {}, 0, 0},   // Left arrow
    {INPUT_P1_MOVE_RIGHT, 0x810004CD, 0, "P1 Move Right", {}, 0, 0}, // Right arrow
    {INPUT_P1_MOVE_IN, 0x810004C8, 0, "P1 Move In", {}, 0, 0},       // Up arrow
    {INPUT_P1_MOVE_OUT, 0x810004D0, 0, "P1 Move Out", {}, 0, 0},     // Down arrow
    {INPUT_P1_A_BUTTON, 0x8100049D, 0, "P1 A Button", {}, 0, 0},     // Right Ctrl
    {INPUT_P2_MOVE_LEFT, 0x8100041E, 0, "P2 Move Left", {}, 0, 0},   // A
    {INPUT_P2_MOVE_RIGHT, 0x81000420, 0, "P2 Move Right", {}, 0, 0}, // D
    {INPUT_P2_MOVE_IN, 0x81000411, 0, "P2 Move In", {}, 0, 0},       // W
    {INPUT_P2_MOVE_OUT, 0x8100041F, 0, "P2 Move Out", {}, 0, 0},     // S
    {INPUT_P2_A_BUTTON, 0x81000439, 0, "P2 A Button", {}, 0, 0},     // Space
};

void FillActionFormat(InputActionFormat* format, InputAction (&actions)[INPUT_ACTION_COUNT])
{
    *format = InputActionFormat{};
    for (int i = 0; i < INPUT_ACTION_COUNT; ++i)
        actions[i] = g_InputActions[i];
    format->m_uSize = 328;
    format->m_uActionSize = 40;
    // Four bytes for each action: 15 * 4 = 60.
    format->m_uDataSize = INPUT_ACTION_COUNT * 4;
    format->m_uNumActions = INPUT_ACTION_COUNT;
    // The format borrows the caller's array, which must outlive it.
    format->m_pActions = actions;
    format->m_guidActionMap = INPUT_ACTION_MAP_GUID;
    format->m_uGenre = INPUT_GENRE;
    format->m_uBufferSize = INPUT_BUFFER_SIZE;
    // ApplyEvent's factor of 0.01 relies on this range to reach -1 to 1.
    format->m_lAxisMin = INPUT_AXIS_MIN;
    format->m_lAxisMax = INPUT_AXIS_MAX;
    // One byte less than the field: the zeroed format supplies the terminator even for a name that
    // fills it.
    std::strncpy(format->m_szActionMap, INPUT_ACTION_MAP_NAME, sizeof(format->m_szActionMap) - 1);
}
