// What the device manager expects of the input system: enumerate the devices that can
// serve an action format, open the configuration window, and take the platform's input
// events. The real one is SdlInputSystem; tests use a fake that offers scripted devices.
#pragma once

#include "platform/input/InputDevice.h"
#include "platform/input/InputEvent.h"
#include "platform/input/InputTypes.h"

class InputSystem;

// Called once per device; the device is the system's until the callback AddRefs it.
using InputEnumCallback = int (*)(const InputDeviceInstance* instance, InputDevice* device, uint32_t flags,
                                  uint32_t remaining, void* context);
using InputConfigureCallback = int (*)(void* surface, void* context);

// The configuration window itself, supplied by the application (it lives above the
// platform): shows the devices' maps for the formats in params and stores the edits.
class InputConfigurationUi
{
public:
    virtual ~InputConfigurationUi() = default;
    virtual HRESULT Run(InputSystem* system, const InputConfigureParams& params, uint32_t flags) = 0;
};

class InputSystem
{
public:
    virtual ~InputSystem() = default;

    virtual HRESULT EnumDevicesBySemantics(const char* userName, InputActionFormat* format,
                                           InputEnumCallback callback, void* context, uint32_t flags) = 0;
    virtual HRESULT ConfigureDevices(InputConfigureCallback callback, InputConfigureParams* params, uint32_t flags,
                                     void* context) = 0;
    // The platform's events, in order; the devices buffer those of mapped controls.
    virtual void HandleEvent(const InputEvent& event) = 0;
};
