// Keyboard and controller devices: control values, action maps and the event buffer.
#include "platform/input/BufferedDevice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/input/KeyTable.h"

namespace
{

// Indexed by axis number in the order of SDL's game controller axes. CreateController's limit of 6
// must match the length.
const char* const CONTROLLER_AXIS_NAMES[] = {"Left Stick X", "Left Stick Y", "Right Stick X",
                                             "Right Stick Y", "Left Trigger", "Right Trigger"};
// Indexed by SDL's game controller button number; the limit of 15 in CreateController must match.
const char* const CONTROLLER_BUTTON_NAMES[] = {"A", "B", "X", "Y", "Back", "Guide", "Start", "Left Stick",
                                               "Right Stick", "Left Shoulder", "Right Shoulder", "D-pad Up",
                                               "D-pad Down", "D-pad Left", "D-pad Right"};
// Pushing an axis this far binds it in the configuration window.
constexpr int BIND_AXIS_THRESHOLD = 16384;

}  // namespace

// The store is held as a bare pointer that may be null, and it must outlive the device.
BufferedDevice::BufferedDevice(const InputDeviceInstance& instance, int sdlInstance, const UserMapStore* store)
    : m_Instance(instance), m_iSdlInstance(sdlInstance), m_pStore(store)
{
}

