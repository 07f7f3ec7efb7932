// The device settings dialog's model on a small hand-built catalogue: opening shows the
// current choice, the window-mode radio buttons, the depth and multisample lists, the
// refresh-rate texts, OK and Cancel, and the name tables the lists show.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "app/devices/DeviceCatalog.h"
#include "app/devices/DeviceSettingsDialog.h"

namespace
{

// The three properties by which combinations differ here; AddDevice gives each combination the
// same depth, multisample, vertex processing and interval lists.
struct ComboSpec
{
    GfxFormat m_AdapterFormat;
    GfxFormat m_BackBufferFormat;
    bool m_bWindowed;
};

// Takes the value by copy, so constants can be passed and Add still gets an address to read from.
// T is deduced from the argument and must be the type the array holds. ASSERT_EQ returns only from
// this function: a failed Add marks the test as failed, but the catalogue goes on being built.
template <typename T>
void AddValue(GrowArray* array, T value)
{
    ASSERT_EQ(array->Add(&value), S_OK);
}

// One adapter "Test Adapter" (ordinal 0) with a HAL device offering windowed and
// full-screen combinations and a REF device offering full screen only. Every combination
// has D24S8 and D16, multisample types 0 (1 level), 2 (4 levels) and 4 (2 levels) with
// 4 refused together with D16, hardware and software vertex processing, and the
// intervals immediate, default and one.
class DialogCatalog
{
public:
    // Builds the catalogue from the top down: the depth switch first, because AddDevice reads it,
    // then the adapter, then its modes and devices.
    explicit DialogCatalog(bool usesDepthBuffer = true)
    {
        m_Catalog.m_bUsesDepthBuffer = usesDepthBuffer;
        m_Catalog.m_pAdapters = std::make_unique<GrowArray>(1, 0);
        m_pAdapter = new AdapterEntry();
        m_pAdapter->m_uOrdinal = 0;
        std::snprintf(m_pAdapter->m_Identifier.m_szDescription, sizeof(m_pAdapter->m_Identifier.m_szDescription),
                      "Test Adapter");
        m_Catalog.m_pAdapters->Add(m_pAdapter);
        // 800 x 600 appears three times in X8R8G8B8, at 0, 60 and 75 Hz, to show that sizes are
        // merged while rates are not. R5G6B5 has one mode only, so a change to that format must
        // shrink both the size list and the rate list to one entry.
        const GfxDisplayMode modes[] = {
            {640, 480, 60, GFX_FMT_X8R8G8B8},  {800, 600, 0, GFX_FMT_X8R8G8B8},
            {800, 600, 60, GFX_FMT_X8R8G8B8},  {800, 600, 75, GFX_FMT_X8R8G8B8},
            {1024, 768, 60, GFX_FMT_X8R8G8B8}, {800, 600, 60, GFX_FMT_R5G6B5},
        };
        for (const GfxDisplayMode& mode : modes)
            m_pAdapter->m_pDisplayModes->Add(&mode);
        // The tests address these by position: 0 and 1 are windowed and differ in the back buffer,
        // 2 is full screen in X8R8G8B8, 3 is full screen in R5G6B5. Reordering them breaks the
        // callers of Combo.
        m_pHal = AddDevice(GFX_DEVTYPE_HAL, {{GFX_FMT_X8R8G8B8, GFX_FMT_X8R8G8B8, true},
                                             {GFX_FMT_X8R8G8B8, GFX_FMT_A8R8G8B8, true},
                                             {GFX_FMT_X8R8G8B8, GFX_FMT_X8R8G8B8, false},
                                             {GFX_FMT_R5G6B5, GFX_FMT_R5G6B5, false}});
        // With no windowed combination here, choosing this device forces the dialog to full
        // screen.
        m_pRef = AddDevice(GFX_DEVTYPE_REF, {{GFX_FMT_X8R8G8B8, GFX_FMT_X8R8G8B8, false}});
    }

    // The index counts combinations in the order the constructor lists them for that device. The
    // result points to the catalogue's own entry, so a test can compare it with the dialog's
    // choice by address.
    FormatCombo* Combo(DeviceEntry* device, uint32_t index) const
    {
        return CatalogEntryAt<FormatCombo>(device->m_pFormatCombos.get(), index);
    }

