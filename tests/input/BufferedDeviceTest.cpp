// The real keyboard and controller devices fed by hand: default maps, dead zone and
// scaling, change-only events, focus, the overflow rule, clearing, unplugging, and the
// user's stored assignments.
#include <gtest/gtest.h>

#include <SDL_scancode.h>

#include <map>

#include "InputTestSupport.h"
#include "platform/input/BufferedDevice.h"

namespace
{

// Devices are reference counted, so the smart pointer gives back its reference with Release
// instead of deleting the object.
struct Released
{
    void operator()(BufferedDevice* device) const { device->Release(); }
};
using DevicePtr = std::unique_ptr<BufferedDevice, Released>;

InputEvent Key(int sdlScanCode, bool down, bool repeat = false)
{
    InputEvent event;
    event.m_Type = INPUT_EVENT_KEY;
    event.m_iControl = sdlScanCode;
    event.m_iValue = down ? 1 : 0;
    event.m_bRepeat = repeat;
    return event;
}

// The raw flag tells which interface an event came from: set for a plain joystick, clear for a
// mapped game controller. A device accepts just its own kind.
InputEvent Axis(int device, int axis, int value, bool raw = false)
{
    return {INPUT_EVENT_AXIS, device, axis, value, false, raw};
}

InputEvent Button(int device, int button, bool down, bool raw = false)
{
    return {INPUT_EVENT_BUTTON, device, button, down ? 1 : 0, false, raw};
}

// Prepares a device as the manager and the game do: shared foreground level, the dead
// zone, the map built and set, and the window in front.
void Prepare(BufferedDevice* device, InputActionFormat* format, uint32_t buildFlags = INPUT_BUILD_HWDEFAULTS)
{
    // An ASSERT that fails in here leaves this function alone, not the calling test. Focus comes
    // last, and the device is not acquired yet: that is left to the test or to Take.
    ASSERT_EQ(device->SetCooperativeLevel(nullptr, INPUT_COOP_NONEXCLUSIVE | INPUT_COOP_FOREGROUND), S_OK);
    // In ten-thousandths of the full push: 500 is 5 percent, or about 1638 of 32767.
    ASSERT_EQ(device->SetProperty(INPUT_PROP_DEADZONE, 500), S_OK);
    ASSERT_EQ(device->BuildActionMap(format, nullptr, buildFlags), S_OK);
    ASSERT_EQ(device->SetActionMap(format, nullptr, 0), S_OK);
    device->SetFocus(true);
}

// Acquires first, as a game would each frame, and leaves a refusal to show up in the read that
// follows. The count goes in as the room available and comes back as the number of events
// delivered, which are then gone from the device.
std::vector<InputObjectData> Take(BufferedDevice* device, uint32_t count = 16, HRESULT* result = nullptr)
{
    device->Acquire();
    std::vector<InputObjectData> data(count);
    HRESULT hr = device->GetDeviceData(sizeof(InputObjectData), data.data(), &count, 0);
    if (result != nullptr)
        *result = hr;
    // A buffer overflow is a success code, so its events are kept; a failed read returns an empty
    // list.
    data.resize(GfxSucceeded(hr) ? count : 0);
    return data;
}

DevicePtr MakePad(bool mapped = true)
{
    InputDeviceInstance instance;
    instance.m_uDevType = INPUT_DEVICE_GAMEPAD;
    instance.m_guidInstance.m_uData1 = 77;
    instance.m_guidProduct.m_uData1 = 78;
    std::snprintf(instance.m_szInstanceName, sizeof(instance.m_szInstanceName), "Pad");
    // The 3 is the device number that the Axis and Button events in these tests carry. There is no
    // store, so a pad made here has just its default map.
    return DevicePtr(BufferedDevice::CreateController(instance, 3, mapped, 6, 15, nullptr));
}

TEST(BufferedDeviceTest, TheKeyboardsDefaultKeysCarryTheirActions)
{
    struct Row
    {
        int m_iSdl;
        uint32_t m_uAction;
    };
    // Player one has the arrows and Right Ctrl, player two W, A, S, D and Space.
    const Row rows[] = {
        {SDL_SCANCODE_LEFT, INPUT_P1_MOVE_LEFT}, {SDL_SCANCODE_RIGHT, INPUT_P1_MOVE_RIGHT},
        {SDL_SCANCODE_UP, INPUT_P1_MOVE_IN},     {SDL_SCANCODE_DOWN, INPUT_P1_MOVE_OUT},
        {SDL_SCANCODE_RCTRL, INPUT_P1_A_BUTTON}, {SDL_SCANCODE_A, INPUT_P2_MOVE_LEFT},
        {SDL_SCANCODE_D, INPUT_P2_MOVE_RIGHT},   {SDL_SCANCODE_W, INPUT_P2_MOVE_IN},
        {SDL_SCANCODE_S, INPUT_P2_MOVE_OUT},     {SDL_SCANCODE_SPACE, INPUT_P2_A_BUTTON},
    };
    GameFormat game;
    DevicePtr keyboard(BufferedDevice::CreateKeyboard(nullptr));
    Prepare(keyboard.get(), &game.m_Format);
    ASSERT_EQ(keyboard->Acquire(), S_OK);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.m_uAction);
        keyboard->Feed(Key(row.m_iSdl, true));
        // Released again, so each row begins with every key at rest and yields exactly a press and
        // a release.
        keyboard->Feed(Key(row.m_iSdl, false));
        std::vector<InputObjectData> events = Take(keyboard.get());
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].m_uAppData, row.m_uAction);
        EXPECT_EQ(events[0].m_uData, 0x80u);
        EXPECT_EQ(events[1].m_uData, 0u);
    }
    keyboard->Feed(Key(SDL_SCANCODE_Q, true));  // no action: no event
    EXPECT_TRUE(Take(keyboard.get()).empty());
}

