// Reading the devices, the merge, and the input's life at pauses and on F3.
#include "app/input/GameInput.h"

#include <cmath>

#include "match/MatchGlobals.h"
#include "platform/input/InputMessage.h"

namespace
{

// One event into the device's record, by the mapped action's id.
void ApplyEvent(DeviceActionState* state, const InputObjectData& event)
{
    uint32_t id = event.m_uAppData;
    if (id < INPUT_P1_MOVE_LEFTRIGHT || id > INPUT_P2_JUMP_BUTTON)
        return;
    int p = id >= INPUT_P2_MOVE_LEFTRIGHT ? 1 : 0;
    // Player 2's ids lie ten above player 1's, so one switch serves both: id 15 gives p = 1 and
    // action 5, move left.
    uint32_t action = id - static_cast<uint32_t>(p) * 10;
    // The axis runs from -100 to 100 and the record holds left as positive, hence the minus: -100
    // becomes 1.0. The signed cast matters, as the data arrives unsigned and -100 would otherwise
    // read as about 4.29 billion.
    float axis = -static_cast<float>(static_cast<int32_t>(event.m_uData)) * 0.01f;
    // Exactly 0x80 is a press; any other value releases the key.
    int pressed = event.m_uData == 0x80 ? 1 : 0;
    switch (action)
    {
    case INPUT_P1_MOVE_LEFTRIGHT: state->m_fLateral[p] = axis; break;
    case INPUT_P1_MOVE_INOUT: state->m_fInOut[p] = axis; break;
    case INPUT_P1_MOVE_IN: state->m_iInKey[p] = pressed; break;
    case INPUT_P1_MOVE_OUT: state->m_iOutKey[p] = pressed; break;
    case INPUT_P1_MOVE_LEFT: state->m_iLeftKey[p] = pressed; break;
    case INPUT_P1_MOVE_RIGHT: state->m_iRightKey[p] = pressed; break;
    case INPUT_P1_A_BUTTON: state->m_iKickButton[p] = pressed; break;
    case INPUT_P1_CHIP_BUTTON: state->m_iChipButton[p] = pressed; break;
    case INPUT_P1_LOB_BUTTON: state->m_iLobButton[p] = pressed; break;
    case INPUT_P1_JUMP_BUTTON: state->m_iJumpButton[p] = pressed; break;
    default: break;
    }
}

// One device into the merge: the larger axis wins (a tie keeps the earlier device's),
// a pressed key wins over every axis, and a later device's key over an earlier one's.
void MergeDevice(const DeviceActionState& s, MergedInput* merged)
{
    for (int p = 0; p < 2; ++p)
    {
        // Compared by size without sign: -0.6 replaces 0.4. Being strict, the test also keeps an
        // earlier device's key at 1.0 against a later full axis.
        if (std::fabs(s.m_fLateral[p]) > std::fabs(merged->m_fLateral[p]))
            merged->m_fLateral[p] = s.m_fLateral[p];
        if (std::fabs(s.m_fInOut[p]) > std::fabs(merged->m_fInOut[p]))
            merged->m_fInOut[p] = s.m_fInOut[p];
        // With both keys of a pair held on one device, left wins over right, and in wins over out
        // below.
        if (s.m_iLeftKey[p])
            merged->m_fLateral[p] = 1.0f;
        else if (s.m_iRightKey[p])
            merged->m_fLateral[p] = -1.0f;
        if (s.m_iInKey[p])
            merged->m_fInOut[p] = 1.0f;
        else if (s.m_iOutKey[p])
            merged->m_fInOut[p] = -1.0f;
        // One device gives at most one of kick, chip and lob, in that order; two devices can still
        // set two different ones.
        if (s.m_iKickButton[p])
            merged->m_iKick[p] = 1;
        else if (s.m_iChipButton[p])
            merged->m_iChip[p] = 1;
        else if (s.m_iLobButton[p])
            merged->m_iLob[p] = 1;
        if (s.m_iJumpButton[p])
            merged->m_iJump[p] = 1;
    }
}

// Turns one player's merged values into a controller record: buttons become 0 or 255, and the
// lateral sign flips, so a right key, merged as -1, gives a stick of +1.
void WriteSide(const MergedInput& merged, int p, ControllerState* side)
{
    side->m_fStickX = -merged.m_fLateral[p];  // right positive
    side->m_fStickZ = merged.m_fInOut[p];
    side->m_iKickButton = 255 * merged.m_iKick[p];
    side->m_iChipButton = 255 * merged.m_iChip[p];
    side->m_iLobButton = 255 * merged.m_iLob[p];
    side->m_iJumpButton = 255 * merged.m_iJump[p];
}

}  // namespace

