// The configuration window's model driven by a scripted view over the real keyboard and
// controller devices: binding by pressing, a control serving one action, defaults,
// OK storing and Cancel not, and a store that fails keeping the window open to say so.
#include <gtest/gtest.h>

#include <SDL_scancode.h>

#include <deque>

#include "InputTestSupport.h"
#include "app/input/ActionMapEditor.h"
#include "platform/input/BufferedDevice.h"

namespace
{

// Offers a keyboard and one controller, both storing into the test's folder.
class DeviceSystem final : public InputSystem
{
public:
    // The devices keep using the store through the pointer given here, so it is built in the
    // initializer list, before the body creates them. On destruction the body releases both
    // devices while the store still exists.
    explicit DeviceSystem(const std::string& folder) : m_Store(folder)
    {
        m_pKeyboard = BufferedDevice::CreateKeyboard(&m_Store);
        InputDeviceInstance instance;
        instance.m_uDevType = INPUT_DEVICE_GAMEPAD;
        instance.m_guidInstance.m_uData1 = 5;
        instance.m_guidProduct.m_uData1 = 6;
        // The name the view should list for this device, checked by the controller test.
        std::snprintf(instance.m_szInstanceName, sizeof(instance.m_szInstanceName), "Pad 1");
        // The 0 is the device number that events must carry to reach this pad; the scripted axis
        // push uses the same one.
        m_pPad = BufferedDevice::CreateController(instance, 0, true, 6, 15, &m_Store);
    }
    ~DeviceSystem() override
    {
        m_pKeyboard->Release();
        m_pPad->Release();
    }
    // The order sets the indexes in the window: keyboard 0, controller 1. The number before the
    // context is how many devices are still to come, 1 and then 0.
    HRESULT EnumDevicesBySemantics(const char*, InputActionFormat*, InputEnumCallback callback, void* context,
                                   uint32_t) override
    {
        // One structure serves both calls and is overwritten for the second device, so a callback
        // has to copy what it wants to keep.
        InputDeviceInstance instance;
        m_pKeyboard->GetDeviceInfo(&instance);
        callback(&instance, m_pKeyboard, 0, 1, context);
        m_pPad->GetDeviceInfo(&instance);
        callback(&instance, m_pPad, 0, 0, context);
        return S_OK;
    }
    // Not needed here, since the tests run the editor directly on this system.
    HRESULT ConfigureDevices(InputConfigureCallback, InputConfigureParams*, uint32_t, void*) override { return E_NOTIMPL; }
    void HandleEvent(const InputEvent&) override {}

    UserMapStore m_Store;
    BufferedDevice* m_pKeyboard;
    BufferedDevice* m_pPad;
};

class ScriptedView final : public InputConfigView
{
public:
    bool Open(const InputConfigViewData&) override { return true; }
    // Plays one scripted input per call and keeps what the editor showed. The data is recorded
    // before the input is handed over, so m_Last reflects the frames before it, not the input just
    // given.
    bool Frame(const InputConfigViewData& data, InputConfigViewInput* input) override
    {
        m_Last = data;
        m_Hints.push_back(data.m_Hint);
        // A script that has run out presses Cancel. A window that failed to close on its last step
        // then ends instead of asking for frames forever.
        if (m_Frames.empty())
        {
            input->m_bCancel = true;
            return true;
        }
        *input = m_Frames.front();
        m_Frames.pop_front();
        return true;
    }
    void Close() override {}

    std::deque<InputConfigViewInput> m_Frames;
    InputConfigViewData m_Last;
    std::vector<std::string> m_Hints;  // one a frame
};

InputConfigViewInput Click(int row)
{
    InputConfigViewInput input;
    input.m_iBindRow = row;
    return input;
}

// A press without its release is enough, because binding acts on the press.
InputConfigViewInput Press(int sdlScanCode)
{
    InputConfigViewInput input;
    input.m_Events.push_back({INPUT_EVENT_KEY, 0, sdlScanCode, 1, false, false});
    return input;
}

// Takes a pointer to member so that one helper can press OK, Cancel or Defaults.
InputConfigViewInput Flag(bool InputConfigViewInput::*flag)
{
    InputConfigViewInput input;
    input.*flag = true;
    return input;
}

// These index both the view's rows and the game format's action array, so the two must keep the
// same order.
constexpr int ROW_P1_MOVE_LEFTRIGHT = 0, ROW_P1_LEFT = 5, ROW_P1_RIGHT = 6, ROW_P1_KICK_KEY = 9;

class ActionMapEditorTest : public ::testing::Test
{
protected:
    // A new editor for each run, over the same devices and store. What one run stored is what the
    // next one starts from.
    HRESULT Run(uint32_t flags = INPUT_CONFIGURE_EDIT)
    {
        InputConfigureParams params;
        params.m_uFormats = 1;
        params.m_pFormats = &m_Game.m_Format;
        ActionMapEditor editor(&m_View);
        return editor.Run(&m_System, params, flags);
    }
    // What a newly built keyboard map gives the action of a row.
    uint32_t StoredKey(int row)
    {
        // A separate format keeps the result free of what the editor left in m_Game. Build flags
        // of 0 let stored assignments win over the defaults.
        GameFormat fresh;
        // EXPECT, because the ASSERT macros need a function returning void.
        EXPECT_EQ(m_System.m_pKeyboard->BuildActionMap(&fresh.m_Format, nullptr, 0), S_OK);
        return fresh.m_Actions[row].m_uHow == INPUT_HOW_UNMAPPED ? INPUT_OBJ_NONE : fresh.m_Actions[row].m_uObjId;
    }