TEST(BufferedDeviceTest, AControllersSticksAndFirstButtonTakeTheAxisActions)
{
    struct Row
    {
        bool m_bAxis;
        int m_iIndex;
        uint32_t m_uAction;  // 0: unmapped
    };
    const Row rows[] = {
        {true, 0, INPUT_P1_MOVE_LEFTRIGHT}, {true, 1, INPUT_P1_MOVE_INOUT}, {true, 2, INPUT_P2_MOVE_LEFTRIGHT},
        {true, 3, INPUT_P2_MOVE_INOUT},     {true, 4, 0},                   {false, 0, INPUT_P1_A_BUTTON},
        {false, 1, 0},
    };
    // Both kinds of pad must give the same default map. They differ in the raw flag of the events
    // they listen to, hence !mapped throughout.
    for (bool mapped : {true, false})
    {
        SCOPED_TRACE(mapped ? "game controller" : "plain joystick");
        GameFormat game;
        DevicePtr pad = MakePad(mapped);
        Prepare(pad.get(), &game.m_Format);
        ASSERT_EQ(pad->Acquire(), S_OK);
        for (const Row& row : rows)
        {
            SCOPED_TRACE(row.m_iIndex);
            pad->Feed(row.m_bAxis ? Axis(3, row.m_iIndex, 32767, !mapped) : Button(3, row.m_iIndex, true, !mapped));
            pad->Feed(row.m_bAxis ? Axis(3, row.m_iIndex, 0, !mapped) : Button(3, row.m_iIndex, false, !mapped));
            std::vector<InputObjectData> events = Take(pad.get());
            // Axis 4 and button 1 exist but carry no action, so moving them must leave the buffer
            // empty.
            if (row.m_uAction == 0)
            {
                EXPECT_TRUE(events.empty());
                continue;
            }
            ASSERT_EQ(events.size(), 2u);
            EXPECT_EQ(events[0].m_uAppData, row.m_uAction);
            EXPECT_EQ(events[0].m_uData, row.m_bAxis ? 100u : 0x80u);
        }
        // The other interface's events of the same device, and other devices', are not its own.
        pad->Feed(Button(3, 0, true, mapped));
        pad->Feed(Button(4, 0, true, !mapped));
        EXPECT_TRUE(Take(pad.get()).empty());
    }
}

