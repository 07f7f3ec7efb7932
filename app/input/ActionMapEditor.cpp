// The configuration window's model: the devices' maps, binding, defaults, storing.
#include "app/input/ActionMapEditor.h"

#include <cstring>

#include "platform/input/KeyTable.h"
#include "platform/input/UserMapStore.h"

namespace
{

constexpr int SDL_ESCAPE = 41;  // the Escape key's SDL scan code

}  // namespace

ActionMapEditor::~ActionMapEditor() { ReleaseDevices(); }

// Gives back the one reference CollectDevice took for each entry. The list is emptied as well, so
// a further call, such as the destructor's after End, releases nothing twice.
void ActionMapEditor::ReleaseDevices()
{
    for (Device& device : m_Devices)
        device.m_pDevice->Release();
    m_Devices.clear();
}

// The enumeration's callback: Begin passes the editor itself as context, and each call adds one
// device with its controls and current map.
int ActionMapEditor::CollectDevice(const InputDeviceInstance* instance, InputDevice* device, uint32_t, uint32_t,
                                   void* context)
{
    auto* editor = static_cast<ActionMapEditor*>(context);
    Device entry;
    entry.m_pDevice = device;
    // The list keeps the pointer after the callback returns, so it holds its own reference until
    // ReleaseDevices.
    device->AddRef();
    entry.m_Name = instance != nullptr ? instance->m_szInstanceName : "Device";
    device->GetControls(&entry.m_Controls);
    editor->m_Devices.push_back(entry);
    editor->ReadMap(editor->m_Devices.back(), 0);
    return INPUT_ENUM_CONTINUE;
}

// Asks the device for its map and keeps the result as one object id per action. m_Actions is
// scratch space shared by all devices, since m_Format points into it; what must last goes into
// m_ObjIds.
void ActionMapEditor::ReadMap(Device& device, uint32_t buildFlags)
{
    for (InputAction& action : m_Actions)
        action.m_guidInstance = InputGuid{}, action.m_uObjId = 0, action.m_uHow = INPUT_HOW_UNMAPPED;
    // Sized before the early return below, because FillView and Store index it by action even when
    // the device gave no map.
    device.m_ObjIds.assign(m_Actions.size(), INPUT_OBJ_NONE);
    InputDeviceInstance instance;
    if (GfxFailed(device.m_pDevice->GetDeviceInfo(&instance)) ||
        GfxFailed(device.m_pDevice->BuildActionMap(&m_Format, m_pszUserName, buildFlags)))
        return;
    // An action counts for this device only when the built map names this very instance; the
    // others stay INPUT_OBJ_NONE.
    for (size_t i = 0; i < m_Actions.size(); ++i)
        if (m_Actions[i].m_uHow != INPUT_HOW_UNMAPPED && m_Actions[i].m_guidInstance == instance.m_guidInstance)
            device.m_ObjIds[i] = m_Actions[i].m_uObjId;
}

// Resets the editor for a new session and collects the devices. The user name is kept as a
// pointer, so the caller's string must live until the last Store.
HRESULT ActionMapEditor::Begin(InputSystem* system, const InputConfigureParams& params, uint32_t flags)
{
    ReleaseDevices();
    if (system == nullptr || params.m_uFormats == 0 || params.m_pFormats == nullptr)
        return E_INVALIDARG;
    m_pSystem = system;
    m_Format = params.m_pFormats[0];
    // Copy first, then redirect: the format still points at the caller's actions here, and
    // afterwards at our copy. m_Actions must not be resized later, or m_Format would point at
    // freed memory.
    m_Actions.assign(m_Format.m_pActions, m_Format.m_pActions + m_Format.m_uNumActions);
    m_Format.m_pActions = m_Actions.data();
    m_pszUserName = params.m_uUsers > 0 ? params.m_pszUserNames : nullptr;
    m_Colors = params.m_Colors;
    m_bEditable = (flags & INPUT_CONFIGURE_EDIT) != 0;
    m_iDevice = 0;
    m_iBinding = -1;
    m_bDone = m_bAccepted = false;
    m_hrStored = S_OK;
    m_StoreFailure.clear();
    return system->EnumDevicesBySemantics(m_pszUserName, &m_Format, CollectDevice, this, INPUT_ENUM_ATTACHEDONLY);
}