    // Windowed on the HAL device at a 1920 x 1080 desktop; the full-screen half at
    // 1024 x 768 with D16.
    DeviceSettings CurrentSettings() const
    {
        // The settings hold raw pointers to this catalogue's entries, so the DialogCatalog must
        // outlive them and the dialog that works on them. The two halves differ in mode, depth,
        // samples, vertex processing and interval, so a mix-up of the halves shows in the
        // comparisons.
        DeviceSettings settings;
        settings.m_bWindowed = true;
        DeviceChoice& windowed = settings.m_Windowed;
        windowed.m_pAdapterEntry = m_pAdapter;
        windowed.m_pDeviceEntry = m_pHal;
        windowed.m_pFormatCombo = Combo(m_pHal, 0);
        // This size is not among the adapter's modes, so a list that shows it has taken it from
        // the choice and not from the mode list.
        windowed.m_DisplayMode = {1920, 1080, 60, GFX_FMT_X8R8G8B8};
        windowed.m_DepthFormat = GFX_FMT_D24S8;
        windowed.m_MultisampleType = 2;
        // Type 2 has 4 levels, numbered 0 to 3, so 3 is the highest valid quality.
        windowed.m_dwMultisampleQuality = 3;
        // This value and the interval below are not the first entries of their lists; a dialog
        // that merely selected the first entry would fail the opening test.
        windowed.m_eVertexProcessing = SOFTWARE_VP;
        windowed.m_dwPresentInterval = GFX_PRESENT_INTERVAL_ONE;
        DeviceChoice& full = settings.m_Fullscreen;
        full.m_pAdapterEntry = m_pAdapter;
        full.m_pDeviceEntry = m_pHal;
        full.m_pFormatCombo = Combo(m_pHal, 2);
        full.m_DisplayMode = {1024, 768, 60, GFX_FMT_X8R8G8B8};
        full.m_DepthFormat = GFX_FMT_D16;
        full.m_MultisampleType = 0;
        full.m_dwMultisampleQuality = 0;
        full.m_eVertexProcessing = HARDWARE_VP;
        full.m_dwPresentInterval = GFX_PRESENT_INTERVAL_IMMEDIATE;
        return settings;
    }

    DeviceCatalog m_Catalog;
    AdapterEntry* m_pAdapter;
    DeviceEntry* m_pHal;
    DeviceEntry* m_pRef;

private:
    // Appends one device to the adapter and goes on filling it through the pointer it keeps.
    // Devices are listed in call order, which makes HAL entry 0 and REF entry 1 of the device
    // list.
    DeviceEntry* AddDevice(GfxDeviceType type, const std::vector<ComboSpec>& combos)
    {
        DeviceEntry* device = new DeviceEntry();
        device->m_uAdapterOrdinal = 0;
        device->m_DeviceType = type;
        m_pAdapter->m_pDeviceEntries->Add(device);
        for (const ComboSpec& spec : combos)
        {
            FormatCombo* combo = new FormatCombo();
            combo->m_uAdapterOrdinal = 0;
            combo->m_DeviceType = type;
            combo->m_AdapterFormat = spec.m_AdapterFormat;
            combo->m_BackBufferFormat = spec.m_BackBufferFormat;
            combo->m_bWindowed = spec.m_bWindowed;
            // Without a depth buffer both the depth list and the conflict list stay empty, so no
            // multisample type is refused.
            if (m_Catalog.m_bUsesDepthBuffer)
            {
                AddValue(combo->m_pDepthFormats.get(), GFX_FMT_D24S8);
                AddValue(combo->m_pDepthFormats.get(), GFX_FMT_D16);
                // The one refused pair: D16 together with type 4. D24S8 has no conflict and keeps
                // the three types.
                AddValue(combo->m_pConflicts.get(), DepthMultisampleConflict{GFX_FMT_D16, 4});
            }
            // Each pair is a type and its number of quality levels. They go into two parallel
            // arrays, so equal indices belong together: type 2 at index 1 has its 4 levels at
            // index 1.
            const uint32_t types[][2] = {{0, 1}, {2, 4}, {4, 2}};
            for (const auto& type : types)
            {
                AddValue(combo->m_pMultisampleTypes.get(), type[0]);
                AddValue(combo->m_pMultisampleQualities.get(), type[1]);
            }
            AddValue(combo->m_pVertexProcessingTypes.get(), HARDWARE_VP);
            AddValue(combo->m_pVertexProcessingTypes.get(), SOFTWARE_VP);
            // The order sets the positions that the tests pick by index: 0 immediate, 1 default, 2
            // one.
            for (uint32_t interval :
                 {GFX_PRESENT_INTERVAL_IMMEDIATE, GFX_PRESENT_INTERVAL_DEFAULT, GFX_PRESENT_INTERVAL_ONE})
                AddValue(combo->m_pPresentIntervals.get(), interval);
            device->m_pFormatCombos->Add(combo);
        }
        return device;
    }
};

// Collects the texts in list order, so a comparison checks order and duplicates as well as
// content.
std::vector<std::string> Texts(const DeviceSettingsDialog& dialog, int id)
{
    std::vector<std::string> texts;
    for (const SettingsEntry& entry : dialog.List(id).m_vEntries)
        texts.push_back(entry.m_sText);
    return texts;
}

// Turns a negative selection, or one past the end, into a text that no test expects, so a lost
// selection fails the comparison and does not index out of bounds.
std::string SelectedText(const DeviceSettingsDialog& dialog, int id)
{
    const SettingsList& list = dialog.List(id);
    if (list.m_iSelected < 0 || list.m_iSelected >= static_cast<int>(list.m_vEntries.size()))
        return "(none)";
    return list.m_vEntries[list.m_iSelected].m_sText;
}

using Strings = std::vector<std::string>;

// A user who follows a script and then closes the window.
class ScriptedView final : public SettingsFormView
{
public:
    explicit ScriptedView(std::deque<SettingsFormEvent> events) : m_Events(std::move(events)) {}

