// The device manager against a scripted input system: attachment, growth, failures,
// re-enumeration after the configuration window, and what it leaves behind.
#include <gtest/gtest.h>

#include "FakeInput.h"
#include "app/input/InputActions.h"

namespace
{

struct Attached
{
    std::vector<InputDevice*> m_Devices;
    std::vector<std::unique_ptr<int>> m_Records;  // the caller's records, freed here
    HRESULT m_hrResult = S_OK;
};

HRESULT OnAttached(InputDeviceSlot* slot, const InputDeviceInstance*, void* context)
{
    auto* attached = static_cast<Attached*>(context);
    attached->m_Devices.push_back(slot->m_pDevice);
    attached->m_Records.push_back(std::make_unique<int>(7));
    slot->m_pState = attached->m_Records.back().get();
    return attached->m_hrResult;
}

class InputMapperTest : public ::testing::Test
{
protected:
    void SetUp() override { FillActionFormat(&m_Format, m_Actions); }

    HRESULT Open(InputMapper& mapper) { return mapper.Open(this, nullptr, &m_Format, OnAttached, &m_Attached); }

    std::vector<InputDevice*> Listed(InputMapper& mapper)
    {
        InputDeviceSlot* slots = nullptr;
        int count = 0;
        EXPECT_EQ(mapper.ListDevices(&slots, &count), S_OK);
        std::vector<InputDevice*> out;
        for (int i = 0; i < count; ++i)
            out.push_back(slots[i].m_pDevice);
        return out;
    }

