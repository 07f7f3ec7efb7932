// Enumerating the keyboard and SDL's controllers, and routing the platform's events.
#include "platform/input/SdlInputSystem.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/input/KeyTable.h"

namespace
{

// SDL keeps one keyboard state for all of the program's windows, so a key let go while a
// box had the keys reads up here.
bool ReadKey(uint32_t objId, int* raw)
{
    // Only the low byte counts: it is the set-1 code, so 0x1C becomes SDL_SCANCODE_RETURN, and a
    // code without a row in the key table becomes -1.
    int sdl = SdlFromScanCode(static_cast<uint8_t>(objId));
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || sdl < 0 || sdl >= count)
        return false;
    *raw = keys[sdl] != 0 ? 1 : 0;
    return true;
}

// Builds the reader for one open controller, where either pad or stick is set and the other is
// null. The function keeps the bare handles, so it must be taken off the device before they are
// closed, as Close does.
ControlReader ControllerReader(SDL_GameController* pad, SDL_Joystick* stick)
{
    return [pad, stick](uint32_t objId, int* raw) {
        // Button ids lie above the axis ids, so this one comparison tells them apart;
        // INPUT_OBJ_BUTTON_BASE + 3 reads button 3.
        if (objId >= INPUT_OBJ_BUTTON_BASE)
        {
            int button = static_cast<int>(objId - INPUT_OBJ_BUTTON_BASE);
            *raw = pad != nullptr ? SDL_GameControllerGetButton(pad, static_cast<SDL_GameControllerButton>(button))
                                  : SDL_JoystickGetButton(stick, button);
        }
        else
        {
            int axis = static_cast<int>(objId - INPUT_OBJ_AXIS_BASE);
            *raw = pad != nullptr ? SDL_GameControllerGetAxis(pad, static_cast<SDL_GameControllerAxis>(axis))
                                  : SDL_JoystickGetAxis(stick, axis);
        }
        return true;
    };
}

}  // namespace

SdlInputSystem::SdlInputSystem(InputConfigurationUi* ui, const std::string& assignmentsFolder)
    : m_pUi(ui), m_Store(assignmentsFolder)
{
    // A failure here is not fatal: the keyboard is still created, and m_bStarted keeps
    // OpenControllers from looking for controllers and the destructor from shutting down what
    // never started.
    m_bStarted = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK) == 0;
    if (!m_bStarted)
        std::fprintf(stderr, "Game controllers are not available: %s\n", SDL_GetError());
    m_pKeyboard = BufferedDevice::CreateKeyboard(&m_Store);
    m_pKeyboard->SetControlReader(ReadKey);
    // The window may have the focus already; later changes arrive as events.
    m_bFocus = SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GetKeyboardFocus() != nullptr;
    m_pKeyboard->SetFocus(m_bFocus);
}

SdlInputSystem::~SdlInputSystem()
{
    // The handles must be closed before the subsystem they belong to is shut down below.
    for (Controller& controller : m_Controllers)
        Close(controller);
    m_pKeyboard->Release();
    if (m_bStarted)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK);
}

// Undoes one entry of m_Controllers and leaves all its pointers null, which is how OpenControllers
// finds the entries to erase. Each pointer is tested first, so a second call on the same entry
// does nothing.
void SdlInputSystem::Close(Controller& controller)
{
    // The device may outlive the controller it read.
    if (controller.m_pDevice != nullptr)
        controller.m_pDevice->SetControlReader(nullptr);
    if (controller.m_pGameController != nullptr)
        SDL_GameControllerClose(static_cast<SDL_GameController*>(controller.m_pGameController));
    if (controller.m_pJoystick != nullptr)
        SDL_JoystickClose(static_cast<SDL_Joystick*>(controller.m_pJoystick));
    controller.m_pGameController = controller.m_pJoystick = nullptr;
    if (controller.m_pDevice != nullptr)
        controller.m_pDevice->Release();  // the manager's own reference, if any, keeps it alive
    controller.m_pDevice = nullptr;
}