bool ActionMapEditor::IsAxisAction(int action) const
{
    uint32_t semantic = m_Actions[static_cast<size_t>(action)].m_uSemantic;
    // The key test comes first, so a key semantic is not taken for an axis even if the axis test
    // would accept it too.
    return !InputSemanticIsKey(semantic) && InputSemanticIsAxis(semantic);
}

// Null when the device has no control with this id, which FillView shows as an empty cell. The
// pointer leads into the device's own control list.
const InputControlInfo* ActionMapEditor::FindControlInfo(const Device& device, uint32_t objId) const
{
    for (const InputControlInfo& control : device.m_Controls)
        if (control.m_uObjId == objId)
            return &control;
    return nullptr;
}

// Tries to give the event's control to the waiting action. An event that fits no control, or one
// of the wrong kind, leaves m_iBinding set, so the wait goes on. Apply calls this only with a
// binding open and a device present.
void ActionMapEditor::Bind(const InputEvent& event)
{
    Device& device = m_Devices[static_cast<size_t>(m_iDevice)];
    uint32_t objId = 0;
    if (!device.m_pDevice->FindControl(event, &objId))
        return;
    const InputControlInfo* control = FindControlInfo(device, objId);
    // Axis actions take axes; the others keys and buttons.
    if (control == nullptr || control->m_bAxis != IsAxisAction(m_iBinding))
        return;
    // A control serves one action of the device: whatever had it loses it.
    for (uint32_t& other : device.m_ObjIds)
        if (other == objId)
            other = INPUT_OBJ_NONE;
    // Set after the loop above, which would otherwise wipe it. If action 2 held the control and
    // action 5 takes it, row 2 ends empty and row 5 holds it.
    device.m_ObjIds[static_cast<size_t>(m_iBinding)] = objId;
    device.m_bChanged = true;
    m_iBinding = -1;
}

// Takes one frame's input in a fixed order: events, device choice, clicked row, Defaults, OK,
// Cancel. A row clicked in this frame therefore starts waiting after the frame's events and cannot
// be bound by one of them.
void ActionMapEditor::Apply(const InputConfigViewInput& input)
{
    for (const InputEvent& event : input.m_Events)
    {
        if (event.m_Type == INPUT_EVENT_DEVICE_REMOVED)
        {
            m_pSystem->HandleEvent(event);
            continue;
        }
        // Only the press counts: the release of the Esc that ended a binding must not close the
        // window too.
        bool escape = event.m_Type == INPUT_EVENT_KEY && event.m_iControl == SDL_ESCAPE && event.m_iValue != 0;
        if (m_iBinding >= 0 && escape)
            m_iBinding = -1;
        else if (m_iBinding >= 0 && !m_Devices.empty())
            Bind(event);
        else if (escape)
            m_bDone = true;  // Esc outside a binding is Cancel
    }
    if (input.m_iSelectDevice >= 0 && input.m_iSelectDevice < static_cast<int>(m_Devices.size()))
    {
        m_iDevice = input.m_iSelectDevice;
        // The wait belonged to the device shown before, and Bind would now apply it to the new
        // one.
        m_iBinding = -1;
    }
    if (m_bEditable && input.m_iBindRow >= 0 && input.m_iBindRow < static_cast<int>(m_Actions.size()) &&
        !m_Devices.empty())
        m_iBinding = input.m_iBindRow;
    if (m_bEditable && input.m_bDefaults && !m_Devices.empty())
    {
        Device& device = m_Devices[static_cast<size_t>(m_iDevice)];
        // This changes the map in memory alone; it reaches the user's assignments through OK, and
        // Cancel drops it.
        ReadMap(device, INPUT_BUILD_HWDEFAULTS);
        device.m_bChanged = true;
        m_iBinding = -1;
    }
    if (input.m_bOk && !m_bEditable)
        m_bDone = true;
    else if (input.m_bOk)
    {
        // A failed store keeps the window open once, so the person sees it did not happen.
        bool again = GfxFailed(m_hrStored);
        m_hrStored = Store();
        if (GfxSucceeded(m_hrStored) || again)
            m_bDone = m_bAccepted = true;
    }
    if (input.m_bCancel)
        m_bDone = true;
}