// Nothing is opened here; until InitInput makes the mapper, ReadInput returns without writing. The
// controller records stay the caller's.
GameInput::GameInput(ControllerState* controllers, InputSystemFactory factory, InputHost* host)
    : m_pControllers(controllers), m_Factory(std::move(factory)), m_pHost(host)
{
}

GameInput::~GameInput() { ShutdownInput(); }

HRESULT GameInput::InitInput(void* window, int resetToDefaults)
{
    m_pWindow = window;
    // The format points into m_Actions, a member, so both live as long as this object.
    FillActionFormat(&m_ActionFormat, m_Actions);
    m_pInputMapper = std::make_unique<InputMapper>(m_Factory);
    m_pInputMapper->SetResetToDefaults(resetToDefaults != 0);
    HRESULT hr = m_pInputMapper->Open(window, nullptr, &m_ActionFormat, InputDeviceAttachedThunk, this);
    if (GfxFailed(hr))
        return hr;  // the manager stays, with no devices: the human sides read 0
    // The reset is meant for this opening alone; left on, it would still be set when the
    // configuration window is used later.
    m_pInputMapper->SetResetToDefaults(false);
    return S_OK;
}

HRESULT GameInput::InputDeviceAttachedThunk(InputDeviceSlot* slot, const InputDeviceInstance* instance,
                                            void* context)
{
    // The context is the object InitInput gave to Open.
    static_cast<GameInput*>(context)->OnInputDeviceAttached(slot, instance);
    return S_OK;
}

void GameInput::OnInputDeviceAttached(InputDeviceSlot* slot, const InputDeviceInstance*)
{
    slot->m_pDevice->SetProperty(INPUT_PROP_DEADZONE, INPUT_DEAD_ZONE);  // result ignored
    // The slot borrows the record while m_Records owns it.
    slot->m_pState = NewRecord();
}

// Each record is allocated on its own, so the pointers held by slots stay valid when the vector
// grows.
DeviceActionState* GameInput::NewRecord()
{
    m_Records.push_back(std::make_unique<DeviceActionState>());
    *m_Records.back() = DeviceActionState{};
    return m_Records.back().get();
}

void GameInput::FreeRecords()
{
    InputDeviceSlot* slots = nullptr;
    int count = 0;
    // The slots let go before the records are destroyed; ReadInput and ClearInput skip a slot
    // whose state is null.
    if (m_pInputMapper && GfxSucceeded(m_pInputMapper->ListDevices(&slots, &count)))
        for (int i = 0; i < count; ++i)
            slots[i].m_pState = nullptr;
    m_Records.clear();
}