    // Declared before m_System, whose initializer asks it for the path. Members are destroyed in
    // reverse, so the folder outlives the devices and the store.
    TempFolder m_Folder;
    DeviceSystem m_System{m_Folder.Path()};
    GameFormat m_Game;
    ScriptedView m_View;
};

TEST_F(ActionMapEditorTest, PressingAKeyBindsItAndOkStoresIt)
{
    m_View.m_Frames = {Click(ROW_P1_KICK_KEY), Press(SDL_SCANCODE_RETURN), Flag(&InputConfigViewInput::m_bOk)};
    ASSERT_EQ(Run(), S_OK);
    // The event carries SDL's scan code for Return, 40, but the map holds the keyboard's own
    // object id, 0x1C. The device does the translation.
    EXPECT_EQ(StoredKey(ROW_P1_KICK_KEY), 0x1Cu);
    EXPECT_EQ(StoredKey(ROW_P1_LEFT), 0xCBu);
    EXPECT_EQ(m_View.m_Last.m_Rows[ROW_P1_KICK_KEY].m_Control, "Enter");
}

TEST_F(ActionMapEditorTest, CancelStoresNothing)
{
    m_View.m_Frames = {Click(ROW_P1_KICK_KEY), Press(SDL_SCANCODE_RETURN), Flag(&InputConfigViewInput::m_bCancel)};
    ASSERT_EQ(Run(), S_OK);
    // Checks that no file was written at all, which is stronger than finding the old key in it.
    // With nothing stored, the build below gives the default, Right Ctrl at 0x9D.
    EXPECT_FALSE(std::filesystem::exists(m_System.m_Store.PathFor(INPUT_ACTION_MAP_GUID)));
    EXPECT_EQ(StoredKey(ROW_P1_KICK_KEY), 0x9Du);
}

TEST_F(ActionMapEditorTest, AControlServesOneActionOfADevice)
{
    // Right arrow to "P1 Move Left": "P1 Move Right" loses it.
    m_View.m_Frames = {Click(ROW_P1_LEFT), Press(SDL_SCANCODE_RIGHT), Flag(&InputConfigViewInput::m_bOk)};
    ASSERT_EQ(Run(), S_OK);
    EXPECT_EQ(StoredKey(ROW_P1_LEFT), 0xCDu);
    // The key moves; the two actions do not swap. "P1 Move Right" ends with no control instead of
    // inheriting the left arrow.
    EXPECT_EQ(StoredKey(ROW_P1_RIGHT), INPUT_OBJ_NONE);
}

TEST_F(ActionMapEditorTest, AxisActionsTakeNoKeysAndEscKeepsTheBinding)
{
    // Driven step by step instead of through Run, so the state can be looked at between frames.
    m_View.m_Frames = {Click(ROW_P1_MOVE_LEFTRIGHT), Press(SDL_SCANCODE_X), Click(ROW_P1_KICK_KEY),
                       Press(SDL_SCANCODE_ESCAPE), Press(SDL_SCANCODE_X)};
    InputConfigureParams params;
    params.m_uFormats = 1;
    params.m_pFormats = &m_Game.m_Format;
    ActionMapEditor editor(&m_View);
    ASSERT_EQ(editor.Begin(&m_System, params, INPUT_CONFIGURE_EDIT), S_OK);
    InputConfigViewData data;
    // The click and the X key. X is ignored by the axis row, which goes on waiting for a control.
    for (int i = 0; i < 2; ++i)
    {
        InputConfigViewInput input;
        m_View.Frame(data, &input);
        editor.Apply(input);
    }
    editor.FillView(&data);
    EXPECT_TRUE(data.m_Rows[ROW_P1_MOVE_LEFTRIGHT].m_bBinding) << "a key does not bind an axis action";
    // Clicking the kick row moves the waiting there, Esc ends it, and the second X arrives when no
    // row is waiting and changes nothing.
    for (int i = 0; i < 3; ++i)
    {
        InputConfigViewInput input;
        m_View.Frame(data, &input);
        editor.Apply(input);
    }
    editor.FillView(&data);
    EXPECT_FALSE(data.m_Rows[ROW_P1_KICK_KEY].m_bBinding);
    EXPECT_EQ(data.m_Rows[ROW_P1_KICK_KEY].m_Control, "Right Ctrl") << "Esc left the binding as it was";
    EXPECT_EQ(data.m_Rows[ROW_P1_MOVE_LEFTRIGHT].m_Control, "");
    // Esc while binding ends the binding, not the window: neither OK nor Cancel was pressed.
    EXPECT_FALSE(editor.IsDone());
    EXPECT_EQ(editor.End(), S_OK);
}

TEST_F(ActionMapEditorTest, DefaultsPutTheDevicesDefaultMapBack)
{
    // A stored change first, then Defaults and OK undo it.
    m_View.m_Frames = {Click(ROW_P1_KICK_KEY), Press(SDL_SCANCODE_RETURN), Flag(&InputConfigViewInput::m_bOk)};
    ASSERT_EQ(Run(), S_OK);
    // Without this the final check would pass even if the first run had stored nothing for
    // Defaults to undo.
    ASSERT_EQ(StoredKey(ROW_P1_KICK_KEY), 0x1Cu);
    m_View.m_Frames = {Flag(&InputConfigViewInput::m_bDefaults), Flag(&InputConfigViewInput::m_bOk)};
    ASSERT_EQ(Run(), S_OK);
    EXPECT_EQ(StoredKey(ROW_P1_KICK_KEY), 0x9Du);
}

TEST_F(ActionMapEditorTest, AControllerBindsByItsOwnControls)
{
    InputConfigViewInput select;
    select.m_iSelectDevice = 1;
    InputConfigViewInput push;
    // Axis 3 of device 0, pushed almost to its end. A slight push would not count as a choice.
    push.m_Events.push_back({INPUT_EVENT_AXIS, 0, 3, 32000, false, false});
    m_View.m_Frames = {select, Click(ROW_P1_MOVE_LEFTRIGHT), push, Flag(&InputConfigViewInput::m_bOk)};
    ASSERT_EQ(Run(), S_OK);
    // Asks the pad directly, since StoredKey builds the keyboard's map.
    GameFormat fresh;
    ASSERT_EQ(m_System.m_pPad->BuildActionMap(&fresh.m_Format, nullptr, 0), S_OK);
    EXPECT_EQ(fresh.m_Actions[ROW_P1_MOVE_LEFTRIGHT].m_uObjId, INPUT_OBJ_AXIS_BASE + 3);
    EXPECT_EQ(m_View.m_Last.m_Devices, (std::vector<std::string>{"Keyboard", "Pad 1"}));
}

TEST_F(ActionMapEditorTest, AViewOnlyWindowBindsNothing)
{
    // The same script as the test that does bind, so the run's flags are the one difference. OK
    // still closes the window with success.
    m_View.m_Frames = {Click(ROW_P1_KICK_KEY), Press(SDL_SCANCODE_RETURN), Flag(&InputConfigViewInput::m_bOk)};
    ASSERT_EQ(Run(INPUT_CONFIGURE_DEFAULT), S_OK);
    EXPECT_EQ(StoredKey(ROW_P1_KICK_KEY), 0x9Du);
}

TEST_F(ActionMapEditorTest, AFailedStoreKeepsTheWindowOpenToSaySo)
{
    // A folder where the file should be: nothing can be stored.
    std::string path = m_System.m_Store.PathFor(INPUT_ACTION_MAP_GUID);
    std::filesystem::create_directory(path);
    const struct
    {
        const char* m_pszThen;
        bool InputConfigViewInput::*m_Then;
        HRESULT m_hrRun;
    } cases[] = {
        {"OK again", &InputConfigViewInput::m_bOk, E_FAIL},  // tried once more: still not stored
        {"Cancel", &InputConfigViewInput::m_bCancel, S_OK},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pszThen);
        // The view is shared by both cases, so the hints of the first must not add to the count in
        // the second.
        m_View.m_Hints.clear();
        m_View.m_Frames = {Click(ROW_P1_KICK_KEY), Press(SDL_SCANCODE_RETURN), Flag(&InputConfigViewInput::m_bOk),
                           Flag(c.m_Then)};
        testing::internal::CaptureStderr();
        EXPECT_EQ(Run(), c.m_hrRun);
        std::string messages = testing::internal::GetCapturedStderr();
        // Had the first OK closed the window, the fourth frame would still be in the queue.
        EXPECT_TRUE(m_View.m_Frames.empty()) << "the window closed on the second press, not the first";
        // Four scripted frames and no automatic Cancel after them. It is an ASSERT because index 3
        // is read next, the hint shown after the third frame's OK had failed.
        ASSERT_EQ(m_View.m_Hints.size(), 4u);
        EXPECT_EQ(m_View.m_Hints[3], "The assignments could not be saved: Is a directory. OK again closes.");
        EXPECT_NE(messages.find("Dravik: the input assignments could not be saved to " + path + ": Is a directory\n"),
                  std::string::npos)
            << messages;
        EXPECT_EQ(StoredKey(ROW_P1_KICK_KEY), 0x9Du);
        // The failed store must leave what stood at the path alone; the next case also depends on
        // the directory being there.
        EXPECT_TRUE(std::filesystem::is_directory(path));
    }
}

}  // namespace