void ActionMapEditor::FillView(InputConfigViewData* data) const
{
    *data = InputConfigViewData{};
    data->m_Title = "Input Configuration";
    data->m_bEditable = m_bEditable;
    data->m_iDevice = m_iDevice;
    data->m_cTextFore = m_Colors.m_cTextFore;
    data->m_cTextHighlight = m_Colors.m_cTextHighlight;
    data->m_cBorder = m_Colors.m_cBorder;
    data->m_cControlFill = m_Colors.m_cControlFill;
    data->m_cAreaFill = m_Colors.m_cAreaFill;
    for (const Device& device : m_Devices)
        data->m_Devices.push_back(device.m_Name);
    // Without devices there is no entry for m_iDevice to index, so the rows stay empty.
    if (m_Devices.empty())
    {
        data->m_Hint = "No input device found.";
        return;
    }
    const Device& device = m_Devices[static_cast<size_t>(m_iDevice)];
    for (size_t i = 0; i < m_Actions.size(); ++i)
    {
        InputConfigRow row;
        row.m_Action = m_Actions[i].m_pszActionName != nullptr ? m_Actions[i].m_pszActionName : "";
        if (const InputControlInfo* control = FindControlInfo(device, device.m_ObjIds[i]))
            row.m_Control = control->m_Name;
        row.m_bBinding = static_cast<int>(i) == m_iBinding;
        data->m_Rows.push_back(row);
    }
    // An open binding's prompt hides a storing failure for the time being; the failure shows again
    // once the binding ends, as m_StoreFailure is still set.
    if (m_iBinding >= 0)
        data->m_Hint = IsAxisAction(m_iBinding) ? "Push a stick or axis of this device (Esc: keep as is)."
                                                : "Press a key or button of this device (Esc: keep as is).";
    else if (!m_StoreFailure.empty())
        data->m_Hint = "The assignments could not be saved: " + m_StoreFailure + ". OK again closes.";
    else if (m_bEditable)
        data->m_Hint = "Click an action's control, then press the control to use.";
}

// Writes each device's ids back into the shared m_Actions and hands them over through m_Format,
// the reverse of ReadMap. One device's failure does not stop the rest, and the first failure's
// code is the one returned.
HRESULT ActionMapEditor::Store()
{
    HRESULT result = S_OK;
    m_StoreFailure.clear();
    // Every device's map becomes the user's: the next enumeration builds from it.
    for (Device& device : m_Devices)
    {
        InputDeviceInstance instance;
        if (GfxFailed(device.m_pDevice->GetDeviceInfo(&instance)))
            continue;
        for (size_t i = 0; i < m_Actions.size(); ++i)
        {
            bool mapped = device.m_ObjIds[i] != INPUT_OBJ_NONE;
            m_Actions[i].m_guidInstance = mapped ? instance.m_guidInstance : InputGuid{};
            m_Actions[i].m_uObjId = mapped ? device.m_ObjIds[i] : 0;
            m_Actions[i].m_uHow = mapped ? INPUT_HOW_USERCONFIG : INPUT_HOW_UNMAPPED;
        }
        HRESULT hr = device.m_pDevice->SetActionMap(&m_Format, m_pszUserName, INPUT_SET_FORCESAVE);
        if (GfxFailed(hr) && GfxSucceeded(result))
        {
            result = hr;
            m_StoreFailure = UserMapStore::LastSaveFailure();
            // The reason must not stay empty, since FillView takes an empty string to mean that
            // nothing failed.
            if (m_StoreFailure.empty())
                m_StoreFailure = "the device refused its map";
        }
    }
    return result;
}

HRESULT ActionMapEditor::End()
{
    ReleaseDevices();
    // After a failed OK followed by Cancel, m_bAccepted is false and the result is S_OK.
    return m_bAccepted ? m_hrStored : S_OK;
}

HRESULT ActionMapEditor::Run(InputSystem* system, const InputConfigureParams& params, uint32_t flags)
{
    HRESULT hr = Begin(system, params, flags);
    if (GfxFailed(hr))
    {
        // An enumeration that fails midway may already have added devices.
        ReleaseDevices();
        return hr;
    }
    InputConfigViewData data;
    FillView(&data);
    if (m_pView == nullptr || !m_pView->Open(data))
    {
        ReleaseDevices();
        return E_FAIL;
    }
    while (!m_bDone)
    {
        InputConfigViewInput input;
        FillView(&data);
        bool open = m_pView->Frame(data, &input);
        // Applied before the closed window is looked at, so an OK in the last frame still stores;
        // closing without OK counts as Cancel.
        Apply(input);
        if (!open)
            m_bDone = true;
    }
    m_pView->Close();
    return End();
}