    FakeInputWorld m_World;
    InputAction m_Actions[INPUT_ACTION_COUNT];
    InputActionFormat m_Format;
    Attached m_Attached;
};

TEST_F(InputMapperTest, ElevenDevicesGrowTheSlotsOnceAndAllCount)
{
    for (int i = 0; i < 11; ++i)
        m_World.Add("pad " + std::to_string(i));
    InputMapper mapper(m_World.Factory());
    EXPECT_EQ(mapper.GetCapacity(), 10);
    ASSERT_EQ(Open(mapper), S_OK);
    EXPECT_EQ(mapper.GetCapacity(), 20);
    std::vector<InputDevice*> listed = Listed(mapper);
    ASSERT_EQ(listed.size(), 11u);
    for (int i = 0; i < 11; ++i)
    {
        EXPECT_EQ(listed[i], m_World.m_Devices[i].get());
        EXPECT_EQ(m_World.m_Devices[i]->m_uRefs, 2u) << "the manager keeps one reference";
        EXPECT_EQ(m_World.m_Devices[i]->m_uCoopFlags, INPUT_COOP_NONEXCLUSIVE | INPUT_COOP_FOREGROUND);
    }
    EXPECT_EQ(m_Attached.m_Devices.size(), 11u);
}

TEST_F(InputMapperTest, AFailingCooperativeLevelSkipsThatDeviceAndEnumerationGoesOn)
{
    FakeInputDevice* first = m_World.Add("first");
    FakeInputDevice* refused = m_World.Add("refused");
    FakeInputDevice* third = m_World.Add("third");
    refused->m_hrCooperative = E_FAIL;
    InputMapper mapper(m_World.Factory());
    ASSERT_EQ(Open(mapper), S_OK);
    EXPECT_EQ(Listed(mapper), (std::vector<InputDevice*>{first, third}));
    EXPECT_EQ(refused->m_uRefs, 1u);
    EXPECT_EQ(m_Attached.m_Devices, (std::vector<InputDevice*>{first, third})) << "no callback for the refused one";
}

// A failure after the callback must leave neither a device without a reference nor a
// record in the slot (the caller frees its records from its own list).
TEST_F(InputMapperTest, AFailureAfterTheCallbackClearsTheSlot)
{
    struct Case
    {
        const char* m_pszName;
        HRESULT m_hrCallback, m_hrBuild, m_hrSet;
    };
    const Case cases[] = {
        {"callback", E_FAIL, S_OK, S_OK},
        {"build", S_OK, E_FAIL, S_OK},
        {"set", S_OK, S_OK, E_OUTOFMEMORY},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        FakeInputWorld world;
        FakeInputDevice* failing = world.Add("failing");
        FakeInputDevice* good = world.Add("good");
        failing->m_hrBuild = c.m_hrBuild;
        failing->m_hrSet = c.m_hrSet;
        Attached attached;
        attached.m_hrResult = c.m_hrCallback;
        {
            InputMapper mapper(world.Factory());
            // Only the first device's callback fails.
            ASSERT_EQ(mapper.Open(this, nullptr, &m_Format,
                                  [](InputDeviceSlot* slot, const InputDeviceInstance* instance, void* context) {
                                      auto* a = static_cast<Attached*>(context);
                                      HRESULT hr = OnAttached(slot, instance, context);
                                      a->m_hrResult = S_OK;
                                      return hr;
                                  },
                                  &attached),
                      S_OK);
            InputDeviceSlot* slots = nullptr;
            int count = 0;
            ASSERT_EQ(mapper.ListDevices(&slots, &count), S_OK);
            ASSERT_EQ(count, 1);
            EXPECT_EQ(slots[0].m_pDevice, good) << "the good device takes the freed slot";
            EXPECT_EQ(slots[0].m_pState, attached.m_Records.back().get());
            EXPECT_EQ(slots[1].m_pDevice, nullptr);
            EXPECT_EQ(slots[1].m_pState, nullptr);
            EXPECT_EQ(failing->m_uRefs, 1u);
        }
        EXPECT_EQ(good->m_uRefs, 1u);
    }
}

TEST_F(InputMapperTest, AttachingANullDeviceIsInvalid)
{
    InputMapper mapper(m_World.Factory());
    EXPECT_EQ(mapper.AttachDevice(nullptr, nullptr), E_INVALIDARG);
}

TEST_F(InputMapperTest, ListDevicesWithANullOutputChangesNothing)
{
    m_World.Add("pad");
    InputMapper mapper(m_World.Factory());
    ASSERT_EQ(Open(mapper), S_OK);
    InputDeviceSlot* slots = reinterpret_cast<InputDeviceSlot*>(0x1234);
    int count = -5;
    EXPECT_EQ(mapper.ListDevices(&slots, nullptr), E_INVALIDARG);
    EXPECT_EQ(slots, reinterpret_cast<InputDeviceSlot*>(0x1234));
    EXPECT_EQ(mapper.ListDevices(nullptr, &count), E_INVALIDARG);
    EXPECT_EQ(count, -5);
}

TEST_F(InputMapperTest, AFailedGrowthKeepsTheOldListAndReportsOutOfMemory)
{
    for (int i = 0; i < 11; ++i)
        m_World.Add("pad");
    static int s_iCalls;
    s_iCalls = 0;
    InputSlotRealloc firstOnly = [](void* block, size_t size) -> void* {
        return ++s_iCalls == 1 ? std::realloc(block, size) : nullptr;
    };
    InputMapper mapper(m_World.Factory(), firstOnly);
    ASSERT_EQ(Open(mapper), S_OK);
    EXPECT_EQ(Listed(mapper).size(), 10u);
    EXPECT_EQ(mapper.GetCapacity(), 10);
    EXPECT_EQ(mapper.AttachDevice(&m_World.m_Devices[10]->m_Instance, m_World.m_Devices[10].get()), E_OUTOFMEMORY);
    EXPECT_EQ(m_World.m_Devices[10]->m_uRefs, 1u);
    EXPECT_EQ(Listed(mapper)[9], m_World.m_Devices[9].get());
}

TEST_F(InputMapperTest, WithoutAFirstSlotArrayAttachingGrowsOneFirst)
{
    m_World.Add("pad");
    static int s_iCalls;
    s_iCalls = 0;
    InputSlotRealloc failFirst = [](void* block, size_t size) -> void* {
        return ++s_iCalls == 1 ? nullptr : std::realloc(block, size);
    };
    InputMapper mapper(m_World.Factory(), failFirst);
    EXPECT_EQ(mapper.GetCapacity(), 0);
    ASSERT_EQ(Open(mapper), S_OK);
    EXPECT_EQ(Listed(mapper).size(), 1u);
    EXPECT_EQ(mapper.GetCapacity(), 10);
}

TEST_F(InputMapperTest, TheResetFlagBuildsFromDefaultsAndForcesTheSave)
{
    for (bool reset : {true, false})
    {
        SCOPED_TRACE(reset);
        FakeInputWorld world;
        FakeInputDevice* device = world.Add("pad");
        InputMapper mapper(world.Factory());
        mapper.SetResetToDefaults(reset);
        ASSERT_EQ(mapper.Open(this, nullptr, &m_Format, nullptr, nullptr), S_OK);
        EXPECT_EQ(device->m_uBuildFlags, reset ? INPUT_BUILD_HWDEFAULTS : 0u);
        EXPECT_EQ(device->m_uSetFlags, reset ? INPUT_SET_FORCESAVE : 0u);
    }
}

TEST_F(InputMapperTest, OpenReportsThatTheSystemCannotBeMade)
{
    m_World.m_hrCreate = E_OUTOFMEMORY;
    InputMapper mapper(m_World.Factory());
    EXPECT_EQ(Open(mapper), E_OUTOFMEMORY);
    EXPECT_TRUE(Listed(mapper).empty());
    EXPECT_EQ(mapper.OpenConfigurationUI(this, nullptr, nullptr, INPUT_CONFIGURE_EDIT, nullptr), E_FAIL);
}

TEST_F(InputMapperTest, AfterAnEditEveryDeviceIsReleasedEnumeratedAndCalledBackAgain)
{
    FakeInputDevice* a = m_World.Add("a");
    FakeInputDevice* b = m_World.Add("b");
    InputMapper mapper(m_World.Factory());
    ASSERT_EQ(Open(mapper), S_OK);
    int unacquiresBefore = a->m_iUnacquires;
    ASSERT_EQ(mapper.OpenConfigurationUI(this, nullptr, nullptr, INPUT_CONFIGURE_EDIT, nullptr), S_OK);

    EXPECT_EQ(m_World.m_UnacquiresAtConfigure[0], unacquiresBefore + 1) << "unacquired before the window opens";
    EXPECT_EQ(m_World.m_uConfigureFlags, INPUT_CONFIGURE_EDIT);
    const InputConfigureParams& params = m_World.m_LastParams;
    EXPECT_EQ(params.m_uSize, 64u);
    EXPECT_EQ(params.m_uUsers, 0u);
    EXPECT_EQ(params.m_uFormats, 1u);
    EXPECT_EQ(params.m_pFormats->m_guidActionMap, INPUT_ACTION_MAP_GUID);
    EXPECT_EQ(params.m_hwnd, this);
    EXPECT_EQ(params.m_Colors.m_uSize, 36u);
    EXPECT_EQ(params.m_Colors.m_cTextHighlight, 0xFF3CBFF1u);
    EXPECT_EQ(params.m_Colors.m_cBorder, 0xFFFFFF00u);
    EXPECT_EQ(params.m_Colors.m_cControlFill, 0xFFFF8000u);

    EXPECT_EQ(m_World.m_iEnumerations, 2);
    EXPECT_EQ(m_Attached.m_Devices, (std::vector<InputDevice*>{a, b, a, b}));
    EXPECT_EQ(a->m_uRefs, 2u) << "the old reference released, one new one";
    EXPECT_EQ(b->m_uRefs, 2u);
    EXPECT_EQ(Listed(mapper), (std::vector<InputDevice*>{a, b}));
}

TEST_F(InputMapperTest, AViewOnlyOrFailedConfigurationEnumeratesNothing)
{
    m_World.Add("a");
    InputMapper mapper(m_World.Factory());
    ASSERT_EQ(Open(mapper), S_OK);
    EXPECT_EQ(mapper.OpenConfigurationUI(this, nullptr, nullptr, INPUT_CONFIGURE_DEFAULT, nullptr), S_OK);
    m_World.m_hrConfigure = E_FAIL;
    EXPECT_EQ(mapper.OpenConfigurationUI(this, nullptr, nullptr, INPUT_CONFIGURE_EDIT, nullptr), E_FAIL);
    EXPECT_EQ(m_World.m_iEnumerations, 1);
    EXPECT_EQ(Listed(mapper).size(), 1u);
}

TEST_F(InputMapperTest, DestroyingTheManagerReleasesTheDevicesAndLeavesTheRecords)
{
    FakeInputDevice* a = m_World.Add("a");
    FakeInputDevice* b = m_World.Add("b");
    {
        InputMapper mapper(m_World.Factory());
        ASSERT_EQ(Open(mapper), S_OK);
    }
    EXPECT_EQ(a->m_uRefs, 1u);
    EXPECT_EQ(b->m_uRefs, 1u);
    EXPECT_FALSE(a->m_bAcquired);
    ASSERT_EQ(m_Attached.m_Records.size(), 2u);
    EXPECT_EQ(*m_Attached.m_Records[0], 7) << "the records are the caller's, still allocated";
}

TEST(InputMapperCallbackTest, EnumerationAlwaysContinues)
{
    InputMapper mapper;
    FakeInputDevice refused("refused");
    refused.m_hrCooperative = E_FAIL;
    EXPECT_EQ(InputMapper::DeviceFoundCallback(&refused.m_Instance, &refused, 0, 3, &mapper), INPUT_ENUM_CONTINUE);
    EXPECT_EQ(InputMapper::DeviceFoundCallback(nullptr, nullptr, 0, 0, &mapper), INPUT_ENUM_CONTINUE);
}

}  // namespace