TEST(BufferedDeviceTest, AxesReadZeroInsideTheDeadZoneAndStretchBeyondIt)
{
    struct Row
    {
        int m_iRaw;
        int32_t m_lValue;
    };
    // Beyond the dead zone the rest of the travel is stretched over 0 to 100. For 16384 that is
    // (16384 - 1638) / (32767 - 1638), or 47.4, giving 47; 24576 gives 73.7 and so 74. Without the
    // stretch 3277 would read 10 instead of 5.
    const Row rows[] = {
        {1000, 0},     {1638, 0},   {-1638, 0}, {16384, 47}, {-16384, -47},
        {32767, 100},  {-32768, -100}, {3277, 5}, {24576, 74},
    };
    GameFormat game;
    DevicePtr pad = MakePad();
    Prepare(pad.get(), &game.m_Format);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.m_iRaw);
        // Scales to about 11, which none of the rows expects. The Take after it empties the buffer
        // before the row's own value is fed.
        pad->Feed(Axis(3, 0, 5000));  // off any row's value, so each row is a change
        Take(pad.get());
        pad->Feed(Axis(3, 0, row.m_iRaw));
        std::vector<InputObjectData> events = Take(pad.get());
        ASSERT_EQ(events.size(), 1u);
        // The event field is unsigned, so a push to the left has to be cast back to read as
        // negative.
        EXPECT_EQ(static_cast<int32_t>(events[0].m_uData), row.m_lValue);
    }
}

TEST(BufferedDeviceTest, OnlyChangesMakeEvents)
{
    GameFormat game;
    DevicePtr keyboard(BufferedDevice::CreateKeyboard(nullptr));
    Prepare(keyboard.get(), &game.m_Format);
    keyboard->Acquire();
    keyboard->Feed(Key(SDL_SCANCODE_RCTRL, true));
    keyboard->Feed(Key(SDL_SCANCODE_RCTRL, true, true));  // auto-repeat
    keyboard->Feed(Key(SDL_SCANCODE_RCTRL, true, true));
    EXPECT_EQ(Take(keyboard.get()).size(), 1u);

    DevicePtr pad = MakePad();
    Prepare(pad.get(), &game.m_Format);
    pad->Acquire();
    // Change is judged on the scaled value, not the raw one: 600 scales to 0, the resting value,
    // and 32700 to 99.8, which rounds to the 100 already reported.
    pad->Feed(Axis(3, 0, 600));  // inside the dead zone: still 0
    pad->Feed(Axis(3, 0, 32767));
    pad->Feed(Axis(3, 0, 32700));  // still 100
    std::vector<InputObjectData> events = Take(pad.get());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].m_uData, 100u);
}

TEST(BufferedDeviceTest, EventsArriveOnlyWhileTheWindowHasTheFocus)
{
    GameFormat game;
    DevicePtr keyboard(BufferedDevice::CreateKeyboard(nullptr));
    Prepare(keyboard.get(), &game.m_Format);
    keyboard->SetFocus(false);
    // The foreground level set in Prepare makes focus a condition for acquiring.
    EXPECT_EQ(keyboard->Acquire(), INPUT_E_NOTACQUIRED);
    HRESULT hr = S_OK;
    // The window is behind, so this press and release are not kept for later.
    keyboard->Feed(Key(SDL_SCANCODE_SPACE, true));
    keyboard->Feed(Key(SDL_SCANCODE_SPACE, false));
    EXPECT_TRUE(Take(keyboard.get(), 16, &hr).empty());
    EXPECT_EQ(hr, INPUT_E_NOTACQUIRED);

    // Pressed in front, released behind another window: the release arrives on return.
    keyboard->SetFocus(true);
    keyboard->Feed(Key(SDL_SCANCODE_LEFT, true));
    ASSERT_EQ(Take(keyboard.get()).size(), 1u);
    keyboard->Feed(Key(SDL_SCANCODE_SPACE, true));  // buffered, then lost with the focus
    keyboard->SetFocus(false);
    keyboard->Feed(Key(SDL_SCANCODE_LEFT, false));
    keyboard->Feed(Key(SDL_SCANCODE_SPACE, false));
    keyboard->SetFocus(true);
    // On return the device compares each control with what the game was last told. Left was
    // delivered as down and is now up, so its release is due. The press of Space was dropped
    // before being delivered and the key is up again, so there is nothing to say about it.
    std::vector<InputObjectData> events = Take(keyboard.get());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].m_uAppData, INPUT_P1_MOVE_LEFT);
    EXPECT_EQ(events[0].m_uData, 0u);
}

