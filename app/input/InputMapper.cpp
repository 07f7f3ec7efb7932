// The device manager: enumeration, attachment, the slot list, the configuration window.
#include "app/input/InputMapper.h"

#include <cstring>

namespace
{

// Drives the input system that the factory makes: Open stores the window, user name and callback,
// then ApplyActionFormat starts an enumeration whose devices come back through DeviceFoundCallback
// into AttachDevice, which appends a slot. Slots 0 to m_iCount - 1 each hold one device reference,
// which ReleaseDevices gives back. Open must come first, since enumeration and the configuration
// window need the system it creates. Devices are unacquired before their maps change, and nothing
// here acquires them again.
constexpr int SLOT_GROWTH = 10;

}  // namespace

// The destructor frees the list with std::free, so a custom reallocate function must return blocks
// that std::free accepts.
InputMapper::InputMapper(InputSystemFactory factory, InputSlotRealloc reallocate)
    : m_Factory(std::move(factory)), m_pfnRealloc(reallocate)
{
    // A failed first allocation leaves capacity 0; attaching then grows the list first.
    m_pSlots = static_cast<InputDeviceSlot*>(m_pfnRealloc(nullptr, SLOT_GROWTH * sizeof(InputDeviceSlot)));
    if (m_pSlots != nullptr)
    {
        std::memset(m_pSlots, 0, SLOT_GROWTH * sizeof(InputDeviceSlot));
        m_iCapacity = SLOT_GROWTH;
    }
}

InputMapper::~InputMapper()
{
    // Devices go first, so their Unacquire and Release run while the input system still exists.
    ReleaseDevices();
    std::free(m_pSlots);  // the state records are the caller's
    m_pInput.reset();
}

// Gives back the reference AttachDevice took for each counted slot, but keeps the array and its
// capacity for the next enumeration to fill.
void InputMapper::ReleaseDevices()
{
    for (int i = 0; i < m_iCount; ++i)
    {
        m_pSlots[i].m_pDevice->Unacquire();
        m_pSlots[i].m_pDevice->Release();
        m_pSlots[i].m_pDevice = nullptr;
    }
    m_iCount = 0;
}

HRESULT InputMapper::Open(void* window, const char* userName, const InputActionFormat* format,
                          InputDeviceAttachedCallback callback, void* context)
{
    m_pWindow = window;
    // Only the pointer is kept, and later attaches and format changes read it again, so the string
    // must outlive them.
    m_pszUserName = userName;
    m_pfnDeviceAttached = callback;
    m_pCallbackContext = context;
    HRESULT hr = m_Factory ? m_Factory(&m_pInput) : E_FAIL;
    if (GfxFailed(hr) || !m_pInput)
    {
        m_pInput.reset();
        return GfxFailed(hr) ? hr : E_FAIL;
    }
    return ApplyActionFormat(format, true);
}

HRESULT InputMapper::ApplyActionFormat(const InputActionFormat* format, bool reEnumerate)
{
    if (format == nullptr)
        return E_INVALIDARG;
    m_ActionFormat = *format;
    if (!m_pInput)
        return E_FAIL;
    if (reEnumerate)
    {
        ReleaseDevices();  // the state pointers stay for the caller to free
        return m_pInput->EnumDevicesBySemantics(m_pszUserName, &m_ActionFormat, DeviceFoundCallback, this,
                                                INPUT_ENUM_ATTACHEDONLY);
    }
    for (int i = 0; i < m_iCount; ++i)
        m_pSlots[i].m_pDevice->Unacquire();
    for (int i = 0; i < m_iCount; ++i)
    {
        // Slots, references and state pointers stay as they are here and the attach callback does
        // not run. The first failure ends the loop, so the devices after it are not reached.
        HRESULT hr = m_pSlots[i].m_pDevice->BuildActionMap(&m_ActionFormat, m_pszUserName, 0);
        if (GfxFailed(hr))
            return hr;
        hr = m_pSlots[i].m_pDevice->SetActionMap(&m_ActionFormat, m_pszUserName, 0);
        if (GfxFailed(hr))
            return hr;
    }
    return S_OK;
}

int InputMapper::DeviceFoundCallback(const InputDeviceInstance* instance, InputDevice* device, uint32_t, uint32_t,
                                     void* context)
{
    // The result is dropped, so a device that fails to attach shows only as a missing slot.
    static_cast<InputMapper*>(context)->AttachDevice(instance, device);
    return INPUT_ENUM_CONTINUE;
}

