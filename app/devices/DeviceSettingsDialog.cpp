// The device settings dialog's lists and cascade, and the name tables it shows.
#include "app/devices/DeviceSettingsDialog.h"

#include <cstdio>
#include <cstring>

#include "app/devices/DeviceCatalog.h"

namespace
{

struct FormatNameRow
{
    // Key of a linear search in PixelFormatName, so the order of the rows does not matter as long
    // as no format appears twice.
    GfxFormat m_Format;
    const char* m_pszName;
};

// Every format of the device layer, by its enumerator name.
constexpr FormatNameRow FORMAT_NAMES[] = {
    {GFX_FMT_UNKNOWN, "D3DFMT_UNKNOWN"},
    {GFX_FMT_R8G8B8, "D3DFMT_R8G8B8"},
    {GFX_FMT_A8R8G8B8, "D3DFMT_A8R8G8B8"},
    {GFX_FMT_X8R8G8B8, "D3DFMT_X8R8G8B8"},
    {GFX_FMT_R5G6B5, "D3DFMT_R5G6B5"},
    {GFX_FMT_X1R5G5B5, "D3DFMT_X1R5G5B5"},
    {GFX_FMT_A1R5G5B5, "D3DFMT_A1R5G5B5"},
    {GFX_FMT_A4R4G4B4, "D3DFMT_A4R4G4B4"},
    {GFX_FMT_R3G3B2, "D3DFMT_R3G3B2"},
    {GFX_FMT_A8, "D3DFMT_A8"},
    {GFX_FMT_A8R3G3B2, "D3DFMT_A8R3G3B2"},
    {GFX_FMT_X4R4G4B4, "D3DFMT_X4R4G4B4"},
    {GFX_FMT_A2B10G10R10, "D3DFMT_A2B10G10R10"},
    {GFX_FMT_A2R10G10B10, "D3DFMT_A2R10G10B10"},
    {GFX_FMT_D32, "D3DFMT_D32"},
    {GFX_FMT_D15S1, "D3DFMT_D15S1"},
    {GFX_FMT_D24S8, "D3DFMT_D24S8"},
    {GFX_FMT_D24X8, "D3DFMT_D24X8"},
    {GFX_FMT_D24X4S4, "D3DFMT_D24X4S4"},
    {GFX_FMT_D16, "D3DFMT_D16"},
    {GFX_FMT_INDEX16, "D3DFMT_INDEX16"},
    {GFX_FMT_INDEX32, "D3DFMT_INDEX32"},
    {GFX_FMT_DXT1, "D3DFMT_DXT1"},
    {GFX_FMT_DXT3, "D3DFMT_DXT3"},
    {GFX_FMT_DXT5, "D3DFMT_DXT5"},
};

// Declared as an array, not a pointer, because PixelFormatName takes its length with sizeof; that
// count includes the closing zero, hence the "- 1" there: 8 bytes, 7 characters to skip.
constexpr const char FORMAT_PREFIX[] = "D3DFMT_";

// Texts of at least this length never count as listed (the list reads at most 199).
constexpr size_t LISTED_TEXT_LIMIT = 200;

// List entries carry one 64-bit value, whatever they stand for, so adapter and device pointers are
// stored as numbers next to formats, sizes and rates. The entries stay owned by the catalogue,
// which must live as long as the lists do.
uint64_t PointerValue(const void* pointer) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pointer)); }

// Reverses PointerValue. Nothing checks T: it has to be the type stored under that list id,
// AdapterEntry for the adapter list and DeviceEntry for the device list. The 0 that
// ComboSelectionData returns without a selection becomes null here, which the handlers test for.
template <typename T>
T* ValuePointer(uint64_t value)
{
    return reinterpret_cast<T*>(static_cast<uintptr_t>(value));
}

// Packs a resolution into one entry value, height above bit 16 and width in the low 16 bits, so a
// width must stay below 65536 to survive. For 1024 by 768 this gives 0x03000400; OnResolutionPick
// takes it apart again with the same mask and shift.
uint64_t ModeSizeValue(uint32_t width, uint32_t height)
{
    return (static_cast<uint64_t>(height) << 16) | (width & 0xFFFFu);
}

// The text also serves as the key by which OnAdapterFormatPick drops repeated sizes, so two
// different sizes must never give the same text.
std::string ModeSizeText(uint32_t width, uint32_t height)
{
    // Two ints take at most 11 characters each and " by " takes 4, so 26 characters plus the
    // closing zero fit easily.
    char text[64];
    std::snprintf(text, sizeof(text), "%d by %d", static_cast<int>(width), static_cast<int>(height));
    return text;
}

std::string RefreshRateText(uint32_t rate)
{
    // A rate of 0 means that the mode names no particular rate, so it gets words instead of "0
    // Hz".
    if (rate == 0)
        return "Default Rate";
    char text[32];
    std::snprintf(text, sizeof(text), "%d Hz", static_cast<int>(rate));
    return text;
}

}  // namespace