BufferedDevice* BufferedDevice::CreateKeyboard(const UserMapStore* store)
{
    InputDeviceInstance instance;
    instance.m_uDevType = INPUT_DEVICE_KEYBOARD;
    // A constant id gives the keyboard the same DeviceKey every time, so assignments saved under
    // it can be found again.
    instance.m_guidInstance = {0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
    instance.m_guidProduct = instance.m_guidInstance;
    std::snprintf(instance.m_szInstanceName, sizeof(instance.m_szInstanceName), "Keyboard");
    std::snprintf(instance.m_szProductName, sizeof(instance.m_szProductName), "Keyboard");
    // The keyboard has no controller instance. ControlOf picks its events by type, so the -1 is
    // never compared.
    BufferedDevice* device = new BufferedDevice(instance, -1, store);
    int count = 0;
    const KeyTableEntry* keys = GetKeyTable(&count);
    for (int i = 0; i < count; ++i)
    {
        Control control;
        control.m_uObjId = keys[i].m_uScanCode;
        control.m_Name = keys[i].m_pszName;
        device->m_Controls.push_back(control);
    }
    return device;
}

BufferedDevice* BufferedDevice::CreateController(const InputDeviceInstance& instance, int sdlInstance,
                                                 bool gameController, int numAxes, int numButtons,
                                                 const UserMapStore* store)
{
    BufferedDevice* device = new BufferedDevice(instance, sdlInstance, store);
    device->m_bGameController = gameController;
    char name[32];
    for (int i = 0; i < numAxes; ++i)
    {
        Control control;
        // ControlOf and DefaultMap rebuild ids by the same sum, so axis index 2 is 0x102
        // everywhere. Up to 256 axes fit before the ids reach the button base.
        control.m_uObjId = INPUT_OBJ_AXIS_BASE + static_cast<uint32_t>(i);
        control.m_bAxis = true;
        std::snprintf(name, sizeof(name), "Axis %d", i + 1);
        // A plain joystick, or an axis past the named ones, falls back to its number counted from
        // one: index 6 becomes "Axis 7".
        control.m_Name = gameController && i < 6 ? CONTROLLER_AXIS_NAMES[i] : name;
        device->m_Controls.push_back(control);
    }
    for (int i = 0; i < numButtons; ++i)
    {
        Control control;
        control.m_uObjId = INPUT_OBJ_BUTTON_BASE + static_cast<uint32_t>(i);
        std::snprintf(name, sizeof(name), "Button %d", i + 1);
        control.m_Name = gameController && i < 15 ? CONTROLLER_BUTTON_NAMES[i] : name;
        device->m_Controls.push_back(control);
    }
    return device;
}

uint32_t BufferedDevice::AddRef() { return ++m_uRefs; }

uint32_t BufferedDevice::Release()
{
    // The count is kept in a local because the member is gone once the object deletes itself.
    uint32_t refs = --m_uRefs;
    if (refs == 0)
        delete this;
    return refs;
}

HRESULT BufferedDevice::GetDeviceInfo(InputDeviceInstance* instance)
{
    if (instance == nullptr)
        return E_INVALIDARG;
    *instance = m_Instance;
    return S_OK;
}

HRESULT BufferedDevice::SetCooperativeLevel(void*, uint32_t flags)
{
    bool exclusive = (flags & INPUT_COOP_EXCLUSIVE) != 0, shared = (flags & INPUT_COOP_NONEXCLUSIVE) != 0;
    bool front = (flags & INPUT_COOP_FOREGROUND) != 0, back = (flags & INPUT_COOP_BACKGROUND) != 0;
    // Each pair needs exactly one of its flags; equal values mean that both or neither were given.
    if (exclusive == shared || front == back)
        return E_INVALIDARG;
    m_bForeground = front;
    return S_OK;
}

HRESULT BufferedDevice::SetProperty(uint32_t property, uint32_t value)
{
    // The limit of 10000 is the whole travel: ValueOf then reads the centre at every position.
    if (property != INPUT_PROP_DEADZONE || value > 10000)
        return E_INVALIDARG;
    m_uDeadZone = value;
    return S_OK;
}

// Works in two passes, because an any-device axis handled in the first could take an axis that a
// later action asks for by number. The result runs parallel to the actions, with INPUT_OBJ_NONE
// where this device has nothing to offer.
void BufferedDevice::DefaultMap(InputActionFormat* format, std::vector<uint32_t>* objIds) const
{
    objIds->assign(format->m_uNumActions, INPUT_OBJ_NONE);
    auto has = [this](uint32_t objId) {
        return std::any_of(m_Controls.begin(), m_Controls.end(), [objId](const Control& c) { return c.m_uObjId == objId; });
    };
    // The control count is an upper bound for the axis index; has() decides which indices really
    // are axes.
    std::vector<bool> axisUsed(m_Controls.size(), false);
    // Keys name their key; the genre's axes and buttons take the controller's first ones.
    for (uint32_t i = 0; i < format->m_uNumActions; ++i)
    {
        uint32_t semantic = format->m_pActions[i].m_uSemantic;
        uint32_t objId = INPUT_OBJ_NONE;
        if (InputSemanticIsKey(semantic))
        {
            if (IsKeyboard())
                objId = InputSemanticScanCode(semantic);
        }
        else if (!IsKeyboard() && !InputSemanticIsAnyAxis(semantic) && InputSemanticIndex(semantic) > 0)
        {
            // Semantic indices count from one and zero names no control, so index 1 becomes the
            // first axis, 0x100, or the first button, 0x200.
            uint32_t index = InputSemanticIndex(semantic) - 1;
            if (InputSemanticIsAxis(semantic))
            {
                objId = INPUT_OBJ_AXIS_BASE + index;
                // This only reserves the axis against the second pass. Two actions naming the same
                // axis both get it.
                if (index < axisUsed.size() && has(objId))
                    axisUsed[index] = true;
            }
            else if (InputSemanticIsButton(semantic))
                objId = INPUT_OBJ_BUTTON_BASE + index;
        }
        if (objId != INPUT_OBJ_NONE && has(objId))
            (*objIds)[i] = objId;
    }
    // Any-device axes take the next axes still free (the right stick on a controller).
    for (uint32_t i = 0; i < format->m_uNumActions; ++i)
    {
        uint32_t semantic = format->m_pActions[i].m_uSemantic;
        if (IsKeyboard() || !InputSemanticIsAnyAxis(semantic))
            continue;
        for (uint32_t index = 0; index < axisUsed.size(); ++index)
        {
            // If the first pass used axes 0 and 1, the first any-device action gets 0x102 and the
            // next 0x103. When no axis is left the action stays unmapped.
            if (!axisUsed[index] && has(INPUT_OBJ_AXIS_BASE + index))
            {
                axisUsed[index] = true;
                (*objIds)[i] = INPUT_OBJ_AXIS_BASE + index;
                break;
            }
        }
    }
}

HRESULT BufferedDevice::BuildActionMap(InputActionFormat* format, const char*, uint32_t flags)
{
    if (format == nullptr || (format->m_uNumActions > 0 && format->m_pActions == nullptr))
        return E_INVALIDARG;
    std::vector<uint32_t> objIds;
    // The stored map is taken whole or not at all: an action the user left unassigned stays
    // unmapped instead of getting its default.
    bool user = (flags & INPUT_BUILD_HWDEFAULTS) == 0 && m_pStore != nullptr &&
                m_pStore->Find(format->m_guidActionMap, DeviceKey(), format->m_uNumActions, &objIds);
    if (!user)
        DefaultMap(format, &objIds);
    for (uint32_t i = 0; i < format->m_uNumActions; ++i)
    {
        InputAction& action = format->m_pActions[i];
        // Every action is reset first, so what another device wrote into the same format is
        // overwritten.
        action.m_guidInstance = InputGuid{};
        action.m_uObjId = 0;
        action.m_uHow = INPUT_HOW_UNMAPPED;
        // An id this device has no control for leaves the action unmapped.
        if (objIds[i] != INPUT_OBJ_NONE && FindObject(objIds[i]) != nullptr)
        {
            action.m_guidInstance = m_Instance.m_guidInstance;
            action.m_uObjId = objIds[i];
            action.m_uHow = user ? INPUT_HOW_USERCONFIG : INPUT_HOW_DEFAULT;
        }
    }
    return S_OK;
}

HRESULT BufferedDevice::SetActionMap(InputActionFormat* format, const char*, uint32_t flags)
{
    // The axis range must not be empty, since ValueOf spreads the travel over it.
    if (format == nullptr || (format->m_uNumActions > 0 && format->m_pActions == nullptr) ||
        format->m_lAxisMin >= format->m_lAxisMax)
        return E_INVALIDARG;
    for (Control& control : m_Controls)
        control.m_bMapped = false;
    std::vector<uint32_t> objIds(format->m_uNumActions, INPUT_OBJ_NONE);
    for (uint32_t i = 0; i < format->m_uNumActions; ++i)
    {
        const InputAction& action = format->m_pActions[i];
        // One format can carry actions mapped on other devices; the instance id picks out this
        // device's own.
        if (action.m_uHow == INPUT_HOW_UNMAPPED || !(action.m_guidInstance == m_Instance.m_guidInstance))
            continue;
        Control* control = FindObject(action.m_uObjId);
        if (control == nullptr)
            continue;
        // A control holds a single application value, so when two actions name the same control
        // the later one wins.
        control->m_bMapped = true;
        control->m_uAppData = action.m_uAppData;
        objIds[i] = action.m_uObjId;
    }
    m_uBufferSize = format->m_uBufferSize;
    // The range must be in place before the values are taken below, or the baseline would be in
    // the old scale and an axis at rest could look moved.
    m_lAxisMin = format->m_lAxisMin;
    m_lAxisMax = format->m_lAxisMax;
    // A new map starts from the controls as they are: nothing held reads as a change.
    m_Buffer.clear();
    for (Control& control : m_Controls)
        control.m_uSeen = control.m_uQueued = Value(control);
    // The new map is already live at this point, so E_FAIL reports only that it was not stored.
    if ((flags & INPUT_SET_FORCESAVE) != 0 && m_pStore != nullptr &&
        !m_pStore->Save(format->m_guidActionMap, DeviceKey(), objIds))
        return E_FAIL;
    return S_OK;
}

HRESULT BufferedDevice::Acquire()
{
    // Unplugged is final: nothing sets the flag back, so it is tested ahead of the focus.
    if (m_bUnplugged)
        return INPUT_E_UNPLUGGED;
    // m_bFocus starts out false, so a foreground device needs SetFocus(true) before its first
    // successful Acquire.
    if (m_bForeground && !m_bFocus)
        return INPUT_E_NOTACQUIRED;
    if (m_bAcquired)
        return S_FALSE;
    // Must be set before the loop, because Update ignores controls of a device that is not
    // acquired.
    m_bAcquired = true;
    // Must come before the loop too. A key last seen down and released elsewhere has its raw value
    // set to 0 here, and Update then queues the release.
    TakeReleases();
    // What changed while the device was not acquired arrives now as one event per control.
    for (Control& control : m_Controls)
        Update(control);
    return S_OK;
}

HRESULT BufferedDevice::Unacquire()
{
    if (!m_bAcquired)
        return S_FALSE;
    m_bAcquired = false;
    // The caller drops its state with this: held controls must change again to act.
    m_Buffer.clear();
    // Unlike Flush, this takes the present value as the baseline, so a key held across Unacquire
    // and Acquire sends no second press.
    for (Control& control : m_Controls)
        control.m_uSeen = control.m_uQueued = Value(control);
    return S_OK;
}

HRESULT BufferedDevice::Poll()
{
    if (m_bUnplugged)
        return INPUT_E_UNPLUGGED;
    return m_bAcquired ? S_OK : INPUT_E_NOTACQUIRED;
}

HRESULT BufferedDevice::GetDeviceData(uint32_t recordSize, InputObjectData* data, uint32_t* count, uint32_t)
{
    // Records are written as whole InputObjectData entries, so any other size would not match the
    // caller's array.
    if (recordSize != sizeof(InputObjectData) || data == nullptr || count == nullptr)
        return E_INVALIDARG;
    if (m_bUnplugged)
    {
        *count = 0;
        return INPUT_E_UNPLUGGED;
    }
    if (!m_bAcquired)
    {
        *count = 0;
        return INPUT_E_NOTACQUIRED;
    }
    // On entry *count is the room in data; events beyond it stay buffered for the next call.
    uint32_t taken = std::min<uint32_t>(*count, static_cast<uint32_t>(m_Buffer.size()));
    for (uint32_t i = 0; i < taken; ++i)
    {
        data[i] = m_Buffer.front();
        m_Buffer.pop_front();
        // m_uSeen advances only as events are handed out, which lets Flush return to what the
        // caller really knows.
        if (Control* control = FindObject(data[i].m_uOfs))
            control->m_uSeen = data[i].m_uData;
    }
    *count = taken;
    // An overflow is reported once, by the next read that gets this far, and the events are
    // delivered all the same.
    HRESULT hr = m_bOverflowed ? INPUT_S_BUFFEROVERFLOW : S_OK;
    m_bOverflowed = false;
    return hr;
}

void BufferedDevice::GetControls(std::vector<InputControlInfo>* controls)
{
    controls->clear();
    for (const Control& control : m_Controls)
        controls->push_back({control.m_uObjId, control.m_bAxis, control.m_Name});
}

bool BufferedDevice::FindControl(const InputEvent& event, uint32_t* objId)
{
    // Releases, centred axes and key repeats bind nothing.
    if (event.m_bRepeat || event.m_iValue == 0)
        return false;
    // Keeps a slight touch or drift from binding an axis: 12000 is ignored, while -20000 counts.
    if (event.m_Type == INPUT_EVENT_AXIS && std::abs(event.m_iValue) < BIND_AXIS_THRESHOLD)
        return false;
    Control* control = ControlOf(event);
    if (control == nullptr)
        return false;
    *objId = control->m_uObjId;
    return true;
}

void BufferedDevice::Feed(const InputEvent& event)
{
    if (event.m_bRepeat)
        return;
    Control* control = ControlOf(event);
    if (control == nullptr)
        return;
    // The raw value is stored even while the control is unmapped or the device not acquired, so
    // that a later Acquire can compare against it.
    control->m_iRaw = control->m_bAxis ? std::clamp(event.m_iValue, -32768, 32767) : (event.m_iValue != 0 ? 1 : 0);
    Update(*control);
}

void BufferedDevice::SetFocus(bool focus)
{
    m_bFocus = focus;
    // Losing the focus ends the acquisition of a foreground device, but regaining it does not
    // restore it: the caller must call Acquire again.
    if (!focus && m_bForeground && m_bAcquired)
    {
        m_bAcquired = false;
        Flush();
    }
}

void BufferedDevice::SetUnplugged()
{
    m_bUnplugged = true;
    m_bAcquired = false;
    // Waiting events are dropped and no releases are queued; the caller learns of the loss from
    // INPUT_E_UNPLUGGED.
    Flush();
    for (Control& control : m_Controls)
        control.m_iRaw = 0;
}

BufferedDevice::Control* BufferedDevice::FindObject(uint32_t objId)
{
    // The pointer returned stays valid because m_Controls grows only while a device is being
    // created.
    for (Control& control : m_Controls)
        if (control.m_uObjId == objId)
            return &control;
    return nullptr;
}

BufferedDevice::Control* BufferedDevice::ControlOf(const InputEvent& event)
{
    if (IsKeyboard())
    {
        if (event.m_Type != INPUT_EVENT_KEY)
            return nullptr;
        uint8_t scanCode = ScanCodeFromSdl(event.m_iControl);
        // Zero stands for a key without a scan code in the table's numbering, so it must not be
        // looked up.
        return scanCode == 0 ? nullptr : FindObject(scanCode);
    }
    // SDL can report a mapped controller through both its interfaces. A mapped controller takes
    // only the controller events and a plain joystick only the raw ones, so no press counts twice.
    // A negative index would wrap into another kind's ids.
    if (event.m_iDevice != m_iSdlInstance || event.m_bRawJoystick == m_bGameController || event.m_iControl < 0)
        return nullptr;
    if (event.m_Type == INPUT_EVENT_AXIS)
        return FindObject(INPUT_OBJ_AXIS_BASE + static_cast<uint32_t>(event.m_iControl));
    if (event.m_Type == INPUT_EVENT_BUTTON)
        return FindObject(INPUT_OBJ_BUTTON_BASE + static_cast<uint32_t>(event.m_iControl));
    return nullptr;
}

// A control let go while another window had the input (a box, the configuration window)
// sent its release there: where the platform reads it at rest, it is at rest, so its next
// press is a change. One pressed there stays as the device knew it, as its press never
// came here.
void BufferedDevice::TakeReleases()
{
    if (!m_Reader)
        return;
    for (Control& control : m_Controls)
    {
        int raw = 0;
        // Rest is judged on the converted value, so a stick resting slightly off centre still
        // counts. With a dead zone of 1000, a raw 2000 is about 0.06 of the travel, inside 0.1,
        // and reads as centred.
        if (m_Reader(control.m_uObjId, &raw) && ValueOf(control.m_bAxis, raw) == ValueOf(control.m_bAxis, 0))
            control.m_iRaw = control.m_bAxis ? std::clamp(raw, -32768, 32767) : 0;
    }
}

uint32_t BufferedDevice::Value(const Control& control) const { return ValueOf(control.m_bAxis, control.m_iRaw); }

uint32_t BufferedDevice::ValueOf(bool axis, int raw) const
{
    if (!axis)
        return raw != 0 ? INPUT_VALUE_PRESSED : 0;
    // Inside the dead zone the axis reads its centre; beyond it the rest of the travel
    // is stretched over the whole range.
    double position = std::clamp(raw / 32767.0, -1.0, 1.0);
    // The negative side reaches one step further, so -32768 gives slightly less than -1 and is
    // clamped above.
    double magnitude = std::fabs(position);
    double deadZone = m_uDeadZone / 10000.0;
    // With a dead zone of 2000 and a range of -100 to 100, a raw 19660 is 0.6 of the travel; (0.6
    // - 0.2) / 0.8 gives 0.5, which becomes 50. At a full dead zone the first branch always
    // applies, so the division by zero is never reached.
    double stretched = magnitude <= deadZone ? 0.0 : (magnitude - deadZone) / (1.0 - deadZone);
    // The sum and difference are formed in double, as two extreme limits could overflow 32 bits.
    double centre = (static_cast<double>(m_lAxisMin) + m_lAxisMax) / 2.0;
    double half = (static_cast<double>(m_lAxisMax) - m_lAxisMin) / 2.0;
    long value = std::lround(centre + (position < 0 ? -stretched : stretched) * half);
    // A negative position keeps its bit pattern: -50 is stored as 0xFFFFFFCE, and the reader must
    // cast it back to a signed value.
    return static_cast<uint32_t>(static_cast<int32_t>(value));
}

void BufferedDevice::Update(Control& control)
{
    // m_uQueued is left alone here, so the difference is still there for Acquire to find.
    if (!control.m_bMapped || !m_bAcquired)
        return;
    uint32_t value = Value(control);
    // Compares with the last queued value, not the last seen one: if a press is still waiting
    // unread, its release must be queued as well. Axis movement that rounds to the same value
    // sends nothing.
    if (value != control.m_uQueued)
        Queue(control, value);
}

void BufferedDevice::Queue(Control& control, uint32_t value)
{
    control.m_uQueued = value;
    if (m_uBufferSize == 0)
        return;
    if (m_Buffer.size() >= m_uBufferSize)
    {
        // Full: drop the oldest event that a later one of the same control supersedes,
        // so every control's latest value (a final release above all) still arrives.
        m_bOverflowed = true;
        // With room for three events holding key 30 down, key 48 down and key 30 up, a press of
        // key 57 removes the first, as the third replaces it.
        auto superseded = m_Buffer.end();
        for (auto it = m_Buffer.begin(); it != m_Buffer.end() && superseded == m_Buffer.end(); ++it)
        {
            // The event about to be added supersedes any waiting one of its own control.
            if (it->m_uOfs == control.m_uObjId)
                superseded = it;
            for (auto later = it + 1; later != m_Buffer.end() && superseded == m_Buffer.end(); ++later)
                if (later->m_uOfs == it->m_uOfs)
                    superseded = it;
        }
        m_Buffer.erase(superseded != m_Buffer.end() ? superseded : m_Buffer.begin());
    }
    InputObjectData event;
    event.m_uOfs = control.m_uObjId;
    event.m_uData = value;
    // The number keeps counting across maps and acquisitions, so events dropped from the buffer
    // leave gaps.
    event.m_uSequence = ++m_uSequence;
    event.m_uAppData = control.m_uAppData;
    m_Buffer.push_back(event);
}

void BufferedDevice::Flush()
{
    m_Buffer.clear();
    // Discarded events were never seen, so the baseline goes back to the last value taken. If a
    // press was still waiting, m_uQueued returns to 0; the next Acquire queues the press again if
    // the key is still down, and nothing if it is up.
    for (Control& control : m_Controls)
        control.m_uQueued = control.m_uSeen;
}