    // Feeds events until the model ends or the script is used up. Returning while the model has
    // not ended stands for closing the window, which is how the "closed" case below works.
    void Run(SettingsFormModel& model) override
    {
        while (!model.Ended() && !m_Events.empty())
        {
            // Read before the event is applied, so the title is recorded even when that event ends
            // the dialog.
            m_sLastTitle = model.CurrentForm().m_sTitle;
            model.Apply(m_Events.front());
            // Removed only after Apply returns, since front() refers to the element inside the
            // deque.
            m_Events.pop_front();
        }
    }

    std::string m_sLastTitle;

private:
    std::deque<SettingsFormEvent> m_Events;
};

// Compares field by field. The entries and the combination are compared by address, so two choices
// match only if they point to the same catalogue entries. The windowed flag belongs to
// DeviceSettings and has to be checked separately.
bool SameChoice(const DeviceChoice& a, const DeviceChoice& b)
{
    return a.m_pAdapterEntry == b.m_pAdapterEntry && a.m_pDeviceEntry == b.m_pDeviceEntry &&
           a.m_pFormatCombo == b.m_pFormatCombo && a.m_DisplayMode.m_uWidth == b.m_DisplayMode.m_uWidth &&
           a.m_DisplayMode.m_uHeight == b.m_DisplayMode.m_uHeight &&
           a.m_DisplayMode.m_uRefreshRate == b.m_DisplayMode.m_uRefreshRate &&
           a.m_DisplayMode.m_Format == b.m_DisplayMode.m_Format && a.m_DepthFormat == b.m_DepthFormat &&
           a.m_MultisampleType == b.m_MultisampleType && a.m_dwMultisampleQuality == b.m_dwMultisampleQuality &&
           a.m_eVertexProcessing == b.m_eVertexProcessing && a.m_dwPresentInterval == b.m_dwPresentInterval;
}

}  // namespace

