// The model of the input configuration window (F3): for each device the actions and the
// control each is mapped to; clicking an action's control and then pressing a key, a
// button or pushing an axis binds it; Defaults puts back the device's default map; OK
// stores every device's map as the user's assignments, Cancel leaves them as they were.
// When storing fails the window stays open and says why; OK again tries once more and
// closes whatever comes of it.
#pragma once

#include <string>
#include <vector>

#include "platform/dialogs/InputConfigView.h"
#include "platform/input/InputSystem.h"

class ActionMapEditor final : public InputConfigurationUi
{
public:
    explicit ActionMapEditor(InputConfigView* view) : m_pView(view) {}
    ~ActionMapEditor() override;

    // Opens the window over the first format of params and runs it until OK or Cancel.
    HRESULT Run(InputSystem* system, const InputConfigureParams& params, uint32_t flags) override;

    // The steps Run takes, for a caller that drives the window itself.
    HRESULT Begin(InputSystem* system, const InputConfigureParams& params, uint32_t flags);
    void Apply(const InputConfigViewInput& input);  // stores on OK; sets m_bDone on OK, Cancel
    void FillView(InputConfigViewData* data) const;
    HRESULT End();  // what storing gave when OK closed the window, else S_OK
    bool IsDone() const { return m_bDone; }

private:
    struct Device
    {
        InputDevice* m_pDevice = nullptr;
        std::string m_Name;
        std::vector<InputControlInfo> m_Controls;
        std::vector<uint32_t> m_ObjIds;  // per action; INPUT_OBJ_NONE when unassigned
        bool m_bChanged = false;
    };
    static int CollectDevice(const InputDeviceInstance* instance, InputDevice* device, uint32_t flags,
                             uint32_t remaining, void* context);
    void ReadMap(Device& device, uint32_t buildFlags);
    void Bind(const InputEvent& event);
    bool IsAxisAction(int action) const;
    const InputControlInfo* FindControlInfo(const Device& device, uint32_t objId) const;
    HRESULT Store();
    void ReleaseDevices();

    InputConfigView* m_pView;
    InputSystem* m_pSystem = nullptr;
    InputActionFormat m_Format;
    std::vector<InputAction> m_Actions;  // our own copy: building a map writes into it
    const char* m_pszUserName = nullptr;
    std::vector<Device> m_Devices;
    int m_iDevice = 0;
    int m_iBinding = -1;
    bool m_bEditable = false;
    bool m_bDone = false;
    bool m_bAccepted = false;
    HRESULT m_hrStored = S_OK;
    std::string m_StoreFailure;  // why the last OK could not store, shown until the window closes
    InputColorSet m_Colors;
};
