// The devices of the real input system: a keyboard or a controller whose controls are
// fed by the platform's events and whose mapped controls buffer an event each time
// their value changes. Holds no SDL state, so it runs headless.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/input/InputDevice.h"
#include "platform/input/UserMapStore.h"

// Object ids: a key's set-1 scan code; a controller's axes and buttons from these bases.
constexpr uint32_t INPUT_OBJ_AXIS_BASE = 0x100;
constexpr uint32_t INPUT_OBJ_BUTTON_BASE = 0x200;
constexpr uint32_t INPUT_VALUE_PRESSED = 0x80;

// The platform's present value of one control (as an event carries it: 0/1 for a key or
// button, -32768..32767 for an axis); false where the platform cannot tell.
using ControlReader = std::function<bool(uint32_t objId, int* raw)>;

class BufferedDevice final : public InputDevice
{
public:
    // A new device holds one reference, its creator's.
    static BufferedDevice* CreateKeyboard(const UserMapStore* store);
    // sdlInstance: the platform's id in the events; gameController: a mapped controller
    // (named sticks and buttons) rather than a plain joystick.
    static BufferedDevice* CreateController(const InputDeviceInstance& instance, int sdlInstance, bool gameController,
                                            int numAxes, int numButtons, const UserMapStore* store);

    uint32_t AddRef() override;
    uint32_t Release() override;
    HRESULT GetDeviceInfo(InputDeviceInstance* instance) override;
    HRESULT SetCooperativeLevel(void* window, uint32_t flags) override;
    HRESULT SetProperty(uint32_t property, uint32_t value) override;
    HRESULT BuildActionMap(InputActionFormat* format, const char* userName, uint32_t flags) override;
    HRESULT SetActionMap(InputActionFormat* format, const char* userName, uint32_t flags) override;
    HRESULT Acquire() override;
    HRESULT Unacquire() override;
    HRESULT Poll() override;
    HRESULT GetDeviceData(uint32_t recordSize, InputObjectData* data, uint32_t* count, uint32_t flags) override;
    void GetControls(std::vector<InputControlInfo>* controls) override;
    bool FindControl(const InputEvent& event, uint32_t* objId) override;

    // From the system: an event for this device (others are ignored), the window's focus,
    // the device unplugged.
    void Feed(const InputEvent& event);
    void SetFocus(bool focus);
    void SetUnplugged();
    // Consulted whenever the device is acquired again; none: the events alone count.
    void SetControlReader(ControlReader reader) { m_Reader = std::move(reader); }
    bool IsUnplugged() const { return m_bUnplugged; }
    int GetSdlInstance() const { return m_iSdlInstance; }
    bool IsKeyboard() const { return m_Instance.m_uDevType == INPUT_DEVICE_KEYBOARD; }

private:
    struct Control
    {
        uint32_t m_uObjId = 0;
        bool m_bAxis = false;
        std::string m_Name;
        int m_iRaw = 0;          // the platform's last value: -32768..32767 for an axis, 0/1 for a button
        uint32_t m_uSeen = 0;    // the value the reader last took
        uint32_t m_uQueued = 0;  // the value of the last event buffered (m_uSeen when none waits)
        bool m_bMapped = false;
        uint32_t m_uAppData = 0;
    };

    BufferedDevice(const InputDeviceInstance& instance, int sdlInstance, const UserMapStore* store);
    Control* FindObject(uint32_t objId);
    Control* ControlOf(const InputEvent& event);
    uint32_t Value(const Control& control) const;
    uint32_t ValueOf(bool axis, int raw) const;
    void TakeReleases();
    void Update(Control& control);
    void Queue(Control& control, uint32_t value);
    void Flush();
    std::string DeviceKey() const { return m_Instance.m_guidProduct.ToString(); }
    void DefaultMap(InputActionFormat* format, std::vector<uint32_t>* objIds) const;

    uint32_t m_uRefs = 1;
    InputDeviceInstance m_Instance;
    int m_iSdlInstance = -1;
    bool m_bGameController = false;
    const UserMapStore* m_pStore = nullptr;
    ControlReader m_Reader;
    std::vector<Control> m_Controls;
    std::deque<InputObjectData> m_Buffer;
    uint32_t m_uBufferSize = 0;
    int32_t m_lAxisMin = -100;
    int32_t m_lAxisMax = 100;
    uint32_t m_uDeadZone = 0;
    uint32_t m_uSequence = 0;
    bool m_bForeground = true;
    bool m_bFocus = false;
    bool m_bAcquired = false;
    bool m_bUnplugged = false;
    bool m_bOverflowed = false;
};