// Brings m_Controllers in line with what is plugged in now; each enumeration runs it before
// offering devices.
void SdlInputSystem::OpenControllers()
{
    // Unplugged controllers leave; those still here keep their device and its state.
    for (Controller& controller : m_Controllers)
        if (controller.m_pDevice->IsUnplugged())
            Close(controller);
    // The other methods use m_pDevice without a null check, so closed entries must not stay in the
    // list.
    std::erase_if(m_Controllers, [](const Controller& c) { return c.m_pDevice == nullptr; });
    if (!m_bStarted)
        return;
    int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index)
    {
        // The index shifts as controllers come and go but the instance id does not, so known
        // controllers are recognised by id. A negative id means the index is no longer valid.
        SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
        bool known = false;
        for (const Controller& controller : m_Controllers)
            known = known || controller.m_pDevice->GetSdlInstance() == id;
        if (known || id < 0)
            continue;
        Controller controller;
        bool mapped = SDL_IsGameController(index) == SDL_TRUE;
        int axes = 0, buttons = 0;
        const char* name = nullptr;
        if (mapped)
        {
            SDL_GameController* pad = SDL_GameControllerOpen(index);
            if (pad == nullptr)
                continue;
            controller.m_pGameController = pad;
            // A mapped pad offers SDL's whole standard layout, whether or not the hardware has
            // each control; a plain joystick below offers just the counts it reports.
            axes = SDL_CONTROLLER_AXIS_MAX;
            buttons = SDL_CONTROLLER_BUTTON_MAX;
            name = SDL_GameControllerName(pad);
        }
        else
        {
            SDL_Joystick* stick = SDL_JoystickOpen(index);
            if (stick == nullptr)
                continue;
            controller.m_pJoystick = stick;
            axes = SDL_JoystickNumAxes(stick);
            buttons = SDL_JoystickNumButtons(stick);
            name = SDL_JoystickName(stick);
        }
        InputDeviceInstance instance;
        instance.m_uDevType = mapped ? INPUT_DEVICE_GAMEPAD : INPUT_DEVICE_JOYSTICK;
        SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(index);
        static_assert(sizeof(guid.data) == 16);
        std::memcpy(&instance.m_guidProduct.m_uData1, guid.data, 4);
        std::memcpy(&instance.m_guidProduct.m_wData2, guid.data + 4, 2);
        std::memcpy(&instance.m_guidProduct.m_wData3, guid.data + 6, 2);
        std::memcpy(instance.m_guidProduct.m_aData4, guid.data + 8, 8);
        // One product may be plugged in twice: the instance carries SDL's id.
        instance.m_guidInstance = instance.m_guidProduct;
        // With id 3 the first field is XORed with 0x44520003. Only the low 16 bits of the id take
        // part, so two of the same product differ as long as those bits do.
        instance.m_guidInstance.m_uData1 ^= 0x44520000u | static_cast<uint32_t>(id & 0xFFFF);
        std::snprintf(instance.m_szProductName, sizeof(instance.m_szProductName), "%s",
                      name != nullptr ? name : "Controller");
        std::string instanceName = std::string(instance.m_szProductName) + " " + std::to_string(index + 1);
        std::snprintf(instance.m_szInstanceName, sizeof(instance.m_szInstanceName), "%s", instanceName.c_str());
        controller.m_pDevice = BufferedDevice::CreateController(instance, id, mapped, axes, buttons, &m_Store);
        controller.m_pDevice->SetControlReader(
            ControllerReader(static_cast<SDL_GameController*>(controller.m_pGameController),
                             static_cast<SDL_Joystick*>(controller.m_pJoystick)));
        // Focus events reach only devices already listed, so a new one is told the present state
        // here.
        controller.m_pDevice->SetFocus(m_bFocus);
        m_Controllers.push_back(controller);
    }
}

HRESULT SdlInputSystem::EnumDevicesBySemantics(const char*, InputActionFormat* format, InputEnumCallback callback,
                                               void* context, uint32_t)
{
    if (format == nullptr || callback == nullptr || (format->m_uNumActions > 0 && format->m_pActions == nullptr))
        return E_INVALIDARG;
    OpenControllers();
    bool keys = false, others = false;
    // Any semantic that is not a key asks for controllers, so a format with one key and one axis
    // is offered the keyboard first and then every controller. A format without actions is offered
    // nothing.
    for (uint32_t i = 0; i < format->m_uNumActions; ++i)
    {
        bool key = InputSemanticIsKey(format->m_pActions[i].m_uSemantic);
        keys = keys || key;
        others = others || !key;
    }
    std::vector<BufferedDevice*> offered;
    if (keys)
        offered.push_back(m_pKeyboard);
    if (others)
        for (const Controller& controller : m_Controllers)
            offered.push_back(controller.m_pDevice);
    for (size_t i = 0; i < offered.size(); ++i)
    {
        InputDeviceInstance instance;
        offered[i]->GetDeviceInfo(&instance);
        // Counts down to 0: three devices are announced with 2, 1 and 0 still to come.
        uint32_t remaining = static_cast<uint32_t>(offered.size() - i - 1);
        if (callback(&instance, offered[i], 0, remaining, context) == INPUT_ENUM_STOP)
            break;
    }
    // Stopping early is the callback's choice, not a failure, so it ends here too.
    return S_OK;
}

HRESULT SdlInputSystem::ConfigureDevices(InputConfigureCallback, InputConfigureParams* params, uint32_t flags, void*)
{
    // Checked before the window, so bad parameters give E_INVALIDARG even where there is no window
    // to show.
    if (params == nullptr || params->m_uFormats == 0 || params->m_pFormats == nullptr)
        return E_INVALIDARG;
    if (m_pUi == nullptr)
        return E_NOTIMPL;
    return m_pUi->Run(this, *params, flags);
}

void SdlInputSystem::HandleEvent(const InputEvent& event)
{
    switch (event.m_Type)
    {
    case INPUT_EVENT_FOCUS:
        // Kept as well as passed on, since controllers opened later start from it.
        m_bFocus = event.m_iValue != 0;
        m_pKeyboard->SetFocus(m_bFocus);
        for (Controller& controller : m_Controllers)
            controller.m_pDevice->SetFocus(m_bFocus);
        break;
    case INPUT_EVENT_KEY:
        m_pKeyboard->Feed(event);
        break;
    case INPUT_EVENT_AXIS:
    case INPUT_EVENT_BUTTON:
        for (Controller& controller : m_Controllers)
            controller.m_pDevice->Feed(event);
        break;
    case INPUT_EVENT_DEVICE_REMOVED:
        // Only marks the device; OpenControllers closes the handle and drops the entry at the next
        // enumeration.
        for (Controller& controller : m_Controllers)
            if (controller.m_pDevice->GetSdlInstance() == event.m_iDevice)
                controller.m_pDevice->SetUnplugged();
        break;
    default:
        break;  // an added controller joins at the next enumeration
    }
}
