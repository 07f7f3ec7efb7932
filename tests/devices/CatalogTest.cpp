// The device catalogue built over a described graphics system: which modes, device
// types and combinations survive, and what each combination lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/devices/DeviceCatalog.h"
#include "platform/gfx/RecordingSystem.h"

namespace
{

// Describes a graphics system through RecordingSystem, lets DeviceCatalog build its tree from it
// and checks what is left. The tree runs from adapters to device entries to format combinations,
// which hold the lists of depth formats, multisample types, vertex processing and present
// intervals. Adapter settings and catalogue minima are inputs to Build, so a test changes them
// first and builds afterwards. Something left without usable children is dropped along with its
// parent, which is why several tests expect an adapter count of zero.
class CatalogTest : public ::testing::Test
{
protected:
    void SetUp() override { m_pSystem = RecordingSystem::Create(); }
    // Gives up the reference from Create. The catalogue member is destroyed later, with the
    // fixture, so its destructor must not depend on this reference.
    void TearDown() override { m_pSystem->Release(); }

    RecordingAdapter& Adapter() { return m_pSystem->Adapters()[0]; }

    // Turns the depth buffer on, so these trees carry depth formats, unlike a catalogue with
    // default settings. It returns void because ASSERT_EQ needs that, and a failure here ends this
    // helper but not the test that called it.
    void Build()
    {
        m_Catalog.m_pDirect3D = m_pSystem;
        m_Catalog.m_bUsesDepthBuffer = true;
        ASSERT_EQ(m_Catalog.Build(), S_OK);
    }

    // Needs a built tree with at least one adapter. With both device types present, 0 is the
    // hardware type and 1 the reference type.
    DeviceEntry* Device(uint32_t index)
    {
        return CatalogEntryAt<DeviceEntry>(m_Catalog.AdapterAt(0)->m_pDeviceEntries.get(), index);
    }

    // The combination of the first device type, or null.
    FormatCombo* Combo(GfxFormat adapterFormat, GfxFormat backBufferFormat, bool windowed, uint32_t device = 0)
    {
        // Searches in list order and returns the first entry that matches all three keys. The
        // device argument selects the device entry to search.
        const GrowArray* combos = Device(device)->m_pFormatCombos.get();
        for (uint32_t i = 0; i < combos->Count(); ++i)
        {
            FormatCombo* combo = CatalogEntryAt<FormatCombo>(combos, i);
            if (combo->m_AdapterFormat == adapterFormat && combo->m_BackBufferFormat == backBufferFormat &&
                combo->m_bWindowed == windowed)
                return combo;
        }
        return nullptr;
    }

    RecordingSystem* m_pSystem = nullptr;
    DeviceCatalog m_Catalog;
};

// Copies a list of plain values into a vector so that it can be compared and printed whole. The
// caller must name the type the list really stores, since T alone decides how the elements are
// read.
template <typename T>
std::vector<T> ListOf(const GrowArray* list)
{
    std::vector<T> values;
    for (uint32_t i = 0; i < list->Count(); ++i)
        values.push_back(CatalogValueAt<T>(list, i));
    return values;
}

}  // namespace

TEST_F(CatalogTest, WithoutASystemBuildFails)
{
    // Calls the catalogue directly, because the fixture's Build would set the system pointer whose
    // absence is tested here.
    EXPECT_EQ(m_Catalog.Build(), E_FAIL);
    EXPECT_EQ(m_Catalog.AdapterCount(), 0u);
}

TEST_F(CatalogTest, SecondBuildReplacesTheTree)
{
    Build();
    // The second build has a different outcome from the first, so a tree that was added to and not
    // replaced would show in the counts. The four allowed adapter formats must also still be four
    // and not eight.
    Adapter().m_bRefCapsFail = true;
    ASSERT_EQ(m_Catalog.Build(), S_OK);
    ASSERT_EQ(m_Catalog.AdapterCount(), 1u);
    EXPECT_EQ(m_Catalog.AdapterAt(0)->m_pDeviceEntries->Count(), 1u);
    EXPECT_EQ(m_Catalog.m_pAllowedAdapterFormats->Count(), 4u);
}