// Filling one list after another must select the stored values and not replace them with defaults
// on the way.
TEST(DeviceSettingsDialogTest, OpeningSelectsTheCurrentWindowedChoiceInEveryList)
{
    DialogCatalog catalog;
    DeviceSettings settings = catalog.CurrentSettings();
    // The dialog gets the addresses of the catalogue and the settings, so both are declared before
    // it and destroyed after it.
    DeviceSettingsDialog dialog(&catalog.m_Catalog, &settings);
    dialog.Open();

    EXPECT_EQ(Texts(dialog, SETTINGS_ID_ADAPTER), Strings({"Test Adapter"}));
    EXPECT_EQ(Texts(dialog, SETTINGS_ID_DEVICE), Strings({"D3DDEVTYPE_HAL", "D3DDEVTYPE_REF"}));
    EXPECT_TRUE(dialog.RadioEnabled(SETTINGS_ID_WINDOWED));
    EXPECT_TRUE(dialog.RadioEnabled(SETTINGS_ID_FULLSCREEN));
    EXPECT_TRUE(dialog.RadioChecked(SETTINGS_ID_WINDOWED));
    EXPECT_FALSE(dialog.RadioChecked(SETTINGS_ID_FULLSCREEN));

    // A window shows the desktop's mode as single, disabled entries.
    struct ModeList
    {
        int m_iId;
        const char* m_pszText;
    };
    // The expected texts are the mode of the windowed half: 1920 x 1080 at 60 Hz in X8R8G8B8.
    for (const ModeList& row : {ModeList{SETTINGS_ID_ADAPTER_FORMAT, "D3DFMT_X8R8G8B8"},
                                ModeList{SETTINGS_ID_RESOLUTION, "1920 by 1080"},
                                ModeList{SETTINGS_ID_REFRESH_RATE, "60 Hz"}})
    {
        SCOPED_TRACE(row.m_iId);
        EXPECT_EQ(Texts(dialog, row.m_iId), Strings({row.m_pszText}));
        EXPECT_EQ(SelectedText(dialog, row.m_iId), row.m_pszText);
        EXPECT_FALSE(dialog.List(row.m_iId).m_bEnabled);
    }

    // The HAL device's two windowed combinations supply one entry each; its full-screen R5G6B5
    // combination must not add a third.
    EXPECT_EQ(Texts(dialog, SETTINGS_ID_BACK_BUFFER_FORMAT), Strings({"D3DFMT_X8R8G8B8", "D3DFMT_A8R8G8B8"}));
    EXPECT_EQ(SelectedText(dialog, SETTINGS_ID_BACK_BUFFER_FORMAT), "D3DFMT_X8R8G8B8");
    EXPECT_EQ(Texts(dialog, SETTINGS_ID_DEPTH_FORMAT), Strings({"D3DFMT_D24S8", "D3DFMT_D16"}));
    EXPECT_EQ(SelectedText(dialog, SETTINGS_ID_DEPTH_FORMAT), "D3DFMT_D24S8");
    EXPECT_TRUE(dialog.List(SETTINGS_ID_DEPTH_FORMAT).m_bEnabled);
    // D24S8 is selected and has no conflict, so type 4 is offered too.
    EXPECT_EQ(Texts(dialog, SETTINGS_ID_MULTISAMPLE_TYPE),
              Strings({"D3DMULTISAMPLE_NONE", "D3DMULTISAMPLE_2_SAMPLES", "D3DMULTISAMPLE_4_SAMPLES"}));
    EXPECT_EQ(SelectedText(dialog, SETTINGS_ID_MULTISAMPLE_TYPE), "D3DMULTISAMPLE_2_SAMPLES");
    // The list runs from 0 to the level count minus 1: type 2 has 4 levels, which gives 0 to 3.
    EXPECT_EQ(Texts(dialog, SETTINGS_ID_MULTISAMPLE_QUALITY), Strings({"0", "1", "2", "3"}));
    EXPECT_EQ(SelectedText(dialog, SETTINGS_ID_MULTISAMPLE_QUALITY), "3");
    EXPECT_EQ(Texts(dialog, SETTINGS_ID_VERTEX_PROCESSING), Strings({"HARDWARE_VP", "SOFTWARE_VP"}));
    EXPECT_EQ(SelectedText(dialog, SETTINGS_ID_VERTEX_PROCESSING), "SOFTWARE_VP");
    EXPECT_EQ(Texts(dialog, SETTINGS_ID_PRESENT_INTERVAL),
              Strings({"D3DPRESENT_INTERVAL_IMMEDIATE", "D3DPRESENT_INTERVAL_DEFAULT", "D3DPRESENT_INTERVAL_ONE"}));
    EXPECT_EQ(SelectedText(dialog, SETTINGS_ID_PRESENT_INTERVAL), "D3DPRESENT_INTERVAL_ONE");

    // The cascade wrote back exactly what was there.
    EXPECT_TRUE(dialog.EditedSettings().m_bWindowed);
    EXPECT_TRUE(SameChoice(dialog.EditedSettings().m_Windowed, settings.m_Windowed));
    // The half that is not shown must come through the opening unchanged as well.
    EXPECT_TRUE(SameChoice(dialog.EditedSettings().m_Fullscreen, settings.m_Fullscreen));
}

