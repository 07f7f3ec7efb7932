// The game's input read against scripted devices: the merge, the signs, the ten events
// a frame, the buttons' 0x80, clearing, side 2, and the faults around configuration
// and removed controllers.
#include <gtest/gtest.h>

#include "FakeInput.h"
#include "app/input/GameInput.h"
#include "match/MatchGlobals.h"
#include "platform/window/GameWindow.h"

namespace
{

struct Push
{
    int m_iDevice;
    uint32_t m_uAction;
    int32_t m_lValue;
};

struct Expect
{
    float m_fStickX1, m_fStickZ1;
    int m_iKick1;
    float m_fStickX2, m_fStickZ2;
    int m_iKick2;
};

struct Frame
{
    std::vector<Push> m_Pushes;
    bool m_bClearFirst;
    Expect m_Expect;
};

struct Case
{
    const char* m_pszName;
    std::vector<Frame> m_Frames;
};

constexpr int KEYBOARD = 0, PAD1 = 1, PAD2 = 2;

std::vector<Push> KickBurst()
{
    // Ten alternating kick events ending released, then an eleventh press.
    std::vector<Push> pushes;
    for (int i = 0; i < 10; ++i)
        pushes.push_back({KEYBOARD, INPUT_P1_A_BUTTON, i % 2 == 0 ? 0x80 : 0});
    pushes.push_back({KEYBOARD, INPUT_P1_A_BUTTON, 0x80});
    return pushes;
}

const Case CASES[] = {
    {"a held Left beats a stick half right",
     {{{{KEYBOARD, INPUT_P1_MOVE_LEFT, 0x80}, {PAD1, INPUT_P1_MOVE_LEFTRIGHT, 50}}, false, {-1, 0, 0, 0, 0, 0}}}},
    {"a stick half right beats nothing, and the key wins from an earlier device too",
     {{{{PAD1, INPUT_P1_MOVE_LEFTRIGHT, 50}}, false, {0.5f, 0, 0, 0, 0, 0}},
      {{{KEYBOARD, INPUT_P1_MOVE_LEFT, 0x80}}, false, {-1, 0, 0, 0, 0, 0}}}},
    {"two controllers at -0.4 and 0.7 give 0.7",
     {{{{PAD1, INPUT_P1_MOVE_LEFTRIGHT, 40}, {PAD2, INPUT_P1_MOVE_LEFTRIGHT, -70}}, false, {-0.7f, 0, 0, 0, 0, 0}}}},
    {"+100 on left/right is stick x +1, on in/out stick z -1",
     {{{{PAD1, INPUT_P1_MOVE_LEFTRIGHT, 100}, {PAD1, INPUT_P1_MOVE_INOUT, 100}}, false, {1, -1, 0, 0, 0, 0}}}},
    {"the in and out keys, out after in releases",
     {{{{KEYBOARD, INPUT_P1_MOVE_IN, 0x80}, {KEYBOARD, INPUT_P1_MOVE_OUT, 0x80}}, false, {0, 1, 0, 0, 0, 0}},
      {{{KEYBOARD, INPUT_P1_MOVE_IN, 0}}, false, {0, -1, 0, 0, 0, 0}}}},
    {"eleven events: ten now, the eleventh next frame",
     {{KickBurst(), false, {0, 0, 0, 0, 0, 0}}, {{}, false, {0, 0, 255, 0, 0, 0}}}},
    {"0x81 counts as released",
     {{{{KEYBOARD, INPUT_P1_A_BUTTON, 0x81}}, false, {0, 0, 0, 0, 0, 0}},
      {{{KEYBOARD, INPUT_P1_A_BUTTON, 0x80}, {KEYBOARD, INPUT_P1_A_BUTTON, 0x81}}, false, {0, 0, 0, 0, 0, 0}}}},
    {"a held Right Ctrl stays 255 until released",
     {{{{KEYBOARD, INPUT_P1_A_BUTTON, 0x80}}, false, {0, 0, 255, 0, 0, 0}},
      {{}, false, {0, 0, 255, 0, 0, 0}},
      {{}, false, {0, 0, 255, 0, 0, 0}},
      {{{KEYBOARD, INPUT_P1_A_BUTTON, 0}}, false, {0, 0, 0, 0, 0, 0}}}},
    {"a held Right Ctrl ends at a clear (pause, resume, new match)",
     {{{{KEYBOARD, INPUT_P1_A_BUTTON, 0x80}}, false, {0, 0, 255, 0, 0, 0}}, {{}, true, {0, 0, 0, 0, 0, 0}}}},
    {"player 2's actions feed side 2",
     {{{{KEYBOARD, INPUT_P2_MOVE_LEFT, 0x80}, {KEYBOARD, INPUT_P2_MOVE_IN, 0x80}, {KEYBOARD, INPUT_P2_A_BUTTON, 0x80},
        {PAD1, INPUT_P2_MOVE_INOUT, -60}},
       false,
       {0, 0, 0, -1, 1, 255}}}},
    {"player 2's axes from a controller's second stick",
     {{{{PAD1, INPUT_P2_MOVE_LEFTRIGHT, -30}, {PAD1, INPUT_P2_MOVE_INOUT, 100}}, false, {0, 0, 0, -0.3f, -1, 0}}}},
};

class FakeHost final : public InputHost
{
public:
    bool IsFullscreen() const override { return m_bFullscreen; }
    void SwitchWindowMode() override
    {
        m_Log.push_back("window");
        m_bFullscreen = false;
    }
    void SetPaused(bool paused) override
    {
        m_Log.push_back(paused ? "pause" : "resume");
        if (m_pInput != nullptr)
            m_pInput->ClearInput();
    }
    bool m_bFullscreen = false;
    GameInput* m_pInput = nullptr;
    std::vector<std::string> m_Log;
};

class GameInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_World.Add("Keyboard", INPUT_DEVICE_KEYBOARD);
        m_World.Add("Pad 1");
        m_World.Add("Pad 2");
        m_Host.m_pInput = &m_Input;
    }
    void TearDown() override { g_AgentKind[0] = NO_AI; }

    void Read() { m_Input.ReadInput(m_Input.GetMergedInput()); }

    FakeInputWorld m_World;
    ControllerState m_Controllers[4] = {};
    FakeHost m_Host;
    GameInput m_Input{m_Controllers, m_World.Factory(), &m_Host};
};