HRESULT InputMapper::AttachDevice(const InputDeviceInstance* instance, InputDevice* device)
{
    if (device == nullptr)
        return E_INVALIDARG;
    device->Unacquire();
    HRESULT hr = device->SetCooperativeLevel(m_pWindow, INPUT_COOP_NONEXCLUSIVE | INPUT_COOP_FOREGROUND);
    if (GfxFailed(hr))
        return hr;
    // With 10 slots full, the eleventh device grows the list to 20 and the memset clears slots 10
    // to 19, which realloc leaves undefined. Growing can move the array, so slot pointers obtained
    // earlier from the callback or ListDevices may go stale.
    if (m_iCount >= m_iCapacity)
    {
        int capacity = m_iCapacity + SLOT_GROWTH;
        void* grown = m_pfnRealloc(m_pSlots, static_cast<size_t>(capacity) * sizeof(InputDeviceSlot));
        if (grown == nullptr)
            return E_OUTOFMEMORY;  // the old list stays as it was
        m_pSlots = static_cast<InputDeviceSlot*>(grown);
        std::memset(m_pSlots + m_iCapacity, 0, SLOT_GROWTH * sizeof(InputDeviceSlot));
        m_iCapacity = capacity;
    }
    InputDeviceSlot* slot = &m_pSlots[m_iCount];
    slot->m_pDevice = device;
    slot->m_pState = nullptr;
    if (m_pfnDeviceAttached != nullptr)
        hr = m_pfnDeviceAttached(slot, instance, m_pCallbackContext);
    // The reset flag is read at each attach, so it must be set before Open or a new enumeration to
    // have an effect.
    if (GfxSucceeded(hr))
        hr = device->BuildActionMap(&m_ActionFormat, m_pszUserName, m_bResetToDefaults ? INPUT_BUILD_HWDEFAULTS : 0);
    if (GfxSucceeded(hr))
        hr = device->SetActionMap(&m_ActionFormat, m_pszUserName, m_bResetToDefaults ? INPUT_SET_FORCESAVE : 0);
    if (GfxFailed(hr))
    {
        // Not attached: the slot holds no reference and no record (the caller keeps its
        // records in a list of its own and frees them there).
        slot->m_pDevice = nullptr;
        slot->m_pState = nullptr;
        return hr;
    }
    // The reference and the count come after every step that can fail, so a rejected device needs
    // no Release here and the next attach reuses its slot.
    device->AddRef();
    ++m_iCount;
    return S_OK;
}

HRESULT InputMapper::ListDevices(InputDeviceSlot** slots, int* count)
{
    if (slots == nullptr || count == nullptr)
        return E_INVALIDARG;
    *slots = m_pSlots;
    *count = m_iCount;
    return S_OK;
}

HRESULT InputMapper::OpenConfigurationUI(void* window, void* surface, InputConfigureCallback callback,
                                         uint32_t flags, void* context)
{
    if (!m_pInput)
        return E_FAIL;
    InputConfigureParams params;
    params.m_uSize = 64;
    params.m_uUsers = m_pszUserName != nullptr ? 1 : 0;
    params.m_pszUserNames = m_pszUserName;
    params.m_uFormats = 1;
    params.m_pFormats = &m_ActionFormat;
    params.m_hwnd = window;
    params.m_Colors.m_uSize = sizeof(InputColorSet);
    params.m_Colors.m_cTextFore = 0xFFFFFFFF;
    params.m_Colors.m_cTextHighlight = 0xFF3CBFF1;
    params.m_Colors.m_cCalloutLine = 0xFFFFFFFF;
    params.m_Colors.m_cCalloutHighlight = 0xFF3CBFF1;
    params.m_Colors.m_cBorder = 0xFFFFFF00;
    params.m_Colors.m_cControlFill = 0xFFFF8000;
    params.m_Colors.m_cHighlightFill = 0x80000000;
    params.m_Colors.m_cAreaFill = 0x80000000;
    params.m_pUnkTargetSurface = surface;

    for (int i = 0; i < m_iCount; ++i)
        m_pSlots[i].m_pDevice->Unacquire();
    HRESULT hr = m_pInput->ConfigureDevices(callback, &params, flags, context);
    if (GfxFailed(hr))
        return hr;
    if ((flags & INPUT_CONFIGURE_EDIT) != 0)
    {
        // ApplyActionFormat assigns its argument to m_ActionFormat, so a copy avoids assigning the
        // member to itself. The new enumeration refills the slots and runs the attach callback
        // again.
        InputActionFormat format = m_ActionFormat;
        hr = ApplyActionFormat(&format, true);
        if (GfxFailed(hr))
            return hr;
    }
    return S_OK;
}

void InputMapper::HandleEvent(const InputEvent& event)
{
    if (m_pInput)
        m_pInput->HandleEvent(event);
}
