// The real input system: the keyboard, then each SDL game controller by index, with a
// plain joystick where SDL knows no controller mapping. Devices are looked for only when
// the manager enumerates (at start and after the configuration window); a controller
// plugged in later waits for the next enumeration, one pulled out reads as unplugged.
// Acquired again, each device takes from SDL's present state the controls it finds at
// rest, so a release that went to another of the program's windows is not lost.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/input/BufferedDevice.h"
#include "platform/input/InputSystem.h"
#include "platform/input/UserMapStore.h"

class SdlInputSystem final : public InputSystem
{
public:
    // Starts SDL's controller support; assignmentsFolder empty: the default config folder.
    // ui may be null (the configuration window then reports E_NOTIMPL).
    explicit SdlInputSystem(InputConfigurationUi* ui, const std::string& assignmentsFolder = std::string());
    ~SdlInputSystem() override;

    HRESULT EnumDevicesBySemantics(const char* userName, InputActionFormat* format, InputEnumCallback callback,
                                   void* context, uint32_t flags) override;
    HRESULT ConfigureDevices(InputConfigureCallback callback, InputConfigureParams* params, uint32_t flags,
                             void* context) override;
    void HandleEvent(const InputEvent& event) override;

private:
    struct Controller
    {
        BufferedDevice* m_pDevice = nullptr;
        void* m_pGameController = nullptr;
        void* m_pJoystick = nullptr;
    };
    void OpenControllers();
    void Close(Controller& controller);

    InputConfigurationUi* m_pUi = nullptr;
    UserMapStore m_Store;
    BufferedDevice* m_pKeyboard = nullptr;
    std::vector<Controller> m_Controllers;
    bool m_bFocus = false;
    bool m_bStarted = false;
};