TEST_F(CatalogTest, DefaultsAreTheGameIndependentMinima)
{
    // Other tests lean on these values: 5 colour bits let 16-bit modes in, and 15 depth bits let
    // D16 in.
    EXPECT_EQ(m_Catalog.m_uMinWidth, 640u);
    EXPECT_EQ(m_Catalog.m_uMinHeight, 480u);
    EXPECT_EQ(m_Catalog.m_uMinColorBits, 5u);
    EXPECT_EQ(m_Catalog.m_uMinAlphaBits, 0u);
    EXPECT_EQ(m_Catalog.m_uMinDepthBits, 15u);
    EXPECT_EQ(m_Catalog.m_uMinStencilBits, 0u);
    EXPECT_FALSE(m_Catalog.m_bUsesDepthBuffer);
    EXPECT_FALSE(m_Catalog.m_bUsesMixedVP);
    EXPECT_FALSE(m_Catalog.m_bRequiresWindowed);
    EXPECT_FALSE(m_Catalog.m_bRequiresFullscreen);
    EXPECT_EQ(m_Catalog.m_pfnAccept, nullptr);
}

// A display with 16-bit modes only: the adapter format is R5G6B5 alone, and a 32-bit back
// buffer is offered only where the type check allows that conversion.
TEST_F(CatalogTest, SixteenBitDisplayOffersThirtyTwoBitBackBuffersOnlyWhereAllowed)
{
    Adapter().m_DesktopMode = {1024, 768, 60, GFX_FMT_R5G6B5};
    Adapter().m_vModes = {{800, 600, 60, GFX_FMT_R5G6B5}, {1024, 768, 60, GFX_FMT_R5G6B5}};
    // The pair is adapter format, then back buffer format. X8R8G8B8 is not refused, so it stays on
    // offer while A8R8G8B8 disappears both windowed and full screen.
    Adapter().m_vRefusedFormatPairs = {{GFX_FMT_R5G6B5, GFX_FMT_A8R8G8B8}};
    Build();
    ASSERT_EQ(m_Catalog.AdapterCount(), 1u);
    const GrowArray* combos = Device(0)->m_pFormatCombos.get();
    for (uint32_t i = 0; i < combos->Count(); ++i)
        EXPECT_EQ(CatalogEntryAt<FormatCombo>(combos, i)->m_AdapterFormat, GFX_FMT_R5G6B5);
    EXPECT_EQ(Combo(GFX_FMT_R5G6B5, GFX_FMT_A8R8G8B8, true), nullptr);
    EXPECT_EQ(Combo(GFX_FMT_R5G6B5, GFX_FMT_A8R8G8B8, false), nullptr);
    EXPECT_NE(Combo(GFX_FMT_R5G6B5, GFX_FMT_X8R8G8B8, true), nullptr);
    EXPECT_NE(Combo(GFX_FMT_R5G6B5, GFX_FMT_R5G6B5, false), nullptr);
    // Back buffer formats in their order, full screen before windowed.
    std::vector<std::string> order;
    for (uint32_t i = 0; i < combos->Count(); ++i)
    {
        const FormatCombo* combo = CatalogEntryAt<FormatCombo>(combos, i);
        order.push_back(std::to_string(combo->m_BackBufferFormat) + (combo->m_bWindowed ? "w" : "f"));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"22f", "22w", "23f", "23w", "25f", "25w", "24f", "24w"}));
}

TEST_F(CatalogTest, ModesBelowTheMinimaAreDroppedAndTheRestSorted)
{
    // 320x240 and 640x400 fall below 640x480, and the 800x600 mode fails on colour bits, which
    // leaves three of six. The 75 Hz mode is listed before the 60 Hz one here, so their order in
    // the result comes from sorting.
    Adapter().m_vModes = {
        {1024, 768, 75, GFX_FMT_X8R8G8B8}, {320, 240, 60, GFX_FMT_X8R8G8B8}, {640, 400, 60, GFX_FMT_X8R8G8B8},
        {1024, 768, 60, GFX_FMT_X8R8G8B8}, {640, 480, 60, GFX_FMT_X8R8G8B8}, {800, 600, 60, GFX_FMT_R5G6B5},
    };
    // Six bits a channel: the 16-bit mode's five are too few.
    m_Catalog.m_uMinColorBits = 6;
    Build();
    std::vector<GfxDisplayMode> modes = ListOf<GfxDisplayMode>(m_Catalog.AdapterAt(0)->m_pDisplayModes.get());
    ASSERT_EQ(modes.size(), 3u);
    EXPECT_EQ(modes[0].m_uWidth, 640u);
    EXPECT_EQ(modes[0].m_uHeight, 480u);
    EXPECT_EQ(modes[1].m_uRefreshRate, 60u);
    EXPECT_EQ(modes[2].m_uRefreshRate, 75u);
    EXPECT_EQ(Combo(GFX_FMT_R5G6B5, GFX_FMT_R5G6B5, false), nullptr);
}