// The type is the index into the table: 0 and 1 are the two special types, and from 2 to 16 the
// index equals the sample count. A new name must keep that position; 17 and above fall through to
// the fallback text.
const char* MultisampleTypeName(uint32_t type)
{
    static const char* const NAMES[] = {
        "D3DMULTISAMPLE_NONE",        "D3DMULTISAMPLE_NONMASKABLE", "D3DMULTISAMPLE_2_SAMPLES",
        "D3DMULTISAMPLE_3_SAMPLES",   "D3DMULTISAMPLE_4_SAMPLES",   "D3DMULTISAMPLE_5_SAMPLES",
        "D3DMULTISAMPLE_6_SAMPLES",   "D3DMULTISAMPLE_7_SAMPLES",   "D3DMULTISAMPLE_8_SAMPLES",
        "D3DMULTISAMPLE_9_SAMPLES",   "D3DMULTISAMPLE_10_SAMPLES",  "D3DMULTISAMPLE_11_SAMPLES",
        "D3DMULTISAMPLE_12_SAMPLES",  "D3DMULTISAMPLE_13_SAMPLES",  "D3DMULTISAMPLE_14_SAMPLES",
        "D3DMULTISAMPLE_15_SAMPLES",  "D3DMULTISAMPLE_16_SAMPLES",
    };
    return type < sizeof(NAMES) / sizeof(NAMES[0]) ? NAMES[type] : "Unknown Multisample Type";
}

// Returns a pointer to static text that the caller must not free. Without the prefix it points
// into the middle of the same literal, so "D3DFMT_A8" becomes "A8" with no copy made. A format
// without a row gets the fallback text, never null.
const char* PixelFormatName(GfxFormat format, bool keepPrefix)
{
    for (const FormatNameRow& row : FORMAT_NAMES)
    {
        if (row.m_Format != format)
            continue;
        if (!keepPrefix && std::strncmp(row.m_pszName, FORMAT_PREFIX, sizeof(FORMAT_PREFIX) - 1) == 0)
            return row.m_pszName + sizeof(FORMAT_PREFIX) - 1;
        return row.m_pszName;
    }
    return "Unknown format";
}

const char* DeviceTypeName(GfxDeviceType type)
{
    switch (type)
    {
    case GFX_DEVTYPE_HAL: return "D3DDEVTYPE_HAL";
    case GFX_DEVTYPE_REF: return "D3DDEVTYPE_REF";
    case GFX_DEVTYPE_SW: return "D3DDEVTYPE_SW";
    default: return "Unknown devType";
    }
}

// Takes a plain number because the catalogue's list of types is read as uint32_t; a value outside
// the enumeration gets the fallback text.
const char* VertexProcessingName(uint32_t type)
{
    switch (type)
    {
    case SOFTWARE_VP: return "SOFTWARE_VP";
    case MIXED_VP: return "MIXED_VP";
    case HARDWARE_VP: return "HARDWARE_VP";
    case PURE_HARDWARE_VP: return "PURE_HARDWARE_VP";
    default: return "Unknown VertexProcessingType";
    }
}

// Expects exactly one interval. Several intervals combined into one mask match no case and get the
// fallback text.
const char* PresentIntervalName(uint32_t interval)
{
    switch (interval)
    {
    case GFX_PRESENT_INTERVAL_DEFAULT: return "D3DPRESENT_INTERVAL_DEFAULT";
    case GFX_PRESENT_INTERVAL_ONE: return "D3DPRESENT_INTERVAL_ONE";
    case GFX_PRESENT_INTERVAL_TWO: return "D3DPRESENT_INTERVAL_TWO";
    case GFX_PRESENT_INTERVAL_THREE: return "D3DPRESENT_INTERVAL_THREE";
    case GFX_PRESENT_INTERVAL_FOUR: return "D3DPRESENT_INTERVAL_FOUR";
    case GFX_PRESENT_INTERVAL_IMMEDIATE: return "D3DPRESENT_INTERVAL_IMMEDIATE";
    default: return "Unknown PresentInterval";
    }
}

// Copies the settings, so the handlers work on a private copy and the caller's object stays
// untouched until Edit writes it back. Both pointers must be valid; the catalogue is only borrowed
// and is read again by the handlers.
DeviceSettingsDialog::DeviceSettingsDialog(const DeviceCatalog* catalog, const DeviceSettings* settings)
    : m_pCatalog(catalog), m_EditedSettings(*settings)
{
}

// Open fills the lists and resets the result before the view sees the dialog, so a view always
// starts from a complete form. With a null view the result is still 0 afterwards and the call ends
// as a cancel.
int DeviceSettingsDialog::Show(SettingsFormView* view)
{
    Open();
    if (view != nullptr)
        view->Run(*this);
    // Whatever ended the view without a button leaves everything as it was.
    if (m_iResult == 0)
        m_iResult = SETTINGS_ID_CANCEL;
    return m_iResult;
}

int DeviceSettingsDialog::Edit(DeviceSettings* settings, const DeviceCatalog* catalog, SettingsFormView* view)
{
    DeviceSettingsDialog dialog(catalog, settings);
    int result = dialog.Show(view);
    // Only OK copies the edited settings back. Picks change the private copy at once, so after a
    // cancel that copy may differ from the caller's settings and is simply dropped.
    if (result == SETTINGS_ID_OK)
        *settings = dialog.EditedSettings();
    return result;
}