// Sixteen events fit; beyond them the oldest superseded event makes room, so every
// control still ends at its latest value (a final release above all).
TEST(BufferedDeviceTest, AnOverflowKeepsEachControlsLatestValue)
{
    GameFormat game;
    DevicePtr keyboard(BufferedDevice::CreateKeyboard(nullptr));
    Prepare(keyboard.get(), &game.m_Format);
    keyboard->Acquire();
    // The oldest event of all, yet no later event of Up replaces it. Dropping simply the oldest
    // would lose this press for good.
    keyboard->Feed(Key(SDL_SCANCODE_UP, true));
    // Twelve presses and releases make 24 events, 26 with the two other keys, against room for 16.
    for (int i = 0; i < 12; ++i)
    {
        keyboard->Feed(Key(SDL_SCANCODE_SPACE, true));
        keyboard->Feed(Key(SDL_SCANCODE_SPACE, false));
    }
    keyboard->Feed(Key(SDL_SCANCODE_RCTRL, true));

    std::map<uint32_t, uint32_t> last;
    HRESULT first = S_OK;
    // Asks for ten at a time, so the sixteen events need two reads. The first one carries the
    // overflow notice.
    std::vector<InputObjectData> now = Take(keyboard.get(), 10, &first);
    std::vector<InputObjectData> next = Take(keyboard.get(), 10);
    EXPECT_EQ(first, INPUT_S_BUFFEROVERFLOW);
    EXPECT_EQ(now.size() + next.size(), 16u);
    // The batches are walked in the order they were read, so the map ends with the latest value of
    // each action.
    for (const auto* batch : {&now, &next})
        for (const InputObjectData& event : *batch)
            last[event.m_uAppData] = event.m_uData;
    EXPECT_EQ(last[INPUT_P1_MOVE_IN], 0x80u);
    EXPECT_EQ(last[INPUT_P2_A_BUTTON], 0u);
    EXPECT_EQ(last[INPUT_P1_A_BUTTON], 0x80u);
    EXPECT_TRUE(Take(keyboard.get()).empty());
}

TEST(BufferedDeviceTest, AfterUnacquiringAHeldKeyMustBePressedAgain)
{
    GameFormat game;
    DevicePtr keyboard(BufferedDevice::CreateKeyboard(nullptr));
    Prepare(keyboard.get(), &game.m_Format);
    keyboard->Acquire();
    keyboard->Feed(Key(SDL_SCANCODE_RCTRL, true));
    ASSERT_EQ(Take(keyboard.get()).size(), 1u);
    keyboard->Unacquire();
    // Take acquires again. This device has no control reader, so it goes by the events it was fed
    // and regards the key as still down.
    EXPECT_TRUE(Take(keyboard.get()).empty()) << "still held: nothing new";
    keyboard->Feed(Key(SDL_SCANCODE_RCTRL, false));
    keyboard->Feed(Key(SDL_SCANCODE_RCTRL, true));
    // The release is reported too: two events, not just the new press.
    EXPECT_EQ(Take(keyboard.get()).size(), 2u);
}