TEST_F(GameInputTest, ReadsTheDevicesIntoTheHumanSides)
{
    for (const Case& c : CASES)
    {
        SCOPED_TRACE(c.m_pszName);
        FakeInputWorld world;
        world.Add("Keyboard", INPUT_DEVICE_KEYBOARD);
        world.Add("Pad 1");
        world.Add("Pad 2");
        ControllerState controllers[4] = {};
        controllers[0].m_bDeadZone = controllers[1].m_bDeadZone = true;
        GameInput input(controllers, world.Factory(), nullptr);
        ASSERT_EQ(input.InitInput(this, 0), S_OK);
        int frame = 0;
        for (const Frame& f : c.m_Frames)
        {
            SCOPED_TRACE(frame++);
            if (f.m_bClearFirst)
                input.ClearInput();
            for (const Push& p : f.m_Pushes)
                world.m_Devices[p.m_iDevice]->Push(p.m_uAction, p.m_lValue);
            input.ReadInput(input.GetMergedInput());
            const Expect& e = f.m_Expect;
            EXPECT_FLOAT_EQ(controllers[0].m_fStickX, e.m_fStickX1);
            EXPECT_FLOAT_EQ(controllers[0].m_fStickZ, e.m_fStickZ1);
            EXPECT_EQ(controllers[0].m_iKickButton, e.m_iKick1);
            EXPECT_FLOAT_EQ(controllers[1].m_fStickX, e.m_fStickX2);
            EXPECT_FLOAT_EQ(controllers[1].m_fStickZ, e.m_fStickZ2);
            EXPECT_EQ(controllers[1].m_iKickButton, e.m_iKick2);
        }
        EXPECT_TRUE(controllers[0].m_bDeadZone) << "the match's switch is not the input's";
        EXPECT_EQ(controllers[2].m_iKickButton, 0);
    }
}

