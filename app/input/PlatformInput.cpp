// Making the SDL input system.
#include "app/input/PlatformInput.h"

#include "platform/input/SdlInputSystem.h"

// The returned factory captures only the ui pointer, so the window object must outlive its use.
InputSystemFactory MakePlatformInputFactory(InputConfigurationUi* ui)
{
    return [ui](std::unique_ptr<InputSystem>* system) {
        *system = std::make_unique<SdlInputSystem>(ui);
        return S_OK;
    };
}