// Entry point for what the user does in a view. Each event is handled to the end, including all
// the lists that depend on it, before this returns, so the view can call BuildForm straight
// afterwards. Unknown event types are ignored.
void DeviceSettingsDialog::Apply(const SettingsFormEvent& event)
{
    switch (event.m_Type)
    {
    case SETTINGS_EVENT_PICK: UserPick(event.m_iId, event.m_iIndex); break;
    case SETTINGS_EVENT_RADIO: UserClickRadio(event.m_iId); break;
    case SETTINGS_EVENT_BUTTON: UserPressButton(event.m_iId); break;
    default: break;
    }
}

// Fills only the adapter list itself; picking an adapter then sets off the handlers that fill the
// rest. With an empty catalogue nothing is picked and no handler runs.
void DeviceSettingsDialog::Open()
{
    m_iResult = 0;
    ClearList(SETTINGS_ID_ADAPTER);
    const FormatCombo* combo = EditedHalf().m_pFormatCombo;
    for (uint32_t i = 0; i < m_pCatalog->AdapterCount(); ++i)
    {
        const AdapterEntry* adapter = m_pCatalog->AdapterAt(i);
        AddComboEntry(SETTINGS_ID_ADAPTER, PointerValue(adapter), adapter->m_Identifier.m_szDescription);
        // Every adapter is added in catalogue order to a cleared list, so the catalogue index is
        // also the list index. The match goes by ordinal, taken from the combination chosen
        // earlier.
        if (combo != nullptr && adapter->m_uOrdinal == combo->m_uAdapterOrdinal)
            PickComboIndex(SETTINGS_ID_ADAPTER, static_cast<int>(i));
    }
    // Without an earlier combination, or when its adapter is not in the catalogue, the first
    // adapter is taken.
    if (!ComboHasSelection(SETTINGS_ID_ADAPTER) && !List(SETTINGS_ID_ADAPTER).m_vEntries.empty())
        PickComboIndex(SETTINGS_ID_ADAPTER, 0);
    DrainPosted();
}

void DeviceSettingsDialog::UserPick(int id, int index)
{
    const SettingsList& list = List(id);
    // An id that is no list gets the empty list from List(), so every index is out of range and
    // the call stops here, before MutableList would index outside its array. Disabled lists refuse
    // the user, but the handlers can still pick in them through PickComboIndex.
    if (!list.m_bEnabled || index < 0 || index >= static_cast<int>(list.m_vEntries.size()))
        return;
    PickComboIndex(id, index);
    DrainPosted();
}

void DeviceSettingsDialog::UserClickRadio(int id)
{
    if (id != SETTINGS_ID_WINDOWED && id != SETTINGS_ID_FULLSCREEN)
        return;
    if (!RadioEnabled(id))
        return;
    // Must be set before the command is handled, because OnWindowModeRadio reads the new mode from
    // this flag and not from the id.
    m_bWindowedChecked = id == SETTINGS_ID_WINDOWED;
    HandleCommand(id);
    DrainPosted();
}

// Only records the answer; Show returns it once the view has finished. Other ids leave the result
// as it is.
void DeviceSettingsDialog::UserPressButton(int id)
{
    if (id == SETTINGS_ID_OK || id == SETTINGS_ID_CANCEL)
        m_iResult = id;
}

// Accepts any id: one outside the list range yields a shared empty list, so readers such as
// ComboHasSelection need no check of their own.
const SettingsList& DeviceSettingsDialog::List(int id) const
{
    static const SettingsList NO_LIST;
    int index = id - FIRST_LIST_ID;
    return index >= 0 && index < LIST_COUNT ? m_Lists[index] : NO_LIST;
}

SettingsList& DeviceSettingsDialog::MutableList(int id)
{
    // Callers pass only the list ids above.
    return m_Lists[id - FIRST_LIST_ID];
}

bool DeviceSettingsDialog::RadioEnabled(int id) const
{
    return id == SETTINGS_ID_WINDOWED ? m_bWindowedEnabled : id == SETTINGS_ID_FULLSCREEN && m_bFullscreenEnabled;
}

// One flag holds the state of both radios, so exactly one of them is checked at any time. Any
// other id reports false.
bool DeviceSettingsDialog::RadioChecked(int id) const
{
    return id == SETTINGS_ID_WINDOWED ? m_bWindowedChecked : id == SETTINGS_ID_FULLSCREEN && !m_bWindowedChecked;
}

