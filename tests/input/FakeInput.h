// A scripted input system for tests: devices that hand out the events they are given,
// count their references and fail the calls they are told to.
#pragma once

#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/input/InputMapper.h"

class FakeInputDevice final : public InputDevice
{
public:
    explicit FakeInputDevice(std::string name, uint32_t type = INPUT_DEVICE_GAMEPAD) : m_Name(std::move(name))
    {
        m_Instance.m_uDevType = type;
        static uint32_t s_uNext = 1;
        m_Instance.m_guidInstance.m_uData1 = s_uNext++;
        std::snprintf(m_Instance.m_szInstanceName, sizeof(m_Instance.m_szInstanceName), "%s", m_Name.c_str());
    }
    ~FakeInputDevice() override = default;

    // An event of the mapped action with this id.
    void Push(uint32_t actionId, int32_t value)
    {
        InputObjectData event;
        event.m_uAppData = actionId;
        event.m_uData = static_cast<uint32_t>(value);
        m_Events.push_back(event);
    }

    uint32_t AddRef() override { return ++m_uRefs; }
    uint32_t Release() override { return --m_uRefs; }
    HRESULT GetDeviceInfo(InputDeviceInstance* instance) override
    {
        *instance = m_Instance;
        return S_OK;
    }
    HRESULT SetCooperativeLevel(void*, uint32_t flags) override
    {
        m_uCoopFlags = flags;
        return m_hrCooperative;
    }
    HRESULT SetProperty(uint32_t property, uint32_t value) override
    {
        if (property == INPUT_PROP_DEADZONE)
            m_uDeadZone = value;
        return S_OK;
    }
    HRESULT BuildActionMap(InputActionFormat*, const char*, uint32_t flags) override
    {
        m_uBuildFlags = flags;
        ++m_iBuilds;
        return m_hrBuild;
    }
    HRESULT SetActionMap(InputActionFormat*, const char*, uint32_t flags) override
    {
        m_uSetFlags = flags;
        return m_hrSet;
    }
    HRESULT Acquire() override
    {
        if (m_bUnplugged)
            return INPUT_E_UNPLUGGED;
        m_bAcquired = true;
        return S_OK;
    }
    HRESULT Unacquire() override
    {
        ++m_iUnacquires;
        m_bAcquired = false;
        return S_OK;
    }
    HRESULT Poll() override { return m_bAcquired ? S_OK : INPUT_E_NOTACQUIRED; }
    HRESULT GetDeviceData(uint32_t recordSize, InputObjectData* data, uint32_t* count, uint32_t) override
    {
        if (recordSize != sizeof(InputObjectData))
            return E_INVALIDARG;
        if (m_bUnplugged)
            return INPUT_E_UNPLUGGED;
        if (!m_bAcquired)
            return INPUT_E_NOTACQUIRED;
        uint32_t taken = 0;
        while (taken < *count && !m_Events.empty())
        {
            data[taken++] = m_Events.front();
            m_Events.pop_front();
        }
        *count = taken;
        return S_OK;
    }
    void GetControls(std::vector<InputControlInfo>* controls) override { controls->clear(); }
    bool FindControl(const InputEvent&, uint32_t*) override { return false; }

    std::string m_Name;
    InputDeviceInstance m_Instance;
    uint32_t m_uRefs = 1;  // the test's own
    HRESULT m_hrCooperative = S_OK;
    HRESULT m_hrBuild = S_OK;
    HRESULT m_hrSet = S_OK;
    uint32_t m_uCoopFlags = 0;
    uint32_t m_uBuildFlags = 0xFFFF;
    uint32_t m_uSetFlags = 0xFFFF;
    uint32_t m_uDeadZone = 0;
    int m_iBuilds = 0;
    int m_iUnacquires = 0;
    bool m_bAcquired = false;
    bool m_bUnplugged = false;
    std::deque<InputObjectData> m_Events;
};

// The devices the fake system offers, kept by the test so they outlive the manager.
struct FakeInputWorld
{
    std::vector<std::unique_ptr<FakeInputDevice>> m_Devices;
    HRESULT m_hrCreate = S_OK;
    HRESULT m_hrConfigure = S_OK;
    int m_iEnumerations = 0;
    int m_iConfigurations = 0;
    uint32_t m_uConfigureFlags = 0;
    InputConfigureParams m_LastParams;
    std::vector<int> m_UnacquiresAtConfigure;  // each device's unacquire count when the window opened

    FakeInputDevice* Add(const std::string& name, uint32_t type = INPUT_DEVICE_GAMEPAD)
    {
        m_Devices.push_back(std::make_unique<FakeInputDevice>(name, type));
        return m_Devices.back().get();
    }
    InputSystemFactory Factory();
};

class FakeInputSystem final : public InputSystem
{
public:
    explicit FakeInputSystem(FakeInputWorld* world) : m_pWorld(world) {}

    HRESULT EnumDevicesBySemantics(const char*, InputActionFormat*, InputEnumCallback callback, void* context,
                                   uint32_t) override
    {
        ++m_pWorld->m_iEnumerations;
        size_t count = m_pWorld->m_Devices.size();
        for (size_t i = 0; i < count; ++i)
        {
            FakeInputDevice* device = m_pWorld->m_Devices[i].get();
            if (callback(&device->m_Instance, device, 0, static_cast<uint32_t>(count - i - 1), context) ==
                INPUT_ENUM_STOP)
                break;
        }
        return S_OK;
    }
    HRESULT ConfigureDevices(InputConfigureCallback, InputConfigureParams* params, uint32_t flags, void*) override
    {
        ++m_pWorld->m_iConfigurations;
        m_pWorld->m_uConfigureFlags = flags;
        m_pWorld->m_LastParams = *params;
        m_pWorld->m_UnacquiresAtConfigure.clear();
        for (const auto& device : m_pWorld->m_Devices)
            m_pWorld->m_UnacquiresAtConfigure.push_back(device->m_iUnacquires);
        return m_pWorld->m_hrConfigure;
    }
    void HandleEvent(const InputEvent&) override {}

private:
    FakeInputWorld* m_pWorld;
};

inline InputSystemFactory FakeInputWorld::Factory()
{
    return [this](std::unique_ptr<InputSystem>* system) {
        if (GfxFailed(m_hrCreate))
            return m_hrCreate;
        *system = std::make_unique<FakeInputSystem>(this);
        return S_OK;
    };
}