TEST_F(CatalogTest, DeviceTypeWhoseCapsFailIsLeftOutAndAnEmptyAdapterToo)
{
    Adapter().m_bRefCapsFail = true;
    Build();
    ASSERT_EQ(m_Catalog.AdapterCount(), 1u);
    ASSERT_EQ(m_Catalog.AdapterAt(0)->m_pDeviceEntries->Count(), 1u);
    EXPECT_EQ(Device(0)->m_DeviceType, GFX_DEVTYPE_HAL);

    // With both device types failing, the adapter has no entries and is left out, yet Build still
    // returns S_OK. Success therefore does not promise an adapter, and a caller has to look at
    // AdapterCount.
    DeviceCatalog empty;
    Adapter().m_bHalCapsFail = true;
    empty.m_pDirect3D = m_pSystem;
    EXPECT_EQ(empty.Build(), S_OK);
    EXPECT_EQ(empty.AdapterCount(), 0u);
}

// The vertex-processing list, best first, by the device's capabilities, the mixed switch
// and the application's veto.
TEST_F(CatalogTest, VertexProcessingFollowsCapsSwitchAndVeto)
{
    struct Case
    {
        const char* m_pszName;
        uint32_t m_uDevCaps;
        bool m_bMixed;
        AcceptDeviceFn m_pfnAccept;
        std::vector<VertexProcessingType> m_vExpected;
    };
    // The callback is asked about one vertex-processing type at a time, and true keeps that type.
    AcceptDeviceFn softwareOnly = [](const GfxCaps*, VertexProcessingType type, GfxFormat) {
        return type == SOFTWARE_VP;
    };
    AcceptDeviceFn none = [](const GfxCaps*, VertexProcessingType, GfxFormat) { return false; };
    // Mixed processing needs both the switch and hardware transform, so the first case lists
    // software alone although the switch is on. The pure type also depends on the hardware
    // transform bit, as the case with the pure bit alone shows.
    const Case cases[] = {
        {"no hardware transform", 0, true, nullptr, {SOFTWARE_VP}},
        {"hardware", GFX_DEVCAPS_HWTRANSFORMANDLIGHT, false, nullptr, {HARDWARE_VP, SOFTWARE_VP}},
        {"pure with mixed", GFX_DEVCAPS_HWTRANSFORMANDLIGHT | GFX_DEVCAPS_PUREDEVICE, true, nullptr,
         {PURE_HARDWARE_VP, HARDWARE_VP, MIXED_VP, SOFTWARE_VP}},
        {"pure device bit alone", GFX_DEVCAPS_PUREDEVICE, true, nullptr, {SOFTWARE_VP}},
        {"vetoed hardware", GFX_DEVCAPS_HWTRANSFORMANDLIGHT, true, softwareOnly, {SOFTWARE_VP}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        Adapter().m_HalCaps.m_uDevCaps = c.m_uDevCaps;
        // A new catalogue for each case starts from the defaults, so the switch and the veto do
        // not carry over. The adapter is shared, and its capabilities are set again every time
        // round.
        DeviceCatalog catalog;
        catalog.m_pDirect3D = m_pSystem;
        catalog.m_bUsesMixedVP = c.m_bMixed;
        catalog.m_pfnAccept = c.m_pfnAccept;
        ASSERT_EQ(catalog.Build(), S_OK);
        DeviceEntry* hal = CatalogEntryAt<DeviceEntry>(catalog.AdapterAt(0)->m_pDeviceEntries.get(), 0);
        ASSERT_EQ(hal->m_DeviceType, GFX_DEVTYPE_HAL);
        FormatCombo* combo = CatalogEntryAt<FormatCombo>(hal->m_pFormatCombos.get(), 0);
        EXPECT_EQ(ListOf<VertexProcessingType>(combo->m_pVertexProcessingTypes.get()), c.m_vExpected);
    }

    // A veto of every type leaves no combination, so the type itself is dropped.
    DeviceCatalog catalog;
    // Both device types lose their combinations here, so the adapter goes with them and the count
    // is zero.
    catalog.m_pDirect3D = m_pSystem;
    catalog.m_pfnAccept = none;
    ASSERT_EQ(catalog.Build(), S_OK);
    EXPECT_EQ(catalog.AdapterCount(), 0u);
}

TEST_F(CatalogTest, WindowedCombinationsNeverListMultiFrameIntervals)
{
    // The hardware type claims every interval in the test, so what the windowed list lacks was
    // removed by the catalogue and not by the device. The reference type claims none, for the last
    // check.
    Adapter().m_HalCaps.m_uPresentationIntervals = GFX_PRESENT_INTERVAL_IMMEDIATE | GFX_PRESENT_INTERVAL_ONE |
                                                   GFX_PRESENT_INTERVAL_TWO | GFX_PRESENT_INTERVAL_THREE |
                                                   GFX_PRESENT_INTERVAL_FOUR;
    Adapter().m_RefCaps.m_uPresentationIntervals = 0;
    Build();
    EXPECT_EQ(ListOf<uint32_t>(Combo(GFX_FMT_X8R8G8B8, GFX_FMT_X8R8G8B8, true)->m_pPresentIntervals.get()),
              (std::vector<uint32_t>{GFX_PRESENT_INTERVAL_IMMEDIATE, GFX_PRESENT_INTERVAL_DEFAULT,
                                     GFX_PRESENT_INTERVAL_ONE}));
    EXPECT_EQ(ListOf<uint32_t>(Combo(GFX_FMT_X8R8G8B8, GFX_FMT_X8R8G8B8, false)->m_pPresentIntervals.get()),
              (std::vector<uint32_t>{GFX_PRESENT_INTERVAL_IMMEDIATE, GFX_PRESENT_INTERVAL_DEFAULT,
                                     GFX_PRESENT_INTERVAL_ONE, GFX_PRESENT_INTERVAL_TWO, GFX_PRESENT_INTERVAL_THREE,
                                     GFX_PRESENT_INTERVAL_FOUR}));
    // Default is listed even where the device claims no interval at all.
    ASSERT_EQ(Device(1)->m_DeviceType, GFX_DEVTYPE_REF);
    EXPECT_EQ(ListOf<uint32_t>(Combo(GFX_FMT_X8R8G8B8, GFX_FMT_X8R8G8B8, false, 1)->m_pPresentIntervals.get()),
              (std::vector<uint32_t>{GFX_PRESENT_INTERVAL_DEFAULT}));
}

TEST_F(CatalogTest, MultisampleTypesInOrderWithQualitiesAndRefusedDepthPairsAsConflicts)
{
    // Each entry is format, multisample type and number of qualities, given out of order on
    // purpose. The 99 for A8R8G8B8 matches no type the catalogue lists, so that format has an
    // entry but ends up accepting nothing.
    Adapter().m_vMultisamples = {{GFX_FMT_X8R8G8B8, 4, 2}, {GFX_FMT_X8R8G8B8, 0, 1}, {GFX_FMT_X8R8G8B8, 2, 3},
                                 {GFX_FMT_D24S8, 0, 1},    {GFX_FMT_D24S8, 2, 1},    {GFX_FMT_A8R8G8B8, 99, 1}};
    Build();
    const FormatCombo* combo = Combo(GFX_FMT_X8R8G8B8, GFX_FMT_X8R8G8B8, true);
    // Stops the test here if the combination is absent, because the lines below read through the
    // pointer.
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(ListOf<uint32_t>(combo->m_pMultisampleTypes.get()), (std::vector<uint32_t>{0, 2, 4}));
    // Runs parallel to the types above: type 0 has 1 quality, type 2 has 3 and type 4 has 2. The
    // two lists must keep the same length and order.
    EXPECT_EQ(ListOf<uint32_t>(combo->m_pMultisampleQualities.get()), (std::vector<uint32_t>{1, 3, 2}));
    EXPECT_EQ(ListOf<GfxFormat>(combo->m_pDepthFormats.get()),
              (std::vector<GfxFormat>{GFX_FMT_D24S8, GFX_FMT_D16, GFX_FMT_D24X8}));
    // D24S8 refuses type 4; D16 and D24X8 have no entries, so take type 0 only.
    std::vector<std::string> conflicts;
    for (const DepthMultisampleConflict& c : ListOf<DepthMultisampleConflict>(combo->m_pConflicts.get()))
        conflicts.push_back(std::to_string(c.m_DepthFormat) + "/" + std::to_string(c.m_MultisampleType));
    // Ordered by depth format as listed, then by multisample type. D24S8 accepts 0 and 2, so type
    // 4 is its one conflict, while each of the other two conflicts with both 2 and 4.
    EXPECT_EQ(conflicts, (std::vector<std::string>{"75/4", "80/2", "80/4", "77/2", "77/4"}));

    // A back buffer that takes no multisample type at all gives no combination.
    EXPECT_EQ(Combo(GFX_FMT_X8R8G8B8, GFX_FMT_A8R8G8B8, true), nullptr);
    // R5G6B5 has no entries at all, which counts as taking type 0, so its combination stays.
    // Having no entry and having only unusable ones are different cases.
    EXPECT_NE(Combo(GFX_FMT_X8R8G8B8, GFX_FMT_R5G6B5, true), nullptr);
}

TEST_F(CatalogTest, DepthFormatsFollowTheMinimaAndNoneDropsTheCombination)
{
    struct Case
    {
        uint32_t m_uMinDepth;
        uint32_t m_uMinStencil;
        std::vector<GfxFormat> m_vOffered;
        std::vector<GfxFormat> m_vExpected;
    };
    // The result keeps the catalogue's own order, D24S8 before D16 before D24X8, whatever order
    // the adapter offers. A 24-bit minimum removes D16, and one stencil bit leaves D24S8 alone.
    // With only D16 offered and a stencil bit required, nothing is left.
    const Case cases[] = {
        {15, 0, {GFX_FMT_D16, GFX_FMT_D24X8, GFX_FMT_D24S8}, {GFX_FMT_D24S8, GFX_FMT_D16, GFX_FMT_D24X8}},
        {24, 0, {GFX_FMT_D16, GFX_FMT_D24X8, GFX_FMT_D24S8}, {GFX_FMT_D24S8, GFX_FMT_D24X8}},
        {15, 1, {GFX_FMT_D16, GFX_FMT_D24X8, GFX_FMT_D24S8}, {GFX_FMT_D24S8}},
        {15, 1, {GFX_FMT_D16}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.m_uMinDepth << " depth bits, " << c.m_uMinStencil << " stencil bits");
        Adapter().m_vDepthFormats = c.m_vOffered;
        DeviceCatalog catalog;
        catalog.m_pDirect3D = m_pSystem;
        catalog.m_bUsesDepthBuffer = true;
        catalog.m_uMinDepthBits = c.m_uMinDepth;
        catalog.m_uMinStencilBits = c.m_uMinStencil;
        ASSERT_EQ(catalog.Build(), S_OK);
        // An empty depth list removes the combinations, then the device types, then the adapter.
        // AdapterAt(0) would have no entry to give, so this case ends before the reads below.
        if (c.m_vExpected.empty())
        {
            EXPECT_EQ(catalog.AdapterCount(), 0u);
            continue;
        }
        DeviceEntry* hal = CatalogEntryAt<DeviceEntry>(catalog.AdapterAt(0)->m_pDeviceEntries.get(), 0);
        FormatCombo* combo = CatalogEntryAt<FormatCombo>(hal->m_pFormatCombos.get(), 0);
        EXPECT_EQ(ListOf<GfxFormat>(combo->m_pDepthFormats.get()), c.m_vExpected);
    }
}

TEST_F(CatalogTest, RequiredWindowAndAlphaMinimumNarrowTheCombinations)
{
    // Requiring a window removes the full-screen half, and one alpha bit removes the back buffers
    // without alpha. That leaves A8R8G8B8 with 8 alpha bits and A1R5G5B5 with 1, one windowed
    // combination for each.
    m_Catalog.m_bRequiresWindowed = true;
    m_Catalog.m_uMinAlphaBits = 1;
    Build();
    const GrowArray* combos = Device(0)->m_pFormatCombos.get();
    // Fatal on a mismatch, because the lines below read entries 0 and 1.
    ASSERT_EQ(combos->Count(), 2u);
    EXPECT_EQ(CatalogEntryAt<FormatCombo>(combos, 0)->m_BackBufferFormat, GFX_FMT_A8R8G8B8);
    EXPECT_EQ(CatalogEntryAt<FormatCombo>(combos, 1)->m_BackBufferFormat, GFX_FMT_A1R5G5B5);
    EXPECT_TRUE(CatalogEntryAt<FormatCombo>(combos, 0)->m_bWindowed);
    EXPECT_TRUE(CatalogEntryAt<FormatCombo>(combos, 1)->m_bWindowed);
}

TEST(FormatBitsTest, ColourAndAlphaBitsByFormat)
{
    struct Case
    {
        GfxFormat m_Format;
        uint32_t m_uColor;
        uint32_t m_uAlpha;
    };
    // The colour figure is that of the narrowest channel: R5G6B5 gives 5 despite its six green
    // bits, and R3G3B2 gives 2 for blue. Depth and compressed formats give 0 for both, so they
    // fail any minimum of one bit or more.
    const Case cases[] = {
        {GFX_FMT_R8G8B8, 8, 0},      {GFX_FMT_X8R8G8B8, 8, 0},    {GFX_FMT_A8R8G8B8, 8, 8},
        {GFX_FMT_R5G6B5, 5, 0},      {GFX_FMT_X1R5G5B5, 5, 0},    {GFX_FMT_A1R5G5B5, 5, 1},
        {GFX_FMT_A4R4G4B4, 4, 4},    {GFX_FMT_X4R4G4B4, 4, 0},    {GFX_FMT_R3G3B2, 2, 0},
        {GFX_FMT_A8R3G3B2, 2, 8},    {GFX_FMT_A2R10G10B10, 10, 2}, {GFX_FMT_A2B10G10R10, 10, 2},
        {GFX_FMT_D24S8, 0, 0},       {GFX_FMT_DXT1, 0, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(FormatColorBits(c.m_Format), c.m_uColor) << c.m_Format;
        EXPECT_EQ(FormatAlphaBits(c.m_Format), c.m_uAlpha) << c.m_Format;
    }
}

TEST(CompareDisplayModesTest, WidthThenHeightThenFormatThenRate)
{
    struct Case
    {
        GfxDisplayMode m_A;
        GfxDisplayMode m_B;
        int m_iSign;
    };
    // Each of the first four rows lets a later key point the other way or leaves it to decide.
    // 800x600 sorts before 1024x480 although it is taller, and X8R8G8B8 at 85 Hz sorts before
    // R5G6B5 at 60 Hz because the format is compared before the rate.
    const Case cases[] = {
        {{800, 600, 60, GFX_FMT_X8R8G8B8}, {1024, 480, 50, GFX_FMT_R5G6B5}, -1},
        {{1024, 600, 85, GFX_FMT_X8R8G8B8}, {1024, 768, 60, GFX_FMT_X8R8G8B8}, -1},
        {{1024, 768, 85, GFX_FMT_X8R8G8B8}, {1024, 768, 60, GFX_FMT_R5G6B5}, -1},
        {{1024, 768, 60, GFX_FMT_X8R8G8B8}, {1024, 768, 75, GFX_FMT_X8R8G8B8}, -1},
        {{1024, 768, 60, GFX_FMT_X8R8G8B8}, {1024, 768, 60, GFX_FMT_X8R8G8B8}, 0},
        // Unsigned: a huge width does not wrap negative.
        {{0x80000000u, 768, 60, GFX_FMT_X8R8G8B8}, {1024, 768, 60, GFX_FMT_X8R8G8B8}, 1},
    };
    for (const Case& c : cases)
    {
        // Compared in both directions, since a sort needs the two answers to have opposite signs,
        // or both to be zero for equal modes.
        int ab = CompareDisplayModes(&c.m_A, &c.m_B);
        int ba = CompareDisplayModes(&c.m_B, &c.m_A);
        // Reduces the result to -1, 0 or 1, because the sign is what is tested and its size may
        // vary.
        EXPECT_EQ((ab > 0) - (ab < 0), c.m_iSign) << c.m_A.m_uWidth << "x" << c.m_A.m_uHeight;
        EXPECT_EQ((ba > 0) - (ba < 0), -c.m_iSign) << c.m_A.m_uWidth << "x" << c.m_A.m_uHeight;
    }
}