// Builds a complete copy of the dialog's state, so the form does not change with later picks and
// has to be built again after each event.
SettingsForm DeviceSettingsDialog::BuildForm() const
{
    // Copies the texts but not the values. The view therefore answers with an index, which
    // UserPick applies to the same entries, so the order must be kept.
    auto list = [this](int id, const char* label) {
        const SettingsList& source = List(id);
        SettingsFormList out{id, label, {}, source.m_iSelected, source.m_bEnabled};
        for (const SettingsEntry& entry : source.m_vEntries)
            out.m_vTexts.push_back(entry.m_sText);
        return out;
    };
    SettingsForm form;
    // In the labels below, the letter after "&" is the access key in the manner of Windows
    // dialogs; no two labels share a letter.
    form.m_sTitle = "Direct3D Settings";
    form.m_iOkId = SETTINGS_ID_OK;
    form.m_iCancelId = SETTINGS_ID_CANCEL;
    form.m_vGroups.push_back({"Adapter and device",
                              {},
                              {list(SETTINGS_ID_ADAPTER, "Display &Adapter:"), list(SETTINGS_ID_DEVICE, "Render &Device:")}});
    form.m_vGroups.push_back(
        {"Display mode settings",
         {{SETTINGS_ID_WINDOWED, "&Windowed", m_bWindowedEnabled, RadioChecked(SETTINGS_ID_WINDOWED)},
          {SETTINGS_ID_FULLSCREEN, "&Fullscreen", m_bFullscreenEnabled, RadioChecked(SETTINGS_ID_FULLSCREEN)}},
         {list(SETTINGS_ID_ADAPTER_FORMAT, "Adapter F&ormat:"), list(SETTINGS_ID_RESOLUTION, "&Resolution:"),
          list(SETTINGS_ID_REFRESH_RATE, "R&efresh Rate:")}});
    form.m_vGroups.push_back({"Device settings",
                              {},
                              {list(SETTINGS_ID_BACK_BUFFER_FORMAT, "&Back Buffer Format:"),
                               list(SETTINGS_ID_DEPTH_FORMAT, "De&pth/Stencil Buffer Format:"),
                               list(SETTINGS_ID_MULTISAMPLE_TYPE, "&Multisample Type:"),
                               list(SETTINGS_ID_MULTISAMPLE_QUALITY, "Multisample &Quality:"),
                               list(SETTINGS_ID_VERTEX_PROCESSING, "&Vertex Processing:"),
                               list(SETTINGS_ID_PRESENT_INTERVAL, "Present &Interval:")}});
    return form;
}

void DeviceSettingsDialog::AddComboEntry(int id, uint64_t value, const std::string& text)
{
    MutableList(id).m_vEntries.push_back({value, text});
}

// Selects an entry and queues the notification for it, even when that entry was already selected.
// An index out of range changes nothing and posts nothing, so picking in an empty list ends the
// cascade at that list.
void DeviceSettingsDialog::PickComboIndex(int id, int index)
{
    SettingsList& list = MutableList(id);
    if (index < 0 || index >= static_cast<int>(list.m_vEntries.size()))
        return;
    list.m_iSelected = index;
    Post(id);
}

// Takes the first entry with this value. Without a match the old selection stays and nothing is
// posted, which is what PickCurrentOrFirst relies on.
void DeviceSettingsDialog::PickComboByData(int id, uint64_t value)
{
    const SettingsList& list = List(id);
    for (size_t i = 0; i < list.m_vEntries.size(); ++i)
    {
        if (list.m_vEntries[i].m_uValue == value)
        {
            PickComboIndex(id, static_cast<int>(i));
            return;
        }
    }
}

// Returns 0 when nothing is selected. That is unambiguous for pointers, but 0 is also a real value
// elsewhere, such as SOFTWARE_VP or quality level 0, so a handler that must tell the two apart
// asks ComboHasSelection first.
uint64_t DeviceSettingsDialog::ComboSelectionData(int id) const
{
    const SettingsList& list = List(id);
    return ComboHasSelection(id) ? list.m_vEntries[list.m_iSelected].m_uValue : 0;
}

bool DeviceSettingsDialog::ComboHasSelection(int id) const
{
    const SettingsList& list = List(id);
    return list.m_iSelected >= 0 && list.m_iSelected < static_cast<int>(list.m_vEntries.size());
}

// Compares what the user would read, not the stored values, so entries that look alike are listed
// once and the first one supplies the value.
bool DeviceSettingsDialog::ComboListsText(int id, const std::string& text) const
{
    for (const SettingsEntry& entry : List(id).m_vEntries)
    {
        if (entry.m_sText.size() < LISTED_TEXT_LIMIT && entry.m_sText == text)
            return true;
    }
    return false;
}

void DeviceSettingsDialog::ClearList(int id)
{
    SettingsList& list = MutableList(id);
    list.m_vEntries.clear();
    // The selection has to go with the entries; an old index could otherwise point at an unrelated
    // entry once the list is refilled.
    list.m_iSelected = -1;
}

// Keeps the user's earlier choice where the new list still offers it and falls back to the first
// entry otherwise. The list must have been cleared before it was filled: a selection left over
// from before would pass the check and suppress the fallback.
void DeviceSettingsDialog::PickCurrentOrFirst(int id, uint64_t value)
{
    PickComboByData(id, value);
    if (!ComboHasSelection(id))
        PickComboIndex(id, 0);
}

void DeviceSettingsDialog::Post(int id) { m_PostedIds.push_back(id); }

void DeviceSettingsDialog::DrainPosted()
{
    // Each handler runs to its end before the next notification, as a dialog's own
    // message loop would deliver them.
    while (!m_PostedIds.empty())
    {
        int id = m_PostedIds.front();
        // Taken off before the handler runs, because the handler may add further ids to the queue.
        m_PostedIds.pop_front();
        HandleCommand(id);
    }
}