TEST_F(GameInputTest, WithSide1AnAgentSide2TakesPlayer1sControls)
{
    ASSERT_EQ(m_Input.InitInput(this, 0), S_OK);
    g_AgentKind[0] = FSM3;
    m_World.m_Devices[KEYBOARD]->Push(INPUT_P1_A_BUTTON, 0x80);
    m_World.m_Devices[KEYBOARD]->Push(INPUT_P2_MOVE_LEFT, 0x80);
    Read();
    EXPECT_EQ(m_Controllers[1].m_iKickButton, 255);
    EXPECT_FLOAT_EQ(m_Controllers[1].m_fStickX, 0.0f);
}

TEST_F(GameInputTest, WithNoInputSystemBothHumanSidesReadZero)
{
    m_World.m_hrCreate = E_FAIL;
    m_Controllers[0].m_fStickX = 0.5f;
    m_Controllers[1].m_iKickButton = 255;
    EXPECT_EQ(m_Input.InitInput(this, 0), E_FAIL);
    ASSERT_NE(m_Input.GetInputMapper(), nullptr) << "the manager stays, with no devices";
    Read();
    EXPECT_FLOAT_EQ(m_Controllers[0].m_fStickX, 0.0f);
    EXPECT_EQ(m_Controllers[1].m_iKickButton, 0);
    m_Input.ConfigureInput();  // nothing to configure, nothing breaks
    m_Input.ClearInput();
}

TEST_F(GameInputTest, NothingHappensWithoutAManager)
{
    m_Controllers[0].m_fStickX = 0.5f;
    Read();
    EXPECT_FLOAT_EQ(m_Controllers[0].m_fStickX, 0.5f);
}

TEST_F(GameInputTest, EachAttachedDeviceGetsTheDeadZoneAndAZeroedRecord)
{
    ASSERT_EQ(m_Input.InitInput(this, 1), S_OK);
    EXPECT_FALSE(m_Input.GetInputMapper()->GetResetToDefaults()) << "cleared after a successful open";
    InputDeviceSlot* slots = nullptr;
    int count = 0;
    ASSERT_EQ(m_Input.GetInputMapper()->ListDevices(&slots, &count), S_OK);
    ASSERT_EQ(count, 3);
    for (int i = 0; i < count; ++i)
    {
        EXPECT_EQ(m_World.m_Devices[i]->m_uDeadZone, 500u);
        auto* state = static_cast<DeviceActionState*>(slots[i].m_pState);
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->m_fLateral[0], 0.0f);
        EXPECT_EQ(state->m_iKickButton[1], 0);
    }
    EXPECT_EQ(m_World.m_Devices[0]->m_uBuildFlags, INPUT_BUILD_HWDEFAULTS) << "the first open used the defaults";
}

TEST_F(GameInputTest, ClearingDropsTheStateAndLeavesTheControllerRecords)
{
    ASSERT_EQ(m_Input.InitInput(this, 0), S_OK);
    m_World.m_Devices[PAD1]->Push(INPUT_P1_MOVE_LEFTRIGHT, 100);
    Read();
    ASSERT_FLOAT_EQ(m_Controllers[0].m_fStickX, 1.0f);
    m_Input.ClearInput();
    EXPECT_FLOAT_EQ(m_Controllers[0].m_fStickX, 1.0f) << "rewritten by the next read, not by the clear";
    EXPECT_EQ(m_Input.GetMergedInput()->m_fLateral[0], 0.0f);
    EXPECT_FALSE(m_World.m_Devices[PAD1]->m_bAcquired);
    Read();
    EXPECT_FLOAT_EQ(m_Controllers[0].m_fStickX, 0.0f);
    EXPECT_TRUE(m_World.m_Devices[PAD1]->m_bAcquired) << "acquired again by the read";
}

TEST_F(GameInputTest, ARemovedControllerLeavesTheMerge)
{
    ASSERT_EQ(m_Input.InitInput(this, 0), S_OK);
    m_World.m_Devices[PAD2]->Push(INPUT_P1_MOVE_LEFTRIGHT, -70);
    Read();
    ASSERT_FLOAT_EQ(m_Controllers[0].m_fStickX, -0.7f);
    m_World.m_Devices[PAD2]->m_bUnplugged = true;
    Read();
    EXPECT_FLOAT_EQ(m_Controllers[0].m_fStickX, 0.0f);
}