// One dialog goes through a chain of picks. The order matters, because each step starts from the
// selection left by the one before.
TEST(DeviceSettingsDialogTest, FullscreenListsTheModesOfTheChosenFormatAndKeepsTheWindowedHalf)
{
    DialogCatalog catalog;
    DeviceSettings settings = catalog.CurrentSettings();
    DeviceSettingsDialog dialog(&catalog.m_Catalog, &settings);
    dialog.Open();
    dialog.UserClickRadio(SETTINGS_ID_FULLSCREEN);

    EXPECT_FALSE(dialog.EditedSettings().m_bWindowed);
    EXPECT_TRUE(dialog.RadioChecked(SETTINGS_ID_FULLSCREEN));
    // Each adapter format once, in combination order.
    EXPECT_EQ(Texts(dialog, SETTINGS_ID_ADAPTER_FORMAT), Strings({"D3DFMT_X8R8G8B8", "D3DFMT_R5G6B5"}));
    EXPECT_EQ(SelectedText(dialog, SETTINGS_ID_ADAPTER_FORMAT), "D3DFMT_X8R8G8B8");
    // Each size once, though 800 x 600 is listed at three rates.
    EXPECT_EQ(Texts(dialog, SETTINGS_ID_RESOLUTION), Strings({"640 by 480", "800 by 600", "1024 by 768"}));
    // The stored full-screen half has 1024 x 768, so the click must select entry 2 and not fall
    // back to entry 0.
    EXPECT_EQ(SelectedText(dialog, SETTINGS_ID_RESOLUTION), "1024 by 768");
    for (int id : {SETTINGS_ID_ADAPTER_FORMAT, SETTINGS_ID_RESOLUTION, SETTINGS_ID_REFRESH_RATE})
        EXPECT_TRUE(dialog.List(id).m_bEnabled) << id;
    // Combination 2 is the only full-screen one in X8R8G8B8, so A8R8G8B8, which exists only for a
    // window, is gone.
    EXPECT_EQ(Texts(dialog, SETTINGS_ID_BACK_BUFFER_FORMAT), Strings({"D3DFMT_X8R8G8B8"}));
    EXPECT_EQ(SelectedText(dialog, SETTINGS_ID_DEPTH_FORMAT), "D3DFMT_D16");
    EXPECT_EQ(SelectedText(dialog, SETTINGS_ID_VERTEX_PROCESSING), "HARDWARE_VP");

    // A rate of 0 is the adapter's default; the current rate stays selected.
    dialog.UserPick(SETTINGS_ID_RESOLUTION, 1);
    // Entry 1 is 800 x 600. Its rates come from the modes with that size and the chosen format, so
    // the R5G6B5 mode of the same size adds no second "60 Hz".
    EXPECT_EQ(Texts(dialog, SETTINGS_ID_REFRESH_RATE), Strings({"Default Rate", "60 Hz", "75 Hz"}));
    // The previous mode ran at 60 Hz and the new size has that rate too, so it is kept although it
    // is not the first entry.
    EXPECT_EQ(SelectedText(dialog, SETTINGS_ID_REFRESH_RATE), "60 Hz");
    dialog.UserPick(SETTINGS_ID_REFRESH_RATE, 0);
    const GfxDisplayMode& mode = dialog.EditedSettings().m_Fullscreen.m_DisplayMode;
    EXPECT_EQ(mode.m_uWidth, 800u);
    EXPECT_EQ(mode.m_uHeight, 600u);
    // The stored rate is the 0 of the listed mode, in place of the 60 selected before.
    EXPECT_EQ(mode.m_uRefreshRate, 0u);

    // Another adapter format refills the sizes and picks a combination of that format.
    dialog.UserPick(SETTINGS_ID_ADAPTER_FORMAT, 1);
    // R5G6B5 has the single mode 800 x 600 at 60 Hz, so the rate of 0 picked above is no longer
    // offered and gives way to 60.
    EXPECT_EQ(Texts(dialog, SETTINGS_ID_RESOLUTION), Strings({"800 by 600"}));
    EXPECT_EQ(Texts(dialog, SETTINGS_ID_REFRESH_RATE), Strings({"60 Hz"}));
    // Combination 3 is the HAL device's only one in R5G6B5; the comparison is by address.
    EXPECT_EQ(dialog.EditedSettings().m_Fullscreen.m_pFormatCombo, catalog.Combo(catalog.m_pHal, 3));
    EXPECT_EQ(dialog.EditedSettings().m_Fullscreen.m_DisplayMode.m_Format, GFX_FMT_R5G6B5);

    // The windowed half keeps what it had; going back shows the desktop again.
    EXPECT_TRUE(SameChoice(dialog.EditedSettings().m_Windowed, settings.m_Windowed));
    // Going back must read the windowed half again and carry over neither R5G6B5 nor 800 x 600
    // from the full-screen lists.
    dialog.UserClickRadio(SETTINGS_ID_WINDOWED);
    EXPECT_TRUE(dialog.EditedSettings().m_bWindowed);
    EXPECT_EQ(Texts(dialog, SETTINGS_ID_RESOLUTION), Strings({"1920 by 1080"}));
    EXPECT_FALSE(dialog.List(SETTINGS_ID_RESOLUTION).m_bEnabled);
    EXPECT_TRUE(SameChoice(dialog.EditedSettings().m_Windowed, settings.m_Windowed));
}