// The handlers form a cascade: adapter, device, window mode, adapter format, then resolution with
// refresh rate, and back-buffer format with depth format, multisample type and quality, vertex
// processing and present interval. Each stores its pick and refills the lists that depend on it,
// whose picks queue the next handlers. No handler posts an id that leads back to itself, which is
// why DrainPosted comes to an end; a new handler must keep to that.
void DeviceSettingsDialog::HandleCommand(int id)
{
    switch (id)
    {
    case SETTINGS_ID_ADAPTER: OnAdapterPick(); break;
    case SETTINGS_ID_DEVICE: OnDevicePick(); break;
    case SETTINGS_ID_WINDOWED:
    case SETTINGS_ID_FULLSCREEN: OnWindowModeRadio(); break;
    case SETTINGS_ID_ADAPTER_FORMAT: OnAdapterFormatPick(); break;
    case SETTINGS_ID_RESOLUTION: OnResolutionPick(); break;
    case SETTINGS_ID_REFRESH_RATE: OnRefreshRatePick(); break;
    case SETTINGS_ID_BACK_BUFFER_FORMAT: OnBackBufferFormatPick(); break;
    case SETTINGS_ID_DEPTH_FORMAT: OnDepthFormatPick(); break;
    case SETTINGS_ID_MULTISAMPLE_TYPE: OnMultisampleTypePick(); break;
    case SETTINGS_ID_MULTISAMPLE_QUALITY: OnMultisampleQualityPick(); break;
    case SETTINGS_ID_VERTEX_PROCESSING: OnVertexProcessingPick(); break;
    case SETTINGS_ID_PRESENT_INTERVAL: OnPresentIntervalPick(); break;
    default: break;
    }
}

void DeviceSettingsDialog::OnAdapterPick()
{
    AdapterEntry* adapter = ValuePointer<AdapterEntry>(ComboSelectionData(SETTINGS_ID_ADAPTER));
    if (adapter == nullptr)
        return;
    EditedHalf().m_pAdapterEntry = adapter;
    ClearList(SETTINGS_ID_DEVICE);
    const FormatCombo* combo = EditedHalf().m_pFormatCombo;
    // The remembered device is found by its type, because the earlier combination may belong to
    // another adapter. If no type matches this stays 0, which is no device's pointer, and the
    // first device is picked.
    uint64_t current = 0;
    for (uint32_t i = 0; i < adapter->m_pDeviceEntries->Count(); ++i)
    {
        DeviceEntry* device = CatalogEntryAt<DeviceEntry>(adapter->m_pDeviceEntries.get(), i);
        AddComboEntry(SETTINGS_ID_DEVICE, PointerValue(device), DeviceTypeName(device->m_DeviceType));
        if (current == 0 && combo != nullptr && device->m_DeviceType == combo->m_DeviceType)
            current = PointerValue(device);
    }
    PickCurrentOrFirst(SETTINGS_ID_DEVICE, current);
}

void DeviceSettingsDialog::OnDevicePick()
{
    DeviceEntry* device = ValuePointer<DeviceEntry>(ComboSelectionData(SETTINGS_ID_DEVICE));
    if (device == nullptr)
        return;
    EditedHalf().m_pDeviceEntry = device;
    // Both flags start off and the loop switches on each mode for which the device has at least
    // one combination.
    m_bWindowedEnabled = false;
    m_bFullscreenEnabled = false;
    for (uint32_t i = 0; i < device->m_pFormatCombos->Count(); ++i)
    {
        const FormatCombo* combo = CatalogEntryAt<FormatCombo>(device->m_pFormatCombos.get(), i);
        (combo->m_bWindowed ? m_bWindowedEnabled : m_bFullscreenEnabled) = true;
    }
    m_bWindowedChecked = m_EditedSettings.m_bWindowed && m_bWindowedEnabled;
    // Called directly instead of posted, as changing the check mark by code queues no
    // notification; the mode lists are refilled for the new device before this handler returns.
    OnWindowModeRadio();
}

