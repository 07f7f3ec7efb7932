// A small manager of action-mapped input devices: enumerates every device that can
// serve an action format, prepares each (shared, foreground-only, the caller's callback,
// the map built and set) and keeps them in a growable list of slots. It can reapply a
// format, open the configuration window and enumerate again afterwards.
#pragma once

#include <cstdlib>
#include <functional>
#include <memory>

#include "platform/input/InputSystem.h"

struct InputDeviceSlot
{
    InputDevice* m_pDevice;  // the manager holds one reference
    void* m_pState;          // the caller's per-device record; the caller owns and frees it
};

using InputDeviceAttachedCallback = HRESULT (*)(InputDeviceSlot* slot, const InputDeviceInstance* instance,
                                                void* context);
// Makes the input system (in place of creating the platform's input object).
using InputSystemFactory = std::function<HRESULT(std::unique_ptr<InputSystem>* system)>;
using InputSlotRealloc = void* (*)(void* block, size_t size);

class InputMapper
{
public:
    // Without a factory Open fails as when the platform offers no input.
    explicit InputMapper(InputSystemFactory factory = {}, InputSlotRealloc reallocate = std::realloc);
    ~InputMapper();
    InputMapper(const InputMapper&) = delete;
    InputMapper& operator=(const InputMapper&) = delete;

    HRESULT Open(void* window, const char* userName, const InputActionFormat* format,
                 InputDeviceAttachedCallback callback, void* context);
    HRESULT ApplyActionFormat(const InputActionFormat* format, bool reEnumerate);
    HRESULT AttachDevice(const InputDeviceInstance* instance, InputDevice* device);
    HRESULT ListDevices(InputDeviceSlot** slots, int* count);
    HRESULT OpenConfigurationUI(void* window, void* surface, InputConfigureCallback callback, uint32_t flags,
                                void* context);
    // The platform's input events, for the devices (nothing before Open).
    void HandleEvent(const InputEvent& event);

    void SetResetToDefaults(bool reset) { m_bResetToDefaults = reset; }
    bool GetResetToDefaults() const { return m_bResetToDefaults; }
    int GetCapacity() const { return m_iCapacity; }

    // The enumeration's callback: attaches the device to the manager given as context
    // and goes on with the next device whatever the outcome.
    static int DeviceFoundCallback(const InputDeviceInstance* instance, InputDevice* device, uint32_t flags,
                                   uint32_t remaining, void* context);

private:
    void ReleaseDevices();

    InputSystemFactory m_Factory;
    InputSlotRealloc m_pfnRealloc;
    void* m_pWindow = nullptr;
    const char* m_pszUserName = nullptr;
    std::unique_ptr<InputSystem> m_pInput;
    InputDeviceSlot* m_pSlots = nullptr;
    int m_iCapacity = 0;
    int m_iCount = 0;
    InputActionFormat m_ActionFormat;
    InputDeviceAttachedCallback m_pfnDeviceAttached = nullptr;
    void* m_pCallbackContext = nullptr;
    bool m_bResetToDefaults = false;
};
