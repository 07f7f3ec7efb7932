// A window for framework tests: it plays a script of messages, lets a little scripted
// time pass on every poll, and records what the framework asks of it.
#pragma once

#include <deque>
#include <vector>

#include "platform/crt/ScriptedTimeSource.h"
#include "platform/window/DeviceWindow.h"
#include "platform/window/MessageWindow.h"

// Serves as both the device's window and the message source, so a framework test needs a single
// object. Messages go from Post through a queue to PollMessage or WaitMessage, oldest first.
// Polling an empty queue moves the shared scripted clock, which lets a running loop see time pass.
// The time source is borrowed and must outlive the window.
class AppTestWindow final : public DeviceWindow, public MessageWindow
{
public:
    AppTestWindow(ScriptedTimeSource* pSource, int clientWidth, int clientHeight)
        : m_pSource(pSource), m_Client{0, 0, clientWidth, clientHeight}, m_Area{96, 54, 96 + clientWidth, 54 + clientHeight}
    {
    }

    void Post(WindowMessageType type, uint32_t command = 0)
    {
        WindowMessage message{};
        message.m_Type = type;
        message.m_uCommand = command;
        m_Script.push_back(message);
    }
    // Keeps the top left corner and posts no message, so the test must deliver the size message
    // itself. From (96, 54), 800 x 450 gives right 896 and bottom 504.
    void SetClientSize(int width, int height)
    {
        m_Client = {0, 0, width, height};
        m_Area = {m_Area.m_iLeft, m_Area.m_iTop, m_Area.m_iLeft + width, m_Area.m_iTop + height};
    }

    // MessageWindow. An empty script while waiting ends in a close, so no test hangs.
    bool PollMessage(WindowMessage* message) override
    {
        ++m_iPolls;
        if (m_Script.empty())
        {
            // The framework skips a frame in which no time has passed. Without this advance, a
            // loop waiting for a certain update to close it would spin forever.
            m_pSource->Advance(m_dSecondsPerPoll);
            return false;
        }
        *message = m_Script.front();
        m_Script.pop_front();
        return true;
    }
    bool WaitMessage(WindowMessage* message) override
    {
        ++m_iWaits;
        if (m_Script.empty())
        {
            *message = WindowMessage{};
            message->m_Type = WINDOW_MSG_CLOSE;
            return true;
        }
        *message = m_Script.front();
        m_Script.pop_front();
        return true;
    }
    void ShowCursor(bool show) override { m_vCursorShown.push_back(show); }

    // DeviceWindow.
    GlContext* DeviceContext() override { return nullptr; }
    // Records the mode only; both areas keep their size.
    bool SetFullscreen(bool fullscreen, int, int, int) override
    {
        m_bFullscreen = fullscreen;
        return true;
    }
    void GetWindowArea(WindowRect* area) const override { *area = m_Area; }
    void GetClientArea(WindowRect* area) const override { *area = m_Client; }
    // Moves the outer area alone. The client area changes through SetClientSize.
    void PlaceWindow(const WindowRect& area) override { m_Area = area; }
    void ClipCursor(bool clip) override { m_vClips.push_back(clip); }

    double m_dSecondsPerPoll = 0.016;
    int m_iPolls = 0;
    int m_iWaits = 0;
    bool m_bFullscreen = false;
    std::vector<bool> m_vCursorShown;
    std::vector<bool> m_vClips;

private:
    ScriptedTimeSource* m_pSource;
    WindowRect m_Client;
    WindowRect m_Area;
    std::deque<WindowMessage> m_Script;
};