TEST_F(GameInputTest, ConfiguringLeavesFullScreenPausesAndGivesFreshRecords)
{
    ASSERT_EQ(m_Input.InitInput(this, 0), S_OK);
    m_Host.m_bFullscreen = true;
    m_World.m_Devices[PAD1]->Push(INPUT_P1_MOVE_LEFTRIGHT, 100);
    Read();
    m_Input.ConfigureInput();
    EXPECT_EQ(m_Host.m_Log, (std::vector<std::string>{"window", "pause", "resume"}));
    EXPECT_EQ(m_World.m_iEnumerations, 2);
    EXPECT_EQ(m_World.m_uConfigureFlags, INPUT_CONFIGURE_EDIT);
    Read();
    EXPECT_FLOAT_EQ(m_Controllers[0].m_fStickX, 0.0f);
}

// A failed configuration enumerates nothing anew; the devices must still have a record
// each, or the next read would write through a freed one.
TEST_F(GameInputTest, AFailedConfigurationLeavesEveryDeviceARecord)
{
    ASSERT_EQ(m_Input.InitInput(this, 0), S_OK);
    m_World.m_hrConfigure = E_FAIL;
    m_World.m_Devices[PAD1]->Push(INPUT_P1_MOVE_LEFTRIGHT, 100);
    Read();
    m_Input.ConfigureInput();
    EXPECT_EQ(m_World.m_iEnumerations, 1);
    InputDeviceSlot* slots = nullptr;
    int count = 0;
    ASSERT_EQ(m_Input.GetInputMapper()->ListDevices(&slots, &count), S_OK);
    ASSERT_EQ(count, 3);
    for (int i = 0; i < count; ++i)
    {
        ASSERT_NE(slots[i].m_pState, nullptr);
        EXPECT_EQ(static_cast<DeviceActionState*>(slots[i].m_pState)->m_fLateral[0], 0.0f);
    }
    Read();
    EXPECT_FLOAT_EQ(m_Controllers[0].m_fStickX, 0.0f);
    m_World.m_Devices[PAD1]->Push(INPUT_P1_MOVE_LEFTRIGHT, -100);
    Read();
    EXPECT_FLOAT_EQ(m_Controllers[0].m_fStickX, -1.0f);
}

TEST_F(GameInputTest, ShutdownReleasesEveryDevice)
{
    ASSERT_EQ(m_Input.InitInput(this, 0), S_OK);
    m_Input.ShutdownInput();
    EXPECT_EQ(m_Input.GetInputMapper(), nullptr);
    for (const auto& device : m_World.m_Devices)
        EXPECT_EQ(device->m_uRefs, 1u);
    m_Input.ShutdownInput();
}

TEST_F(GameInputTest, ControllerMessagesAreTheInputsAloneKeysGoOnToTheFramework)
{
    struct Row
    {
        WindowMessageType m_Type;
        bool m_bConsumed;
    };
    const Row rows[] = {
        {WINDOW_MSG_KEYDOWN, false},           {WINDOW_MSG_KEYUP, false},
        {WINDOW_MSG_ACTIVATE, false},          {WINDOW_MSG_DEACTIVATE, false},
        {WINDOW_MSG_CONTROLLER_AXIS, true},    {WINDOW_MSG_CONTROLLER_BUTTON, true},
        {WINDOW_MSG_CONTROLLER_ADDED, true},   {WINDOW_MSG_CONTROLLER_REMOVED, true},
        {WINDOW_MSG_SIZE, false},              {WINDOW_MSG_COMMAND, false},
    };
    ASSERT_EQ(m_Input.InitInput(this, 0), S_OK);
    for (const Row& row : rows)
    {
        WindowMessage message = {};
        message.m_Type = row.m_Type;
        EXPECT_EQ(m_Input.HandleMessage(message), row.m_bConsumed) << row.m_Type;
    }
}

}  // namespace
