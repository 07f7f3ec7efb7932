// The game's input: opens the devices with the game's action format, reads them once a
// frame into the two human sides' controller records, clears them at pauses and new
// matches, opens the configuration window on F3 and shuts them down. The application
// owns one and calls it from its hooks; the framework hands it key and controller
// messages first.
#pragma once

#include <memory>
#include <vector>

#include "app/input/InputActions.h"
#include "app/input/InputMapper.h"
#include "app/input/InputState.h"
#include "physics/ControllerState.h"

struct WindowMessage;

// What the input needs of the application around it.
class InputHost
{
public:
    virtual ~InputHost() = default;
    virtual bool IsFullscreen() const = 0;
    virtual void SwitchWindowMode() = 0;
    // The application's pause, which also clears the input.
    virtual void SetPaused(bool paused) = 0;
};

// The dead zone every device gets: 5 % of the axis range.
constexpr uint32_t INPUT_DEAD_ZONE = 500;
// Events taken from one device in one frame.
constexpr uint32_t INPUT_EVENTS_PER_FRAME = 10;

class GameInput
{
public:
    // controllers: the application's four records (sides 1 and 2 are written);
    // factory: makes the input system at InitInput; host may be null (no window modes).
    GameInput(ControllerState* controllers, InputSystemFactory factory, InputHost* host);
    ~GameInput();

    HRESULT InitInput(void* window, int resetToDefaults);
    static HRESULT InputDeviceAttachedThunk(InputDeviceSlot* slot, const InputDeviceInstance* instance, void* context);
    void OnInputDeviceAttached(InputDeviceSlot* slot, const InputDeviceInstance* instance);
    void ReadInput(MergedInput* merged);
    void ClearInput();
    void ConfigureInput();
    void ShutdownInput();

    // Key, controller and focus messages reach the devices here first; true when the
    // message is the input's alone (controllers), false when the framework should
    // handle it too (keys such as F3, activation).
    bool HandleMessage(const WindowMessage& message);

    MergedInput* GetMergedInput() { return &m_MergedInput; }
    InputMapper* GetInputMapper() { return m_pInputMapper.get(); }
    const InputActionFormat& GetActionFormat() const { return m_ActionFormat; }

private:
    DeviceActionState* NewRecord();
    void FreeRecords();

    ControllerState* m_pControllers;
    InputSystemFactory m_Factory;
    InputHost* m_pHost;
    void* m_pWindow = nullptr;
    std::unique_ptr<InputMapper> m_pInputMapper;
    InputAction m_Actions[INPUT_ACTION_COUNT] = {};
    InputActionFormat m_ActionFormat;
    MergedInput m_MergedInput = {};
    // Every record made, freed here (a failed attachment leaves its record in no slot).
    std::vector<std::unique_ptr<DeviceActionState>> m_Records;
};