// The settings start out windowed, so this change of device has to change the window mode as well.
TEST(DeviceSettingsDialogTest, DeviceWithoutWindowedCombinationShowsFullscreen)
{
    DialogCatalog catalog;
    DeviceSettings settings = catalog.CurrentSettings();
    DeviceSettingsDialog dialog(&catalog.m_Catalog, &settings);
    dialog.Open();
    // Entry 1 is the REF device, whose only combination is full screen.
    dialog.UserPick(SETTINGS_ID_DEVICE, 1);

    EXPECT_FALSE(dialog.RadioEnabled(SETTINGS_ID_WINDOWED));
    EXPECT_TRUE(dialog.RadioEnabled(SETTINGS_ID_FULLSCREEN));
    EXPECT_TRUE(dialog.RadioChecked(SETTINGS_ID_FULLSCREEN));
    EXPECT_FALSE(dialog.EditedSettings().m_bWindowed);
    // The new device lands in the full-screen half, together with the first combination of REF.
    EXPECT_EQ(dialog.EditedSettings().m_Fullscreen.m_pDeviceEntry, catalog.m_pRef);
    EXPECT_EQ(dialog.EditedSettings().m_Fullscreen.m_pFormatCombo, catalog.Combo(catalog.m_pRef, 0));
    EXPECT_TRUE(dialog.List(SETTINGS_ID_RESOLUTION).m_bEnabled);
    // A disabled radio button cannot be clicked.
    dialog.UserClickRadio(SETTINGS_ID_WINDOWED);
    EXPECT_FALSE(dialog.EditedSettings().m_bWindowed);
}

TEST(DeviceSettingsDialogTest, DepthFormatDecidesTheMultisampleTypesOffered)
{
    {
        SCOPED_TRACE("D16 refuses four samples");
        DialogCatalog catalog;
        DeviceSettings settings = catalog.CurrentSettings();
        DeviceSettingsDialog dialog(&catalog.m_Catalog, &settings);
        dialog.Open();
        // Entry 1 is D16. UserPick also runs the handlers, so the multisample list is already
        // refilled when it returns.
        dialog.UserPick(SETTINGS_ID_DEPTH_FORMAT, 1);
        EXPECT_EQ(dialog.EditedSettings().m_Windowed.m_DepthFormat, GFX_FMT_D16);
        // The conflict pair of D16 and 4 removes four samples from the list; the other two types
        // stay.
        EXPECT_EQ(Texts(dialog, SETTINGS_ID_MULTISAMPLE_TYPE),
                  Strings({"D3DMULTISAMPLE_NONE", "D3DMULTISAMPLE_2_SAMPLES"}));
        // Type 2 is still offered, so the refill must keep it selected.
        EXPECT_EQ(SelectedText(dialog, SETTINGS_ID_MULTISAMPLE_TYPE), "D3DMULTISAMPLE_2_SAMPLES");
        // The quality list follows the type's level count.
        dialog.UserPick(SETTINGS_ID_MULTISAMPLE_TYPE, 0);
        // Type 0 has 1 level, so 0 is the only quality left. The earlier quality of 3 is out of
        // range for it and has to drop to 0.
        EXPECT_EQ(Texts(dialog, SETTINGS_ID_MULTISAMPLE_QUALITY), Strings({"0"}));
        EXPECT_EQ(dialog.EditedSettings().m_Windowed.m_MultisampleType, 0u);
        EXPECT_EQ(dialog.EditedSettings().m_Windowed.m_dwMultisampleQuality, 0u);
    }
    {
        SCOPED_TRACE("no depth buffer");
        // AddDevice adds neither depth formats nor conflicts here, while CurrentSettings still
        // stores D24S8 in the windowed half.
        DialogCatalog catalog(false);
        DeviceSettings settings = catalog.CurrentSettings();
        DeviceSettingsDialog dialog(&catalog.m_Catalog, &settings);
        dialog.Open();
        EXPECT_EQ(Texts(dialog, SETTINGS_ID_DEPTH_FORMAT), Strings({"(not used)"}));
        // The placeholder's value of 0 must not reach the settings, as the last check of this
        // block shows.
        EXPECT_EQ(dialog.List(SETTINGS_ID_DEPTH_FORMAT).m_vEntries[0].m_uValue, 0u);
        EXPECT_FALSE(dialog.List(SETTINGS_ID_DEPTH_FORMAT).m_bEnabled);
        EXPECT_EQ(Texts(dialog, SETTINGS_ID_MULTISAMPLE_TYPE),
                  Strings({"D3DMULTISAMPLE_NONE", "D3DMULTISAMPLE_2_SAMPLES", "D3DMULTISAMPLE_4_SAMPLES"}));
        // The depth format is left as it was.
        EXPECT_EQ(dialog.EditedSettings().m_Windowed.m_DepthFormat, GFX_FMT_D24S8);
    }
}