// Brings every device's record up to date, then merges them all and writes sides 1 and 2. When
// there is no mapper or no device list, it returns early and leaves merged and the controllers as
// they were.
void GameInput::ReadInput(MergedInput* merged)
{
    if (!m_pInputMapper)
        return;
    InputDeviceSlot* slots = nullptr;
    int count = 0;
    if (GfxFailed(m_pInputMapper->ListDevices(&slots, &count)))
        return;
    for (int i = 0; i < count; ++i)
    {
        InputDevice* device = slots[i].m_pDevice;
        auto* state = static_cast<DeviceActionState*>(slots[i].m_pState);
        if (state == nullptr)
            continue;
        // Done on each read, because ClearInput gives the devices up.
        device->Acquire();
        device->Poll();
        InputObjectData events[INPUT_EVENTS_PER_FRAME];
        // Goes in as the room in events and comes back as the number delivered.
        uint32_t taken = INPUT_EVENTS_PER_FRAME;
        HRESULT hr = device->GetDeviceData(sizeof(InputObjectData), events, &taken, 0);
        if (hr == INPUT_E_UNPLUGGED)
        {
            *state = DeviceActionState{};  // a controller pulled out must not hold its last stick
            continue;
        }
        // On other failures the record keeps its last state and still takes part in the merge.
        if (GfxFailed(hr))
            continue;
        for (uint32_t e = 0; e < taken && e < INPUT_EVENTS_PER_FRAME; ++e)
            ApplyEvent(state, events[e]);
    }

    *merged = MergedInput{};
    // Merges from the records, not from this frame's events: a key held down sends nothing new but
    // must still count as pressed.
    for (int i = 0; i < count; ++i)
        if (slots[i].m_pState != nullptr)
            MergeDevice(*static_cast<const DeviceActionState*>(slots[i].m_pState), merged);

    WriteSide(*merged, 0, &m_pControllers[0]);
    // Side 2 is the second person while side 1 is a person; were side 1 an agent's,
    // side 2 would take player 1's controls.
    WriteSide(*merged, g_AgentKind[0] == NO_AI ? 1 : 0, &m_pControllers[1]);
}

void GameInput::ClearInput()
{
    // Cleared ahead of the early return, so the merged values go to zero even without a mapper.
    m_MergedInput = MergedInput{};
    InputDeviceSlot* slots = nullptr;
    int count = 0;
    if (!m_pInputMapper || GfxFailed(m_pInputMapper->ListDevices(&slots, &count)))
        return;
    for (int i = 0; i < count; ++i)
    {
        // A key held when the pause began reads as released until its device reports it again.
        if (slots[i].m_pState != nullptr)
            *static_cast<DeviceActionState*>(slots[i].m_pState) = DeviceActionState{};
        slots[i].m_pDevice->Unacquire();  // acquired again by the next read
    }
}

// Runs the configuration window with the game windowed and paused, then makes sure every attached
// device has a record before play resumes.
void GameInput::ConfigureInput()
{
    if (!m_pInputMapper)
        return;
    if (m_pHost != nullptr && m_pHost->IsFullscreen())
        m_pHost->SwitchWindowMode();
    if (m_pHost != nullptr)
        m_pHost->SetPaused(true);
    // Old records go first, since a new enumeration attaches fresh ones and these would otherwise
    // pile up in m_Records.
    FreeRecords();
    m_pInputMapper->OpenConfigurationUI(m_pWindow, nullptr, nullptr, INPUT_CONFIGURE_EDIT, nullptr);
    // A failed configuration enumerates nothing anew: the devices still attached get
    // fresh records, so the next read has one for each.
    InputDeviceSlot* slots = nullptr;
    int count = 0;
    if (GfxSucceeded(m_pInputMapper->ListDevices(&slots, &count)))
        for (int i = 0; i < count; ++i)
            if (slots[i].m_pState == nullptr)
                slots[i].m_pState = NewRecord();
    if (m_pHost != nullptr)
        m_pHost->SetPaused(false);
}

void GameInput::ShutdownInput()
{
    if (!m_pInputMapper)
        return;
    // FreeRecords needs the mapper's slot list, so it runs before the mapper goes. A second call,
    // such as the destructor's, returns above.
    FreeRecords();
    m_pInputMapper.reset();
}

bool GameInput::HandleMessage(const WindowMessage& message)
{
    InputEvent event;
    if (!InputEventFromMessage(message, &event))
        return false;
    if (m_pInputMapper)
        m_pInputMapper->HandleEvent(event);
    // The answer does not depend on the mapper: a controller message is consumed even when no
    // mapper took it.
    return event.m_Type != INPUT_EVENT_KEY && event.m_Type != INPUT_EVENT_FOCUS;
}
