// What the game expects of one input device (a keyboard, a game controller): shaped
// after the action-mapped device the device manager was written against. A device is
// reference counted: whoever keeps it calls AddRef and later Release.
//
// A fake for tests must: count references, fail any call it is told to, hand out the
// events it was given in order through GetDeviceData (at most the count asked for,
// the rest kept for the next call), and record the calls the manager makes.
#pragma once

#include <vector>

#include "platform/input/InputEvent.h"
#include "platform/input/InputTypes.h"

class InputDevice
{
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

    virtual HRESULT GetDeviceInfo(InputDeviceInstance* instance) = 0;
    // Events reach the device only while the window is in front (INPUT_COOP_FOREGROUND).
    virtual HRESULT SetCooperativeLevel(void* window, uint32_t flags) = 0;
    // INPUT_PROP_DEADZONE for the whole device, 0..10000.
    virtual HRESULT SetProperty(uint32_t property, uint32_t value) = 0;
    // Fills the format's actions with this device's mapping (device, object, how); the
    // user's stored assignments win unless INPUT_BUILD_HWDEFAULTS is given.
    virtual HRESULT BuildActionMap(InputActionFormat* format, const char* userName, uint32_t flags) = 0;
    // Makes the format's actions mapped on this device its live map; INPUT_SET_FORCESAVE
    // also stores them as the user's assignments.
    virtual HRESULT SetActionMap(InputActionFormat* format, const char* userName, uint32_t flags) = 0;
    virtual HRESULT Acquire() = 0;
    virtual HRESULT Unacquire() = 0;
    virtual HRESULT Poll() = 0;
    // Takes up to *count buffered events (records of recordSize bytes); *count is set to
    // the number handed out.
    virtual HRESULT GetDeviceData(uint32_t recordSize, InputObjectData* data, uint32_t* count, uint32_t flags) = 0;

    // For the configuration window: the device's controls, and which control (if any)
    // of this device an event from the platform pressed or pushed.
    virtual void GetControls(std::vector<InputControlInfo>* controls) = 0;
    virtual bool FindControl(const InputEvent& event, uint32_t* objId) = 0;

protected:
    virtual ~InputDevice() = default;
};
