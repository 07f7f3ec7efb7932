// The device settings dialog (F4): lists of what the device catalogue holds, in a cascade
// in which a choice refills the lists that depend on it, editing a copy of the device
// settings. Here is the model: the lists, their item values, the posted selection
// notifications and the handlers. A SettingsFormView draws it and reports the user's
// actions; tests drive it directly.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "app/devices/DeviceSettings.h"
#include "platform/dialogs/SettingsForm.h"

class DeviceCatalog;

// Control ids of the dialog.
constexpr int SETTINGS_ID_OK = 1;
constexpr int SETTINGS_ID_CANCEL = 2;
constexpr int SETTINGS_ID_DEVICE = 1000;
constexpr int SETTINGS_ID_ADAPTER = 1002;
constexpr int SETTINGS_ID_ADAPTER_FORMAT = 1003;
constexpr int SETTINGS_ID_RESOLUTION = 1004;
constexpr int SETTINGS_ID_MULTISAMPLE_TYPE = 1005;
constexpr int SETTINGS_ID_REFRESH_RATE = 1006;
constexpr int SETTINGS_ID_BACK_BUFFER_FORMAT = 1007;
constexpr int SETTINGS_ID_DEPTH_FORMAT = 1008;
constexpr int SETTINGS_ID_VERTEX_PROCESSING = 1009;
constexpr int SETTINGS_ID_PRESENT_INTERVAL = 1010;
constexpr int SETTINGS_ID_MULTISAMPLE_QUALITY = 1011;
constexpr int SETTINGS_ID_WINDOWED = 1016;
constexpr int SETTINGS_ID_FULLSCREEN = 1018;

// "D3DMULTISAMPLE_NONE", "D3DMULTISAMPLE_2_SAMPLES" ...; "Unknown Multisample Type".
const char* MultisampleTypeName(uint32_t type);
// The format's enumerator name ("D3DFMT_X8R8G8B8"), without its "D3DFMT_" prefix unless
// keepPrefix; "Unknown format" for a format the device layer does not have.
const char* PixelFormatName(GfxFormat format, bool keepPrefix);
// Entry texts of the device-type, vertex-processing and present-interval lists.
const char* DeviceTypeName(GfxDeviceType type);
const char* VertexProcessingName(uint32_t type);
const char* PresentIntervalName(uint32_t interval);

// One entry of a list: what the handlers read, and what the user sees.
struct SettingsEntry
{
    uint64_t m_uValue;
    std::string m_sText;
};

struct SettingsList
{
    std::vector<SettingsEntry> m_vEntries;
    int m_iSelected = -1;
    bool m_bEnabled = true;
};

class DeviceSettingsDialog final : public SettingsFormModel
{
public:
    // Keeps the catalogue (borrowed) and edits a copy of the settings.
    DeviceSettingsDialog(const DeviceCatalog* catalog, const DeviceSettings* settings);

    // The modal run: opens, then lets the view show the form and apply each user action
    // until a button ends the dialog. Returns SETTINGS_ID_OK or SETTINGS_ID_CANCEL.
    int Show(SettingsFormView* view);

    // The whole F4 dialog on the framework's settings: shown through view, and on OK the
    // edited copy replaces *settings. Returns SETTINGS_ID_OK or SETTINGS_ID_CANCEL.
    static int Edit(DeviceSettings* settings, const DeviceCatalog* catalog, SettingsFormView* view);

    // SettingsFormModel.
    SettingsForm CurrentForm() const override { return BuildForm(); }
    void Apply(const SettingsFormEvent& event) override;
    bool Ended() const override { return m_iResult != 0; }

    // What opening does: lists the adapters and lets the cascade select the edited choice.
    void Open();
    // What the user does, each followed by the notifications it causes.
    void UserPick(int id, int index);
    void UserClickRadio(int id);
    void UserPressButton(int id);
    // The button that ended the dialog; 0 while it is open.
    int Result() const { return m_iResult; }

    const DeviceSettings& EditedSettings() const { return m_EditedSettings; }
    const SettingsList& List(int id) const;
    bool RadioEnabled(int id) const;
    bool RadioChecked(int id) const;
    // The form a view draws, from the lists as they stand.
    SettingsForm BuildForm() const;

    // List utilities. Picking selects and posts the list's selection notification, which
    // is handled after the running handler returns.
    void AddComboEntry(int id, uint64_t value, const std::string& text);
    void PickComboIndex(int id, int index);
    // Selects the first entry holding value; nothing when no entry does.
    void PickComboByData(int id, uint64_t value);
    // The selected entry's value; 0 without a selection.
    uint64_t ComboSelectionData(int id) const;
    bool ComboHasSelection(int id) const;
    // An entry of fewer than 200 characters has exactly text.
    bool ComboListsText(int id, const std::string& text) const;

private:
    SettingsList& MutableList(int id);
    void ClearList(int id);
    // Selects the entry holding value, else the first.
    void PickCurrentOrFirst(int id, uint64_t value);
    void Post(int id);
    void DrainPosted();
    void HandleCommand(int id);
    DeviceChoice& EditedHalf() { return m_EditedSettings.Current(); }

    void OnAdapterPick();
    void OnDevicePick();
    void OnWindowModeRadio();
    void OnAdapterFormatPick();
    void OnResolutionPick();
    void OnRefreshRatePick();
    void OnBackBufferFormatPick();
    void OnDepthFormatPick();
    void OnMultisampleTypePick();
    void OnMultisampleQualityPick();
    void OnVertexProcessingPick();
    void OnPresentIntervalPick();

    static constexpr int FIRST_LIST_ID = SETTINGS_ID_DEVICE;
    static constexpr int LIST_COUNT = SETTINGS_ID_MULTISAMPLE_QUALITY - SETTINGS_ID_DEVICE + 1;

    const DeviceCatalog* m_pCatalog;
    DeviceSettings m_EditedSettings;
    SettingsList m_Lists[LIST_COUNT];
    bool m_bWindowedEnabled = false;
    bool m_bFullscreenEnabled = false;
    bool m_bWindowedChecked = false;
    // Selection notifications waiting for the running handler to return.
    std::deque<int> m_PostedIds;
    int m_iResult = 0;
};