// Edit runs three times with the same edits and a different ending each time.
TEST(DeviceSettingsDialogTest, OkReturnsTheEditedCopyAndCancelChangesNothing)
{
    DialogCatalog catalog;
    const DeviceSettings settings = catalog.CurrentSettings();
    // Full screen comes first, because the resolution list is disabled in a window. Resolution
    // entry 0 is 640 x 480 and interval entry 2 is one; both differ from the stored 1024 x 768 and
    // immediate, so accepted edits can be told from discarded ones.
    std::deque<SettingsFormEvent> edits = {
        {SETTINGS_EVENT_RADIO, SETTINGS_ID_FULLSCREEN, 0},
        {SETTINGS_EVENT_PICK, SETTINGS_ID_RESOLUTION, 0},
        {SETTINGS_EVENT_PICK, SETTINGS_ID_PRESENT_INTERVAL, 2},
    };
    struct Case
    {
        const char* m_pszName;
        SettingsFormEvent m_Last;  // NONE: the user closes the window
        int m_iResult;
    };
    // Closing the window without a button has to give the same result as Cancel.
    for (const Case& row : {Case{"ok", {SETTINGS_EVENT_BUTTON, SETTINGS_ID_OK, 0}, SETTINGS_ID_OK},
                            Case{"cancel", {SETTINGS_EVENT_BUTTON, SETTINGS_ID_CANCEL, 0}, SETTINGS_ID_CANCEL},
                            Case{"closed", {SETTINGS_EVENT_NONE, 0, 0}, SETTINGS_ID_CANCEL}})
    {
        SCOPED_TRACE(row.m_pszName);
        std::deque<SettingsFormEvent> script = edits;
        // The "closed" row gets no last event, so the view runs out of script while the model is
        // still open.
        if (row.m_Last.m_Type != SETTINGS_EVENT_NONE)
            script.push_back(row.m_Last);
        ScriptedView view(script);
        // A fresh copy for each row keeps the edits accepted in the "ok" row out of the later
        // ones.
        DeviceSettings framework = settings;
        EXPECT_EQ(DeviceSettingsDialog::Edit(&framework, &catalog.m_Catalog, &view), row.m_iResult);
        EXPECT_EQ(view.m_sLastTitle, "Direct3D Settings");
        if (row.m_iResult == SETTINGS_ID_OK)
        {
            EXPECT_FALSE(framework.m_bWindowed);
            EXPECT_EQ(framework.m_Fullscreen.m_DisplayMode.m_uWidth, 640u);
            EXPECT_EQ(framework.m_Fullscreen.m_dwPresentInterval, GFX_PRESENT_INTERVAL_ONE);
        }
        else
        {
            // The script changed both the flag and the full-screen half inside the dialog, so
            // these checks fail if Edit works directly on the caller's settings.
            EXPECT_TRUE(framework.m_bWindowed);
            EXPECT_TRUE(SameChoice(framework.m_Fullscreen, settings.m_Fullscreen));
        }
        // The edits after the switch go to the full-screen half, so the windowed half is the same
        // after OK too.
        EXPECT_TRUE(SameChoice(framework.m_Windowed, settings.m_Windowed));
    }
}