void DeviceSettingsDialog::OnWindowModeRadio()
{
    AdapterEntry* adapter = ValuePointer<AdapterEntry>(ComboSelectionData(SETTINGS_ID_ADAPTER));
    DeviceEntry* device = ValuePointer<DeviceEntry>(ComboSelectionData(SETTINGS_ID_DEVICE));
    if (adapter == nullptr || device == nullptr)
        return;
    // The mode is stored first, then adapter and device are written to the edited half again: a
    // radio click comes straight here without passing through OnAdapterPick and OnDevicePick.
    m_EditedSettings.m_bWindowed = m_bWindowedChecked;
    EditedHalf().m_pAdapterEntry = adapter;
    EditedHalf().m_pDeviceEntry = device;
    const int modeLists[] = {SETTINGS_ID_ADAPTER_FORMAT, SETTINGS_ID_RESOLUTION, SETTINGS_ID_REFRESH_RATE};
    for (int id : modeLists)
    {
        ClearList(id);
        // Format, resolution and refresh rate are open to the user only in full-screen mode.
        MutableList(id).m_bEnabled = !m_EditedSettings.m_bWindowed;
    }
    if (m_EditedSettings.m_bWindowed)
    {
        // A window shows the desktop's mode, which the dialog cannot change.
        const GfxDisplayMode& mode = m_EditedSettings.m_Windowed.m_DisplayMode;
        AddComboEntry(SETTINGS_ID_ADAPTER_FORMAT, mode.m_Format, PixelFormatName(mode.m_Format, true));
        AddComboEntry(SETTINGS_ID_RESOLUTION, ModeSizeValue(mode.m_uWidth, mode.m_uHeight),
                      ModeSizeText(mode.m_uWidth, mode.m_uHeight));
        AddComboEntry(SETTINGS_ID_REFRESH_RATE, mode.m_uRefreshRate, RefreshRateText(mode.m_uRefreshRate));
        // All three picks are queued, but in windowed mode only the adapter format handler has
        // work to do: it goes on to the back-buffer formats. The other two leave the desktop mode
        // alone.
        for (int id : modeLists)
            PickComboIndex(id, 0);
        return;
    }
    for (uint32_t i = 0; i < device->m_pFormatCombos->Count(); ++i)
    {
        const FormatCombo* combo = CatalogEntryAt<FormatCombo>(device->m_pFormatCombos.get(), i);
        const char* name = PixelFormatName(combo->m_AdapterFormat, true);
        // Combinations that differ only in back buffer or window mode repeat the adapter format,
        // so each name is added once.
        if (!ComboListsText(SETTINGS_ID_ADAPTER_FORMAT, name))
            AddComboEntry(SETTINGS_ID_ADAPTER_FORMAT, combo->m_AdapterFormat, name);
    }
    PickCurrentOrFirst(SETTINGS_ID_ADAPTER_FORMAT, m_EditedSettings.m_Fullscreen.m_DisplayMode.m_Format);
}

void DeviceSettingsDialog::OnAdapterFormatPick()
{
    AdapterEntry* adapter = ValuePointer<AdapterEntry>(ComboSelectionData(SETTINGS_ID_ADAPTER));
    DeviceEntry* device = ValuePointer<DeviceEntry>(ComboSelectionData(SETTINGS_ID_DEVICE));
    if (adapter == nullptr || device == nullptr || !ComboHasSelection(SETTINGS_ID_ADAPTER_FORMAT))
        return;
    GfxFormat adapterFormat = static_cast<GfxFormat>(ComboSelectionData(SETTINGS_ID_ADAPTER_FORMAT));
    if (!m_EditedSettings.m_bWindowed)
    {
        GfxDisplayMode& wanted = m_EditedSettings.m_Fullscreen.m_DisplayMode;
        // Stored before the back-buffer list is built below, which reads the format back from the
        // edited half.
        wanted.m_Format = adapterFormat;
        ClearList(SETTINGS_ID_RESOLUTION);
        for (uint32_t i = 0; i < adapter->m_pDisplayModes->Count(); ++i)
        {
            GfxDisplayMode mode = CatalogValueAt<GfxDisplayMode>(adapter->m_pDisplayModes.get(), i);
            if (mode.m_Format != adapterFormat)
                continue;
            std::string text = ModeSizeText(mode.m_uWidth, mode.m_uHeight);
            // The catalogue has one mode per refresh rate, so 1024 by 768 at 60 Hz and at 75 Hz
            // would otherwise show the same size twice. The rates are listed later by
            // OnResolutionPick.
            if (!ComboListsText(SETTINGS_ID_RESOLUTION, text))
                AddComboEntry(SETTINGS_ID_RESOLUTION, ModeSizeValue(mode.m_uWidth, mode.m_uHeight), text);
        }
        PickCurrentOrFirst(SETTINGS_ID_RESOLUTION, ModeSizeValue(wanted.m_uWidth, wanted.m_uHeight));
    }
    ClearList(SETTINGS_ID_BACK_BUFFER_FORMAT);
    GfxFormat shownFormat = EditedHalf().m_DisplayMode.m_Format;
    for (uint32_t i = 0; i < device->m_pFormatCombos->Count(); ++i)
    {
        const FormatCombo* combo = CatalogEntryAt<FormatCombo>(device->m_pFormatCombos.get(), i);
        // A back-buffer format is offered only if it works in the current window mode and with the
        // current adapter format, so the search in OnBackBufferFormatPick can find its
        // combination.
        if (combo->m_bWindowed != m_EditedSettings.m_bWindowed || combo->m_AdapterFormat != shownFormat)
            continue;
        const char* name = PixelFormatName(combo->m_BackBufferFormat, true);
        if (!ComboListsText(SETTINGS_ID_BACK_BUFFER_FORMAT, name))
            AddComboEntry(SETTINGS_ID_BACK_BUFFER_FORMAT, combo->m_BackBufferFormat, name);
    }
    const FormatCombo* edited = EditedHalf().m_pFormatCombo;
    PickCurrentOrFirst(SETTINGS_ID_BACK_BUFFER_FORMAT, edited != nullptr ? static_cast<uint64_t>(edited->m_BackBufferFormat) : 0u);
}