// Acquired again (after a box, say), a device takes from the platform's reading the
// controls it finds at rest: one let go where the device could not see it acts on its next
// press. One pressed there acts, as before, only once it is pressed again here.
TEST(BufferedDeviceTest, AcquiredAgainAControlThePlatformReadsAtRestIsAtRest)
{
    // m_iRawDown is what the platform reading gives while the control is held. The last two fields
    // are the action and the value that count as a press of it.
    struct Row
    {
        const char* m_pszName;
        bool m_bKeyboard;
        InputEvent m_Down, m_Up;
        uint32_t m_uObjId;
        int m_iRawDown;
        uint32_t m_uAction, m_uPressed;
    };
    // The stick is let go at 300, not 0. That lies within the dead zone, so it must be taken as
    // rest like the released key and button.
    const Row rows[] = {
        {"Right arrow", true, Key(SDL_SCANCODE_RIGHT, true), Key(SDL_SCANCODE_RIGHT, false), 0xCD, 1,
         INPUT_P1_MOVE_RIGHT, 0x80},
        {"controller's first button", false, Button(3, 0, true), Button(3, 0, false), INPUT_OBJ_BUTTON_BASE, 1,
         INPUT_P1_A_BUTTON, 0x80},
        {"left stick pushed right", false, Axis(3, 0, 32767), Axis(3, 0, 300), INPUT_OBJ_AXIS_BASE, 32767,
         INPUT_P1_MOVE_LEFTRIGHT, 100},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.m_pszName);
        GameFormat game;
        DevicePtr device = row.m_bKeyboard ? DevicePtr(BufferedDevice::CreateKeyboard(nullptr)) : MakePad();
        Prepare(device.get(), &game.m_Format);
        // What the platform reads now: every other control at rest.
        int platform = 0;
        // Reads through references, so assigning to platform below changes what the device finds
        // the next time it asks.
        device->SetControlReader([&](uint32_t objId, int* raw) {
            *raw = objId == row.m_uObjId ? platform : 0;
            return true;
        });
        // Counts presses of the row's action and passes over other events, since a read may also
        // bring the release.
        auto pressesOf = [&](const std::vector<InputObjectData>& events) {
            int presses = 0;
            for (const InputObjectData& event : events)
                presses += event.m_uAppData == row.m_uAction && event.m_uData == row.m_uPressed ? 1 : 0;
            return presses;
        };
        // Away and back as a box goes: the pause unacquires, the focus goes and returns.
        auto away = [&](int rawThere) {
            device->Unacquire();
            device->SetFocus(false);
            platform = rawThere;
            device->SetFocus(true);
        };

        device->Feed(row.m_Down);
        platform = row.m_iRawDown;
        ASSERT_EQ(pressesOf(Take(device.get())), 1);
        away(row.m_Up.m_iValue);
        EXPECT_EQ(pressesOf(Take(device.get())), 0);
        // Counts as a press only if the control was put at rest on acquiring. Had the device still
        // held it as down, this event would be no change.
        device->Feed(row.m_Down);
        platform = row.m_iRawDown;
        EXPECT_EQ(pressesOf(Take(device.get())), 1) << "let go away: the next press";
        // Let go in view of the device and the events read off, so that the second half starts
        // from rest.
        device->Feed(row.m_Up);
        platform = row.m_Up.m_iValue;
        Take(device.get());

        // The reverse case: at rest when left, held on return. The read must bring no event
        // whatever, not merely no press.
        away(row.m_iRawDown);
        EXPECT_TRUE(Take(device.get()).empty()) << "pressed away: nothing yet";
        device->Feed(row.m_Up);
        platform = row.m_Up.m_iValue;
        device->Feed(row.m_Down);
        platform = row.m_iRawDown;
        EXPECT_EQ(pressesOf(Take(device.get())), 1) << "pressed again here";
    }
}