TEST(DeviceSettingsDialogTest, PostedSelectionsRunAfterTheHandlerThatPostedThem)
{
    // Picking an entry posts its notification; the handler runs only when the pick's
    // caller lets the queue drain, so a list filled by a handler is complete before the
    // next handler reads it.
    DialogCatalog catalog;
    DeviceSettings settings = catalog.CurrentSettings();
    DeviceSettingsDialog dialog(&catalog.m_Catalog, &settings);
    dialog.Open();
    // Selects the entry and posts the notification without draining the queue, so the settings
    // still hold SOFTWARE_VP in the next check.
    dialog.PickComboIndex(SETTINGS_ID_VERTEX_PROCESSING, 0);
    EXPECT_EQ(dialog.EditedSettings().m_Windowed.m_eVertexProcessing, SOFTWARE_VP);
    // UserPick lets the queue drain, which also runs the notification left over from above; that
    // is why both values have changed afterwards.
    dialog.UserPick(SETTINGS_ID_PRESENT_INTERVAL, 0);
    EXPECT_EQ(dialog.EditedSettings().m_Windowed.m_eVertexProcessing, HARDWARE_VP);
    EXPECT_EQ(dialog.EditedSettings().m_Windowed.m_dwPresentInterval, GFX_PRESENT_INTERVAL_IMMEDIATE);
    // Values are read from the entries, never from their texts.
    EXPECT_EQ(dialog.ComboSelectionData(SETTINGS_ID_PRESENT_INTERVAL), GFX_PRESENT_INTERVAL_IMMEDIATE);
    // A resolution entry packs the height into the upper 16 bits and the width into the lower 16:
    // 1080 * 65536 + 1920 = 70780800.
    EXPECT_EQ(dialog.ComboSelectionData(SETTINGS_ID_RESOLUTION), (1080u << 16) | 1920u);
    EXPECT_TRUE(dialog.ComboListsText(SETTINGS_ID_DEVICE, "D3DDEVTYPE_REF"));
    // The search compares exact text, so letter case counts.
    EXPECT_FALSE(dialog.ComboListsText(SETTINGS_ID_DEVICE, "d3ddevtype_ref"));
}

TEST(DeviceSettingsDialogTest, NameTables)
{
    struct Row
    {
        const char* m_pszGot;
        const char* m_pszWanted;
    };
    // The flag of PixelFormatName chooses between the name with and without D3DFMT_; an unknown
    // format gives the same text either way. Multisample types 16 and 17 are the last named value
    // and the first one past it. Interval 3 is unknown although there is an interval called THREE,
    // so that constant is not the plain number 3.
    const Row rows[] = {
        {PixelFormatName(GFX_FMT_X8R8G8B8, true), "D3DFMT_X8R8G8B8"},
        {PixelFormatName(GFX_FMT_X8R8G8B8, false), "X8R8G8B8"},
        {PixelFormatName(GFX_FMT_D24S8, false), "D24S8"},
        {PixelFormatName(GFX_FMT_A2R10G10B10, true), "D3DFMT_A2R10G10B10"},
        {PixelFormatName(GFX_FMT_DXT5, false), "DXT5"},
        {PixelFormatName(GFX_FMT_UNKNOWN, true), "D3DFMT_UNKNOWN"},
        {PixelFormatName(static_cast<GfxFormat>(999), true), "Unknown format"},
        {PixelFormatName(static_cast<GfxFormat>(999), false), "Unknown format"},
        {MultisampleTypeName(0), "D3DMULTISAMPLE_NONE"},
        {MultisampleTypeName(1), "D3DMULTISAMPLE_NONMASKABLE"},
        {MultisampleTypeName(2), "D3DMULTISAMPLE_2_SAMPLES"},
        {MultisampleTypeName(16), "D3DMULTISAMPLE_16_SAMPLES"},
        {MultisampleTypeName(17), "Unknown Multisample Type"},
        {DeviceTypeName(GFX_DEVTYPE_HAL), "D3DDEVTYPE_HAL"},
        {DeviceTypeName(GFX_DEVTYPE_SW), "D3DDEVTYPE_SW"},
        {DeviceTypeName(static_cast<GfxDeviceType>(9)), "Unknown devType"},
        {VertexProcessingName(PURE_HARDWARE_VP), "PURE_HARDWARE_VP"},
        {VertexProcessingName(MIXED_VP), "MIXED_VP"},
        {VertexProcessingName(4), "Unknown VertexProcessingType"},
        {PresentIntervalName(GFX_PRESENT_INTERVAL_THREE), "D3DPRESENT_INTERVAL_THREE"},
        {PresentIntervalName(GFX_PRESENT_INTERVAL_FOUR), "D3DPRESENT_INTERVAL_FOUR"},
        {PresentIntervalName(GFX_PRESENT_INTERVAL_IMMEDIATE), "D3DPRESENT_INTERVAL_IMMEDIATE"},
        {PresentIntervalName(3), "Unknown PresentInterval"},
    };
    // Compares the characters; EXPECT_EQ on these pointers would compare addresses.
    for (const Row& row : rows)
        EXPECT_STREQ(row.m_pszGot, row.m_pszWanted);
}