void DeviceSettingsDialog::OnResolutionPick()
{
    AdapterEntry* adapter = ValuePointer<AdapterEntry>(ComboSelectionData(SETTINGS_ID_ADAPTER));
    if (m_EditedSettings.m_bWindowed || adapter == nullptr || !ComboHasSelection(SETTINGS_ID_RESOLUTION))
        return;
    uint64_t size = ComboSelectionData(SETTINGS_ID_RESOLUTION);
    GfxDisplayMode& wanted = m_EditedSettings.m_Fullscreen.m_DisplayMode;
    // Undoes ModeSizeValue: 0x03000400 gives 0x0400 = 1024 for the width and 0x0300 = 768 for the
    // height.
    wanted.m_uWidth = static_cast<uint32_t>(size & 0xFFFFu);
    wanted.m_uHeight = static_cast<uint32_t>(size >> 16);
    GfxFormat adapterFormat = static_cast<GfxFormat>(ComboSelectionData(SETTINGS_ID_ADAPTER_FORMAT));
    ClearList(SETTINGS_ID_REFRESH_RATE);
    for (uint32_t i = 0; i < adapter->m_pDisplayModes->Count(); ++i)
    {
        GfxDisplayMode mode = CatalogValueAt<GfxDisplayMode>(adapter->m_pDisplayModes.get(), i);
        // Only modes that agree in format and size count, so the rates offered are those the
        // adapter reports for exactly this resolution.
        if (mode.m_Format != adapterFormat || mode.m_uWidth != wanted.m_uWidth || mode.m_uHeight != wanted.m_uHeight)
            continue;
        std::string text = RefreshRateText(mode.m_uRefreshRate);
        if (!ComboListsText(SETTINGS_ID_REFRESH_RATE, text))
            AddComboEntry(SETTINGS_ID_REFRESH_RATE, mode.m_uRefreshRate, text);
    }
    PickCurrentOrFirst(SETTINGS_ID_REFRESH_RATE, wanted.m_uRefreshRate);
}

void DeviceSettingsDialog::OnRefreshRatePick()
{
    if (!m_EditedSettings.m_bWindowed)
        m_EditedSettings.m_Fullscreen.m_DisplayMode.m_uRefreshRate =
            static_cast<uint32_t>(ComboSelectionData(SETTINGS_ID_REFRESH_RATE));
}

// Window mode, adapter format and back-buffer format together identify one combination. It is
// stored in the edited half, and the depth, vertex processing and present interval lists are
// refilled from it; the multisample lists follow through the depth pick.
void DeviceSettingsDialog::OnBackBufferFormatPick()
{
    DeviceEntry* device = ValuePointer<DeviceEntry>(ComboSelectionData(SETTINGS_ID_DEVICE));
    if (device == nullptr || !ComboHasSelection(SETTINGS_ID_ADAPTER_FORMAT) ||
        !ComboHasSelection(SETTINGS_ID_BACK_BUFFER_FORMAT))
        return;
    GfxFormat adapterFormat = static_cast<GfxFormat>(ComboSelectionData(SETTINGS_ID_ADAPTER_FORMAT));
    GfxFormat backBufferFormat = static_cast<GfxFormat>(ComboSelectionData(SETTINGS_ID_BACK_BUFFER_FORMAT));
    FormatCombo* found = nullptr;
    for (uint32_t i = 0; i < device->m_pFormatCombos->Count() && found == nullptr; ++i)
    {
        FormatCombo* combo = CatalogEntryAt<FormatCombo>(device->m_pFormatCombos.get(), i);
        if (combo->m_bWindowed == m_EditedSettings.m_bWindowed && combo->m_AdapterFormat == adapterFormat &&
            combo->m_BackBufferFormat == backBufferFormat)
            found = combo;
    }
    if (found == nullptr)
        return;
    DeviceChoice& half = EditedHalf();
    // The depth and multisample handlers, which run after this one returns, read the combination
    // from here and not from the lists.
    half.m_pFormatCombo = found;

    ClearList(SETTINGS_ID_DEPTH_FORMAT);
    SettingsList& depthList = MutableList(SETTINGS_ID_DEPTH_FORMAT);
    if (m_pCatalog->m_bUsesDepthBuffer)
    {
        depthList.m_bEnabled = true;
        for (uint32_t i = 0; i < found->m_pDepthFormats->Count(); ++i)
        {
            GfxFormat format = CatalogValueAt<GfxFormat>(found->m_pDepthFormats.get(), i);
            AddComboEntry(SETTINGS_ID_DEPTH_FORMAT, format, PixelFormatName(format, true));
        }
        PickCurrentOrFirst(SETTINGS_ID_DEPTH_FORMAT, half.m_DepthFormat);
    }
    else
    {
        depthList.m_bEnabled = false;
        // The placeholder is picked although the list is disabled, because the multisample list is
        // filled only by OnDepthFormatPick and would otherwise keep the entries of the previous
        // combination.
        AddComboEntry(SETTINGS_ID_DEPTH_FORMAT, 0, "(not used)");
        PickComboIndex(SETTINGS_ID_DEPTH_FORMAT, 0);
    }

    ClearList(SETTINGS_ID_VERTEX_PROCESSING);
    for (uint32_t i = 0; i < found->m_pVertexProcessingTypes->Count(); ++i)
    {
        uint32_t type = CatalogValueAt<uint32_t>(found->m_pVertexProcessingTypes.get(), i);
        AddComboEntry(SETTINGS_ID_VERTEX_PROCESSING, type, VertexProcessingName(type));
    }
    PickCurrentOrFirst(SETTINGS_ID_VERTEX_PROCESSING, half.m_eVertexProcessing);

    ClearList(SETTINGS_ID_PRESENT_INTERVAL);
    for (uint32_t i = 0; i < found->m_pPresentIntervals->Count(); ++i)
    {
        uint32_t interval = CatalogValueAt<uint32_t>(found->m_pPresentIntervals.get(), i);
        AddComboEntry(SETTINGS_ID_PRESENT_INTERVAL, interval, PresentIntervalName(interval));
    }
    PickCurrentOrFirst(SETTINGS_ID_PRESENT_INTERVAL, half.m_dwPresentInterval);
}