TEST(BufferedDeviceTest, AnUnpluggedControllerReportsItself)
{
    GameFormat game;
    DevicePtr pad = MakePad();
    Prepare(pad.get(), &game.m_Format);
    pad->Feed(Axis(3, 0, 32767));
    pad->SetUnplugged();
    HRESULT hr = S_OK;
    // The push fed before the unplugging is not handed out either; the read fails with the
    // unplugged code, and acquiring again gives the same answer.
    EXPECT_TRUE(Take(pad.get(), 10, &hr).empty());
    EXPECT_EQ(hr, INPUT_E_UNPLUGGED);
    EXPECT_EQ(pad->Acquire(), INPUT_E_UNPLUGGED);
}

TEST(BufferedDeviceTest, TheUsersStoredAssignmentsWinUnlessDefaultsAreAsked)
{
    TempFolder folder;
    UserMapStore store(folder.Path());
    GameFormat game;
    DevicePtr keyboard(BufferedDevice::CreateKeyboard(&store));
    Prepare(keyboard.get(), &game.m_Format);
    // The kick moves from Right Ctrl (action 10) to Enter.
    game.m_Actions[9].m_uObjId = 0x1C;
    // The flag makes the device write the map to the store as well as use it.
    ASSERT_EQ(keyboard->SetActionMap(&game.m_Format, nullptr, INPUT_SET_FORCESAVE), S_OK);

    GameFormat fresh;
    // A second device on the same store, so the assignment can reach it only by way of what was
    // saved. Flags of 0 ask for stored assignments first.
    DevicePtr again(BufferedDevice::CreateKeyboard(&store));
    ASSERT_EQ(again->BuildActionMap(&fresh.m_Format, nullptr, 0), S_OK);
    EXPECT_EQ(fresh.m_Actions[9].m_uObjId, 0x1Cu);
    // The format also says where an assignment came from, and must change along with the key.
    EXPECT_EQ(fresh.m_Actions[9].m_uHow, INPUT_HOW_USERCONFIG);
    EXPECT_EQ(fresh.m_Actions[5].m_uObjId, 0xCBu) << "the other keys as they were";
    // Building into the same format again shows that asking for defaults overwrites the user's
    // entry already in it, while the store still holds Enter.
    ASSERT_EQ(again->BuildActionMap(&fresh.m_Format, nullptr, INPUT_BUILD_HWDEFAULTS), S_OK);
    EXPECT_EQ(fresh.m_Actions[9].m_uObjId, 0x9Du);
    EXPECT_EQ(fresh.m_Actions[9].m_uHow, INPUT_HOW_DEFAULT);
}

TEST(BufferedDeviceTest, PressingAControlNamesItForBinding)
{
    // Neither device is prepared or acquired: naming a control needs no action map and no focus.
    DevicePtr keyboard(BufferedDevice::CreateKeyboard(nullptr));
    DevicePtr pad = MakePad();
    uint32_t objId = 0;
    EXPECT_TRUE(keyboard->FindControl(Key(SDL_SCANCODE_RETURN, true), &objId));
    EXPECT_EQ(objId, 0x1Cu);
    EXPECT_FALSE(keyboard->FindControl(Key(SDL_SCANCODE_RETURN, false), &objId)) << "a release binds nothing";
    EXPECT_FALSE(pad->FindControl(Axis(3, 2, 8000), &objId)) << "a slight push binds nothing";
    // A firm push counts in either direction, and the id names the whole axis, so pushing left or
    // right binds the same control.
    EXPECT_TRUE(pad->FindControl(Axis(3, 2, -30000), &objId));
    EXPECT_EQ(objId, INPUT_OBJ_AXIS_BASE + 2);
    EXPECT_TRUE(pad->FindControl(Button(3, 1, true), &objId));
    EXPECT_EQ(objId, INPUT_OBJ_BUTTON_BASE + 1);
    // A device turns down events of another kind, so a button pressed on a pad cannot be bound as
    // a key.
    EXPECT_FALSE(keyboard->FindControl(Button(3, 1, true), &objId));
}

}  // namespace