void DeviceSettingsDialog::OnDepthFormatPick()
{
    const FormatCombo* combo = EditedHalf().m_pFormatCombo;
    if (combo == nullptr || !ComboHasSelection(SETTINGS_ID_DEPTH_FORMAT))
        return;
    GfxFormat depthFormat = static_cast<GfxFormat>(ComboSelectionData(SETTINGS_ID_DEPTH_FORMAT));
    // Without a depth buffer the selected value is just the placeholder's 0, so the stored depth
    // format is left as it was.
    if (m_pCatalog->m_bUsesDepthBuffer)
        EditedHalf().m_DepthFormat = depthFormat;
    ClearList(SETTINGS_ID_MULTISAMPLE_TYPE);
    for (uint32_t i = 0; i < combo->m_pMultisampleTypes->Count(); ++i)
    {
        uint32_t type = CatalogValueAt<uint32_t>(combo->m_pMultisampleTypes.get(), i);
        DepthMultisampleConflict pair = {depthFormat, type};
        // Leaves out the types that do not work with this depth format. If D16 conflicts with four
        // samples, for example, picking D16 removes D3DMULTISAMPLE_4_SAMPLES, and a choice of that
        // type falls back to the first one left.
        if (combo->m_pConflicts->Contains(&pair))
            continue;
        AddComboEntry(SETTINGS_ID_MULTISAMPLE_TYPE, type, MultisampleTypeName(type));
    }
    PickCurrentOrFirst(SETTINGS_ID_MULTISAMPLE_TYPE, EditedHalf().m_MultisampleType);
}

void DeviceSettingsDialog::OnMultisampleTypePick()
{
    const FormatCombo* combo = EditedHalf().m_pFormatCombo;
    if (combo == nullptr || !ComboHasSelection(SETTINGS_ID_MULTISAMPLE_TYPE))
        return;
    uint32_t type = static_cast<uint32_t>(ComboSelectionData(SETTINGS_ID_MULTISAMPLE_TYPE));
    EditedHalf().m_MultisampleType = type;
    uint32_t levels = 0;
    // Types and quality counts are parallel arrays, so the count is read at the type's catalogue
    // index. The index in the dialog's list will not do, since conflicting types are missing there
    // and later entries move up.
    for (uint32_t i = 0; i < combo->m_pMultisampleTypes->Count(); ++i)
    {
        if (CatalogValueAt<uint32_t>(combo->m_pMultisampleTypes.get(), i) == type)
        {
            levels = CatalogValueAt<uint32_t>(combo->m_pMultisampleQualities.get(), i);
            break;
        }
    }
    ClearList(SETTINGS_ID_MULTISAMPLE_QUALITY);
    // The count is one above the highest level: 3 levels give the entries 0, 1 and 2, and an
    // earlier choice of 5 then falls back to 0. With a count of 0 the list stays empty and no
    // quality pick follows.
    for (uint32_t level = 0; level < levels; ++level)
        AddComboEntry(SETTINGS_ID_MULTISAMPLE_QUALITY, level, std::to_string(level));
    PickCurrentOrFirst(SETTINGS_ID_MULTISAMPLE_QUALITY, EditedHalf().m_dwMultisampleQuality);
}

void DeviceSettingsDialog::OnMultisampleQualityPick()
{
    EditedHalf().m_dwMultisampleQuality = static_cast<uint32_t>(ComboSelectionData(SETTINGS_ID_MULTISAMPLE_QUALITY));
}

void DeviceSettingsDialog::OnVertexProcessingPick()
{
    // The entry values came from the catalogue's list of types, so the cast back to the
    // enumeration restores the value that was listed.
    EditedHalf().m_eVertexProcessing =
        static_cast<VertexProcessingType>(ComboSelectionData(SETTINGS_ID_VERTEX_PROCESSING));
}

void DeviceSettingsDialog::OnPresentIntervalPick()
{
    EditedHalf().m_dwPresentInterval = static_cast<uint32_t>(ComboSelectionData(SETTINGS_ID_PRESENT_INTERVAL));
}
