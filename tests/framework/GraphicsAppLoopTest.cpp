// The framework's start-up, message loop, frame step, pauses and window messages, on the
// recording graphics system, a scripted clock and a scripted window; and the window
// layout and frame text it computes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "AppTestWindow.h"
#include "app/framework/FrameText.h"
#include "app/framework/GraphicsApp.h"
#include "app/framework/WindowLayout.h"
#include "platform/gfx/RecordingSystem.h"

namespace
{

// Runs a small GraphicsApp subclass from start-up through frames, pauses and window messages to
// its close, and checks the hooks called, the clock and the device calls recorded. The fixture
// gives the application a recording graphics system, a scripted window and these boxes, which keep
// each text and answer at once so that no test blocks. Tests call Start first, then either Step
// for single frames or RunLoop for whole passes. The pause count, the application pointer and the
// time source are global, so the fixture sets them up and clears them around each test. The last
// tests check the frame text and window layout functions alone.
class CountingBoxes final : public MessageBoxes
{
public:
    BoxAnswer Show(const BoxRequest& request) override
    {
        m_vTexts.push_back(request.m_pszText);
        return BOX_ANSWER_OK;
    }
    std::vector<std::string> m_vTexts;
};

// A game that counts its hooks; the test decides when an update fails or asks to close.
class TestApp final : public GraphicsApp
{
public:
    // The depth buffer requested here is why the frame statistics test expects D24S8 in its text.
    TestApp()
    {
        m_pszTitle = "Test App";
        m_Catalog.m_bUsesDepthBuffer = true;
    }

    HRESULT InitOnce() override
    {
        // Recorded before the result is returned, so a failing start-up still leaves its trace in
        // the list.
        m_vHooks.push_back("init");
        return m_InitResult;
    }
    HRESULT CreateDeviceResources() override
    {
        m_vHooks.push_back("create");
        if (m_fnDuringCreate)
            m_fnDuringCreate();
        return S_OK;
    }
    HRESULT OnDeviceReady() override
    {
        m_vHooks.push_back("ready");
        return S_OK;
    }
    HRESULT OnDeviceSuspend() override
    {
        m_vHooks.push_back("suspend");
        return S_OK;
    }
    HRESULT DestroyDeviceResources() override
    {
        m_vHooks.push_back("destroy");
        return S_OK;
    }
    // Both limits are compared with the count after the increment, so 1 means the first update. A
    // close request still returns S_OK and lets the frame go on to its draw, while a failure
    // returns E_FAIL.
    HRESULT UpdateFrame() override
    {
        ++m_iUpdates;
        if (m_iUpdates == m_iCloseAtUpdate)
            m_bCloseRequested = true;
        return m_iUpdates == m_iFailAtUpdate ? E_FAIL : S_OK;
    }
    HRESULT DrawFrame() override
    {
        ++m_iDraws;
        if (m_fnDuringDraw)
            m_fnDuringDraw();
        return S_OK;
    }
    HRESULT Shutdown() override
    {
        m_vHooks.push_back("shutdown");
        ++m_iShutdowns;
        return S_OK;
    }

    // Resource and life-cycle hooks in call order. Updates and draws are counted separately, so
    // the expected lists stay the same however many frames run.
    std::vector<std::string> m_vHooks;
    HRESULT m_InitResult = S_OK;
    int m_iUpdates = 0;
    int m_iDraws = 0;
    int m_iShutdowns = 0;
    // The counts start at 1, so -1 matches no update and turns the trigger off.
    int m_iCloseAtUpdate = -1;
    int m_iFailAtUpdate = -1;
    // Run inside the resource hook and inside every draw, as a box shown there would.
    std::function<void()> m_fnDuringCreate;
    std::function<void()> m_fnDuringDraw;
};

class GraphicsAppLoopTest : public ::testing::Test
{
public:
    GraphicsAppLoopTest() : m_Window(&m_Source, 1727, 971)
    {
        // A start far from zero makes a mix-up of source time and application time visible.
        m_Source.SetSeconds(100.0);
        m_pPreviousSource = CrtSetTimeSource(&m_Source);
        AppClockRestart(&m_Source);
        MakeApp();
    }
    ~GraphicsAppLoopTest() override
    {
        // The application goes first, while the clock, window and system it uses still exist. The
        // clock and the source setting are then turned away from m_Source, which dies with the
        // fixture.
        DropApp();
        AppClockRestart();
        CrtSetTimeSource(m_pPreviousSource);
    }

    // A fresh application on a fresh recording system, with the scripted window.
    void MakeApp()
    {
        // The application's constructor adds one pause of its own, so the count must be zero
        // before it runs for the tests to see exactly 1.
        g_iPauseCount = 0;
        m_pSystem = RecordingSystem::Create();
        // The test keeps the system alive after the application has released it.
        m_pSystem->AddRef();
        m_pApp = std::make_unique<TestApp>();
        m_bSystemTaken = false;
        // Hands over the reference that Create returned and notes that it has gone. DropApp needs
        // the note to know who must release it.
        m_pApp->m_fnCreateSystem = [this]() -> GfxSystem* {
            m_bSystemTaken = true;
            return m_pSystem;
        };
        m_pApp->m_hWindow = &m_Window;
        m_pApp->m_pMessageWindow = &m_Window;
        m_pApp->m_ErrorReport.SetBoxes(&m_Boxes);
    }
    void DropApp()
    {
        // Closing comes before destruction, so that the application gives up its device and system
        // while it is still whole. The system carries two references: after a normal start the
        // application has released one and the test releases the other; if the system was never
        // taken, the test releases both.
        m_pApp->CloseWindow();
        m_pApp.reset();
        // The reference handed to the application, when it never took it.
        if (!m_bSystemTaken)
            m_pSystem->Release();
        m_pSystem->Release();
        g_iPauseCount = 0;
    }

    // An ASSERT that fails in here leaves only this helper, not the test that called it. The hook
    // list is emptied so that tests compare just what happens after the start.
    void Start()
    {
        ASSERT_EQ(m_pApp->Startup(), S_OK);
        ASSERT_NE(m_pSystem->LastDevice(), nullptr);
        m_pApp->m_vHooks.clear();
    }
    RecordingDevice* Device() const { return m_pSystem->LastDevice(); }
    // Moves the clock and then runs a single frame without the message loop. With 0.0 it makes a
    // second frame within the same tick.
    HRESULT Step(double seconds)
    {
        m_Source.Advance(seconds);
        return m_pApp->StepFrame();
    }

    ScriptedTimeSource m_Source;
    TimeSource* m_pPreviousSource = nullptr;
    AppTestWindow m_Window;
    RecordingSystem* m_pSystem = nullptr;
    bool m_bSystemTaken = false;
    CountingBoxes m_Boxes;
    // Declared last and so destroyed first, before the window and boxes it points to. DropApp has
    // normally emptied it by then.
    std::unique_ptr<TestApp> m_pApp;
};

}  // namespace

TEST_F(GraphicsAppLoopTest, ConstructorStartsPausedWithDefaults)
{
    EXPECT_EQ(g_pGraphicsApp, m_pApp.get());
    EXPECT_EQ(g_iPauseCount, 1);
    EXPECT_FALSE(m_pApp->m_bRunning);
    EXPECT_EQ(g_fAppTime, 0.0f);
    // A second application changes the globals: the pause count rises to 2 and the application
    // pointer moves to it. The pointer must go back to the fixture's application at the end,
    // because this one is destroyed when the test returns.
    GraphicsApp plain;
    EXPECT_STREQ(plain.m_pszTitle, "D3D9 Application");
    EXPECT_EQ(plain.m_iClientWidth, 400);
    EXPECT_EQ(plain.m_iClientHeight, 300);
    EXPECT_EQ(plain.m_iPreferredFullscreenWidth, 0);
    EXPECT_EQ(plain.m_iPreferredFullscreenHeight, 0);
    EXPECT_TRUE(plain.m_bInWindow);
    EXPECT_TRUE(plain.m_bClipCursor);
    EXPECT_EQ(g_iPauseCount, 2);
    g_pGraphicsApp = m_pApp.get();
}

TEST_F(GraphicsAppLoopTest, StartupOpensTheDeviceAndReleasesTheFirstPause)
{
    ASSERT_EQ(m_pApp->Startup(), S_OK);
    EXPECT_EQ(m_pApp->m_vHooks, (std::vector<std::string>{"init", "create", "ready"}));
    EXPECT_EQ(g_iPauseCount, 0);
    EXPECT_TRUE(m_pApp->m_bRunning);
    EXPECT_EQ(m_pApp->m_rcClientArea.Width(), 1727);
    // The back buffer takes the size of the window's client area, not the default of 400 x 300.
    EXPECT_EQ(m_pApp->m_BackBufferDesc.m_uWidth, 1727u);
    EXPECT_EQ(m_pApp->m_BackBufferDesc.m_uHeight, 971u);
    // Application time starts at the start-up's resume.
    m_Source.Advance(0.25);
    EXPECT_DOUBLE_EQ(AppClock(CLOCK_APP_TIME), 0.25);
    EXPECT_TRUE(m_Boxes.m_vTexts.empty());
}

TEST_F(GraphicsAppLoopTest, FailedStartupReleasesTheSystemAndReportsFatally)
{
    struct Case
    {
        const char* m_pszName;
        std::function<void(GraphicsAppLoopTest&)> m_fnSetUp;
        HRESULT m_Expected;
    };
    // Each row breaks a different stage: the system, the adapter list, the application's own init,
    // the device. In the first row the replaced function never takes the recording system, so
    // DropApp has to release both references.
    const Case cases[] = {
        {"no graphics system",
         [](GraphicsAppLoopTest& t) { t.m_pApp->m_fnCreateSystem = [] { return static_cast<GfxSystem*>(nullptr); }; },
         APP_E_DIRECT3D_UNAVAILABLE},
        {"no adapter", [](GraphicsAppLoopTest& t) { t.m_pSystem->Adapters().clear(); }, APP_E_NO_COMPATIBLE_DEVICE},
        {"init fails", [](GraphicsAppLoopTest& t) { t.m_pApp->m_InitResult = E_OUTOFMEMORY; }, E_OUTOFMEMORY},
        {"device fails", [](GraphicsAppLoopTest& t) {
             t.m_pSystem->FailCreateDevice(GFX_DEVTYPE_HAL, GFXERR_OUTOFVIDEOMEMORY);
             // The reference device must fail too, or start-up could fall back to it and succeed.
             t.m_pSystem->FailCreateDevice(GFX_DEVTYPE_REF, GFXERR_OUTOFVIDEOMEMORY);
         },
         GFXERR_OUTOFVIDEOMEMORY},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.m_pszName);
        // The application of the previous row, or the fixture's own for the first row, must be
        // dropped before MakeApp overwrites the pointers, or its system reference would be lost.
        DropApp();
        m_Boxes.m_vTexts.clear();
        MakeApp();
        row.m_fnSetUp(*this);

        EXPECT_EQ(m_pApp->Startup(), row.m_Expected);
        EXPECT_EQ(m_pApp->m_pDirect3D, nullptr);
        EXPECT_TRUE(m_pApp->m_ErrorReport.FatalShown());
        EXPECT_FALSE(m_Boxes.m_vTexts.empty());
        // The constructor's pause stays; the close is left to the close path.
        EXPECT_EQ(g_iPauseCount, 1);
        EXPECT_TRUE(m_pApp->m_bCloseRequested);
        EXPECT_EQ(m_pApp->m_iShutdowns, 0);
        // The loop, run anyway, closes at once without waiting for a message.
        EXPECT_EQ(m_pApp->RunLoop(), 0);
        EXPECT_EQ(m_pApp->m_iShutdowns, 1);
        EXPECT_EQ(m_Window.m_iWaits, 0);
    }
}

TEST_F(GraphicsAppLoopTest, SecondStepInTheSameTickDoesNothing)
{
    Start();
    ASSERT_EQ(Step(0.02), S_OK);
    EXPECT_EQ(m_pApp->m_iUpdates, 1);
    EXPECT_EQ(m_pApp->m_iDraws, 1);
    EXPECT_EQ(Device()->PresentCount(), 1u);
    EXPECT_FLOAT_EQ(m_pApp->m_fFrameSeconds, 0.02f);
    EXPECT_FLOAT_EQ(g_fAppTime, 0.02f);

    int reads = m_Source.QueryCount();
    ASSERT_EQ(Step(0.0), S_OK);
    // Such a frame costs the two clock reads and nothing else.
    EXPECT_EQ(m_Source.QueryCount() - reads, 2);
    EXPECT_EQ(m_pApp->m_iUpdates, 1);
    EXPECT_EQ(m_pApp->m_iDraws, 1);
    EXPECT_EQ(Device()->PresentCount(), 1u);
    // The skipped frame keeps the last frame length and does not overwrite it with zero.
    EXPECT_FLOAT_EQ(m_pApp->m_fFrameSeconds, 0.02f);
}

TEST_F(GraphicsAppLoopTest, NestedPausesFreezeOnceAndResumeAtZero)
{
    Start();
    ASSERT_EQ(Step(1.0), S_OK);
    m_pApp->SetPaused(true);
    m_Source.Advance(2.0);
    m_pApp->SetPaused(true);
    m_Source.Advance(3.0);
    // Takes the count from 2 to 1, so the clock stays frozen. Only the change from 1 to 0 resumes
    // it.
    m_pApp->SetPaused(false);
    EXPECT_EQ(g_iPauseCount, 1);
    EXPECT_FALSE(m_pApp->m_bRunning);
    // Still frozen: no time passes for a frame.
    ASSERT_EQ(Step(4.0), S_OK);
    EXPECT_EQ(m_pApp->m_iUpdates, 1);
    m_pApp->SetPaused(false);
    EXPECT_EQ(g_iPauseCount, 0);
    EXPECT_TRUE(m_pApp->m_bRunning);
    // The source has moved 10.5 s since the start: 1.0 running, 2 + 3 + 4 paused and 0.5 running.
    // Application time must be 1.5.
    ASSERT_EQ(Step(0.5), S_OK);
    EXPECT_EQ(m_pApp->m_iUpdates, 2);
    // Nine paused seconds never reach the game.
    EXPECT_FLOAT_EQ(m_pApp->m_fFrameSeconds, 0.5f);
    EXPECT_FLOAT_EQ(g_fAppTime, 1.5f);
}

TEST_F(GraphicsAppLoopTest, LostDeviceWaitsThenResetsWithTheDesktopFormat)
{
    Start();
    Device()->SetLost(true);
    // This frame still runs its update. The loss is noted by the end of it, which is why the count
    // is 1 and m_bLost is set.
    ASSERT_EQ(Step(0.02), S_OK);
    EXPECT_TRUE(m_pApp->m_bLost);
    EXPECT_EQ(m_pApp->m_iUpdates, 1);

    // Lost and not yet resettable: nothing happens.
    ASSERT_EQ(Step(0.02), S_OK);
    EXPECT_EQ(m_pApp->m_iUpdates, 1);
    EXPECT_EQ(Device()->ResetCount(), 0u);

    // The desktop changed its rate while the device was lost; the reset reads it again.
    m_pSystem->Adapters()[0].m_DesktopMode.m_uRefreshRate = 75;
    // Deliberately wrong, so that the check after the reset proves the format was taken from the
    // desktop again and not kept.
    m_pApp->m_PresentParams.m_BackBufferFormat = GFX_FMT_R5G6B5;
    // The second argument makes the lost device ready to be reset.
    Device()->SetLost(true, true);
    // This step is spent on the reset: it runs no update and leaves m_bLost set for the next one
    // to clear.
    ASSERT_EQ(Step(0.02), S_OK);
    EXPECT_EQ(Device()->ResetCount(), 1u);
    // A reset suspends and readies the resources without destroying and creating them again.
    EXPECT_EQ(m_pApp->m_vHooks, (std::vector<std::string>{"suspend", "ready"}));
    EXPECT_EQ(m_pApp->m_DeviceSettings.m_Windowed.m_DisplayMode.m_uRefreshRate, 75u);
    EXPECT_EQ(m_pApp->m_PresentParams.m_BackBufferFormat, GFX_FMT_X8R8G8B8);
    EXPECT_EQ(m_pApp->m_iUpdates, 1);
    EXPECT_TRUE(m_pApp->m_bLost);

    // The next test finds the device usable and the frame goes on.
    ASSERT_EQ(Step(0.02), S_OK);
    EXPECT_FALSE(m_pApp->m_bLost);
    EXPECT_EQ(m_pApp->m_iUpdates, 2);
}

TEST_F(GraphicsAppLoopTest, LostDeviceIdlesWithASleepPerPass)
{
    // Asks the application to close on the third poll.
    class ClosingWindow final : public MessageWindow
    {
    public:
        ClosingWindow(AppTestWindow* inner, GraphicsApp* app) : m_pInner(inner), m_pApp(app) {}
        bool PollMessage(WindowMessage* message) override
        {
            // Read before the inner window counts this poll, so 2 means that two polls are done
            // and this is the third. The pass still runs to its end, which gives the third sleep.
            if (m_pInner->m_iPolls == 2)
                m_pApp->m_bCloseRequested = true;
            return m_pInner->PollMessage(message);
        }
        bool WaitMessage(WindowMessage* message) override { return m_pInner->WaitMessage(message); }
        void ShowCursor(bool show) override { m_pInner->ShowCursor(show); }

    private:
        AppTestWindow* m_pInner;
        GraphicsApp* m_pApp;
    };

    Start();
    Device()->SetLost(true);
    // Set by hand so that the loop idles from its first pass and no update runs.
    m_pApp->m_bLost = true;
    // With no time added by polls, the time measured below comes from the sleeps alone.
    m_Window.m_dSecondsPerPoll = 0.0;
    ClosingWindow closing(&m_Window, m_pApp.get());
    m_pApp->m_pMessageWindow = &closing;
    double before = m_Source.Seconds();
    EXPECT_EQ(m_pApp->RunLoop(), 0);
    EXPECT_EQ(m_pApp->m_iUpdates, 0);
    EXPECT_EQ(m_pApp->m_iShutdowns, 1);
    // Three idle passes, each 100 ms asleep before testing the device.
    EXPECT_NEAR(m_Source.Seconds() - before, 0.3, 1e-9);
}

TEST_F(GraphicsAppLoopTest, CloseRequestClosesOnceAtTheEndOfThePass)
{
    Start();
    m_pApp->m_iCloseAtUpdate = 3;
    EXPECT_EQ(m_pApp->RunLoop(), 0);
    // The frame that asked still drew and presented.
    EXPECT_EQ(m_pApp->m_iUpdates, 3);
    EXPECT_EQ(m_pApp->m_iDraws, 3);
    EXPECT_EQ(m_pApp->m_iShutdowns, 1);
    // The close undoes the start: what was made ready is suspended, then destroyed, and the
    // application's own shutdown comes last.
    EXPECT_EQ(m_pApp->m_vHooks, (std::vector<std::string>{"suspend", "destroy", "shutdown"}));
    EXPECT_FALSE(m_pApp->m_bCloseRequested);
    EXPECT_EQ(m_pApp->m_pDevice, nullptr);
    EXPECT_EQ(m_pApp->m_pDirect3D, nullptr);
    EXPECT_EQ(m_pApp->m_hWindow, nullptr);

    // A second close, by message or request, finds nothing to do.
    m_pApp->m_bCloseRequested = true;
    WindowMessage close{};
    close.m_Type = WINDOW_MSG_CLOSE;
    m_pApp->HandleMessage(close);
    EXPECT_EQ(m_pApp->m_iShutdowns, 1);
    EXPECT_FALSE(m_pApp->m_bCloseRequested);
}

TEST_F(GraphicsAppLoopTest, FailedFrameClosesWithoutABox)
{
    Start();
    m_pApp->m_iFailAtUpdate = 2;
    // The failure is written to the standard error stream and not shown in a box, so the test has
    // to catch it there.
    testing::internal::CaptureStderr();
    EXPECT_EQ(m_pApp->RunLoop(), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(m_pApp->m_iUpdates, 2);
    // The failed update drew nothing.
    EXPECT_EQ(m_pApp->m_iDraws, 1);
    EXPECT_EQ(m_pApp->m_iShutdowns, 1);
    EXPECT_TRUE(m_Boxes.m_vTexts.empty());
    EXPECT_FALSE(m_pApp->m_ErrorReport.FatalShown());
    EXPECT_NE(err.find("frame step failed"), std::string::npos) << err;
}

// Full screen is a desktop window here, not a mode of its own: it is painted as well.
TEST_F(GraphicsAppLoopTest, PaintDrawsWhilePausedOnceTheDeviceIsReady)
{
    struct Case
    {
        const char* m_pszName;
        bool m_bPaused;
        bool m_bInWindow;
        bool m_bMade;
        bool m_bReady;
        bool m_bDraws;
    };
    const Case cases[] = {
        {"paused, windowed, ready", true, true, true, true, true},
        {"running", false, true, true, true, false},
        {"paused, full screen", true, false, true, true, true},
        {"not ready", true, true, true, false, false},
        {"not made", true, true, false, false, false},
    };
    Start();
    WindowMessage paint{};
    paint.m_Type = WINDOW_MSG_PAINT;
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.m_pszName);
        // Each pause is undone at the end of its row, so that the next row starts from a running
        // application.
        if (row.m_bPaused)
            m_pApp->SetPaused(true);
        // The flags are set directly, without a real mode switch or reset, so that each
        // combination can be tried on one device.
        m_pApp->m_bInWindow = row.m_bInWindow;
        m_pApp->m_bResourcesMade = row.m_bMade;
        m_pApp->m_bResourcesReady = row.m_bReady;
        int draws = m_pApp->m_iDraws;
        uint32_t presents = Device()->PresentCount();
        size_t clears = Device()->Clears().size();
        m_pApp->HandleMessage(paint);
        EXPECT_EQ(m_pApp->m_iDraws - draws, row.m_bDraws ? 1 : 0);
        // Paused before the device is ready: the window's background is shown instead.
        const bool background = row.m_bPaused && !(row.m_bMade && row.m_bReady);
        EXPECT_EQ(Device()->PresentCount() - presents, row.m_bDraws || background ? 1u : 0u);
        if (background)
        {
            // One clear of the colour target in opaque white, without touching depth. The size is
            // asserted first because back() on an empty list is undefined.
            ASSERT_EQ(Device()->Clears().size(), clears + 1);
            EXPECT_EQ(Device()->Clears().back().m_uFlags, GFX_CLEAR_TARGET);
            EXPECT_EQ(Device()->Clears().back().m_Color, 0xFFFFFFFFu);
        }
        if (row.m_bPaused)
            m_pApp->SetPaused(false);
    }
    // Put back so that the close at the end of the test finds the flags matching the resources
    // that really exist.
    m_pApp->m_bInWindow = true;
    m_pApp->m_bResourcesMade = true;
    m_pApp->m_bResourcesReady = true;
}

// A box over the window runs inside a frame, the application still running: what it
// uncovers is painted, but only once the device is ready, and never from inside a draw.
TEST_F(GraphicsAppLoopTest, BoxesOverTheWindowHaveItPaintedOnceTheDeviceIsReady)
{
    // A box of the resource hook uncovers the window before anything is ready: the
    // window's background is shown there, not the game.
    bool drewEarly = true;
    std::vector<GfxClearRecord> earlyClears;
    uint32_t earlyPresents = 0;
    // Set before Start, because the resource hook runs within start-up. The initial true makes the
    // test fail if the hook is never reached.
    m_pApp->m_fnDuringCreate = [this, &drewEarly, &earlyClears, &earlyPresents] {
        int draws = m_pApp->m_iDraws;
        m_pApp->PaintWindow();
        drewEarly = m_pApp->m_iDraws != draws;
        earlyClears = m_pSystem->LastDevice()->Clears();
        earlyPresents = m_pSystem->LastDevice()->PresentCount();
    };
    Start();
    EXPECT_FALSE(drewEarly) << "drew the game before the device was ready";
    ASSERT_EQ(earlyClears.size(), 1u);
    EXPECT_EQ(earlyClears[0].m_uFlags, GFX_CLEAR_TARGET);
    EXPECT_EQ(earlyClears[0].m_Color, 0xFFFFFFFFu);
    EXPECT_EQ(earlyPresents, 1u);
    ASSERT_TRUE(m_pApp->m_bRunning);
    for (bool fullScreen : {false, true})
    {
        SCOPED_TRACE(fullScreen ? "full screen" : "windowed");
        m_pApp->m_bInWindow = !fullScreen;
        int draws = m_pApp->m_iDraws;
        uint32_t presents = Device()->PresentCount();
        m_pApp->PaintWindow();
        EXPECT_EQ(m_pApp->m_iDraws - draws, 1);
        EXPECT_EQ(Device()->PresentCount() - presents, 1u);
    }
    m_pApp->m_bInWindow = true;

    // A box shown by the draw itself (an assertion) does not draw again inside it.
    int nested = -1;
    m_pApp->m_fnDuringDraw = [this, &nested] {
        int draws = m_pApp->m_iDraws;
        m_pApp->PaintWindow();
        nested = m_pApp->m_iDraws - draws;
    };
    ASSERT_EQ(Step(0.02), S_OK);
    EXPECT_EQ(nested, 0);
    nested = -1;
    // The guard must hold for a draw begun by a paint as well as for one begun by a frame step.
    m_pApp->PaintWindow();
    EXPECT_EQ(nested, 0);
    // The hook refers to a local variable, so it is removed before that variable goes out of
    // scope.
    m_pApp->m_fnDuringDraw = nullptr;
}

TEST_F(GraphicsAppLoopTest, MinimisingPausesUntilRestored)
{
    Start();
    WindowMessage message{};
    message.m_Type = WINDOW_MSG_MINIMIZED;
    m_pApp->HandleMessage(message);
    // A repeated message must not add a second pause, because a single restore has to bring the
    // count back to 0.
    m_pApp->HandleMessage(message);
    EXPECT_TRUE(m_pApp->m_bIconic);
    EXPECT_EQ(g_iPauseCount, 1);
    message.m_Type = WINDOW_MSG_RESTORED;
    m_pApp->HandleMessage(message);
    EXPECT_FALSE(m_pApp->m_bIconic);
    EXPECT_EQ(g_iPauseCount, 0);
    // Restored from minimised with the same size: no reset.
    EXPECT_EQ(Device()->ResetCount(), 0u);

    message.m_Type = WINDOW_MSG_MINIMIZED;
    m_pApp->HandleMessage(message);
    message.m_Type = WINDOW_MSG_MAXIMIZED;
    // Changed while minimised, so leaving that state by maximising must both end the pause and
    // reset the back buffer once, to the new width of 1920.
    m_Window.SetClientSize(1920, 1000);
    m_pApp->HandleMessage(message);
    EXPECT_EQ(g_iPauseCount, 0);
    EXPECT_TRUE(m_pApp->m_bZoomed);
    EXPECT_EQ(Device()->ResetCount(), 1u);
    EXPECT_EQ(m_pApp->m_BackBufferDesc.m_uWidth, 1920u);

    // Activation changes nothing here; input uses it.
    message.m_Type = WINDOW_MSG_DEACTIVATE;
    m_pApp->HandleMessage(message);
    EXPECT_EQ(g_iPauseCount, 0);
}

TEST_F(GraphicsAppLoopTest, ResizeMessageResetsTheBackBufferOnlyWhenTheSizeChanged)
{
    Start();
    WindowMessage size{};
    size.m_Type = WINDOW_MSG_SIZE;
    // The window still has the size the device was made with, so the message alone must not cost a
    // reset.
    m_pApp->HandleMessage(size);
    EXPECT_EQ(Device()->ResetCount(), 0u);
    m_Window.SetClientSize(800, 450);
    m_pApp->HandleMessage(size);
    EXPECT_EQ(Device()->ResetCount(), 1u);
    EXPECT_EQ(m_pApp->m_BackBufferDesc.m_uWidth, 800u);
    EXPECT_EQ(m_pApp->m_BackBufferDesc.m_uHeight, 450u);
    EXPECT_EQ(g_iPauseCount, 0);
}

TEST_F(GraphicsAppLoopTest, WindowModeCommandSwitchesAndFailureIsFatal)
{
    Start();
    WindowMessage command{};
    command.m_Type = WINDOW_MSG_COMMAND;
    // This command must leave mode and device alone.
    command.m_uCommand = WINDOW_CMD_F10;
    m_pApp->HandleMessage(command);
    EXPECT_TRUE(m_pApp->m_bInWindow);
    EXPECT_EQ(Device()->ResetCount(), 0u);

    command.m_uCommand = WINDOW_CMD_TOGGLE_FULLSCREEN;
    m_pApp->HandleMessage(command);
    EXPECT_FALSE(m_pApp->m_bInWindow);
    EXPECT_TRUE(m_Window.m_bFullscreen);
    EXPECT_EQ(Device()->ResetCount(), 1u);
    // The switch pauses while it works, and a successful one gives its pause back.
    EXPECT_EQ(g_iPauseCount, 0);

    // The switch back fails: one fatal box, the close is left to the loop, which closes
    // although the failed switch keeps its pause.
    Device()->FailCall(GFX_CALL_RESET, E_FAIL);
    m_pApp->HandleMessage(command);
    EXPECT_TRUE(m_pApp->m_ErrorReport.FatalShown());
    EXPECT_EQ(m_Boxes.m_vTexts.size(), 1u);
    // The device's E_FAIL reaches the user as the reset message. Only the beginning is compared,
    // since a fatal text goes on with the closing sentence.
    EXPECT_EQ(m_Boxes.m_vTexts[0].rfind("Could not reset the Direct3D device.", 0), 0u) << m_Boxes.m_vTexts[0];
    EXPECT_TRUE(m_pApp->m_bCloseRequested);
    EXPECT_EQ(g_iPauseCount, 1);
    EXPECT_EQ(m_pApp->RunLoop(), 0);
    EXPECT_EQ(m_pApp->m_iShutdowns, 1);
    // The scripted window answers an empty wait with a close, so without this check a loop that
    // waited would seem to have closed by itself.
    EXPECT_EQ(m_Window.m_iWaits, 0);
}

TEST_F(GraphicsAppLoopTest, CursorHiddenWhileRunningFullScreen)
{
    Start();
    m_pApp->m_bInWindow = false;
    m_pApp->m_iCloseAtUpdate = 2;
    EXPECT_EQ(m_pApp->RunLoop(), 0);
    // Hidden once when the loop starts and shown again once when it ends, not on each of the two
    // frames.
    EXPECT_EQ(m_Window.m_vCursorShown, (std::vector<bool>{false, true}));
}

TEST_F(GraphicsAppLoopTest, FrameStatisticsAfterTheFirstReport)
{
    Start();
    // The first call reports at once (the statistics time starts at 0).
    m_pApp->FormatFrameStats();
    m_Source.Advance(0.5);
    // These calls come half a second after the report and are only counted. The next one, at 1.02
    // s, brings the count to 61 and reports 61 / 1.02 = 59.80; the very first call is not part of
    // it.
    for (int i = 0; i < 60; ++i)
        m_pApp->FormatFrameStats();
    m_Source.Advance(0.52);
    m_pApp->FormatFrameStats();
    EXPECT_NEAR(m_pApp->m_fFramesPerSecond, 61.0f / 1.02f, 1e-4f);
    EXPECT_STREQ(m_pApp->m_szFrameText, "59.80 fps (1727x971), X8R8G8B8 (D24S8)");
}

TEST(FrameTextTest, Formats)
{
    struct Case
    {
        FrameTextInput m_Input;
        const char* m_pszText;
    };
    // The last number is the multisample type: 0 adds nothing, 1 is nonmaskable, 16 is printed as
    // a count, and 17 is out of range and adds nothing. The depth format is left out when its flag
    // is false, even if one is given. The longer backbuf and adapter form appears when the two
    // formats differ.
    const Case cases[] = {
        {{59.8039f, 1727, 971, GFX_FMT_X8R8G8B8, GFX_FMT_X8R8G8B8, true, GFX_FMT_D24S8, 0},
         "59.80 fps (1727x971), X8R8G8B8 (D24S8)"},
        {{60.0f, 800, 600, GFX_FMT_A8R8G8B8, GFX_FMT_X8R8G8B8, false, GFX_FMT_D24S8, 0},
         "60.00 fps (800x600), backbuf A8R8G8B8, adapter X8R8G8B8"},
        {{30.0f, 640, 480, GFX_FMT_R5G6B5, GFX_FMT_R5G6B5, true, GFX_FMT_D16, 1},
         "30.00 fps (640x480), R5G6B5 (D16) (Nonmaskable Multisample)"},
        {{75.5f, 1024, 768, GFX_FMT_X8R8G8B8, GFX_FMT_X8R8G8B8, false, GFX_FMT_UNKNOWN, 16},
         "75.50 fps (1024x768), X8R8G8B8 (16x Multisample)"},
        {{75.5f, 1024, 768, GFX_FMT_X8R8G8B8, GFX_FMT_X8R8G8B8, false, GFX_FMT_UNKNOWN, 17},
         "75.50 fps (1024x768), X8R8G8B8"},
    };
    for (const Case& row : cases)
    {
        char text[APP_TEXT_SIZE];
        FormatFrameText(text, sizeof(text), row.m_Input);
        EXPECT_STREQ(text, row.m_pszText);
    }
    // A text that does not fit keeps its first 89 characters.
    FrameTextInput longest = {12345678.0f, 16384, 16384, GFX_FMT_A2R10G10B10, GFX_FMT_X1R5G5B5, true, GFX_FMT_D24X4S4, 1};
    char text[APP_TEXT_SIZE];
    // Filled with a non-zero character so that a missing terminator would show in the length. The
    // whole text would be 104 characters, so the cut at 89 falls inside the multisample part.
    std::memset(text, 'x', sizeof(text));
    FormatFrameText(text, sizeof(text), longest);
    EXPECT_EQ(std::strlen(text), 89u);
    EXPECT_EQ(std::string(text).rfind("12345678.00 fps (16384x16384), backbuf A2R10G10B10, adapter X1R5G5B5 (D24X4S4)", 0),
              0u);
}

TEST(WindowLayoutTest, ClientIsNinetyPercentOfTheDesktopAtSixteenByNineCentred)
{
    struct Case
    {
        int m_iDesktopWidth;
        int m_iDesktopHeight;
        WindowLayout m_Expected;
    };
    // Products in double, truncated: 1920 x 0.9f is 1727.99996, not 1728.
    const Case cases[] = {
        {1920, 1080, {1727, 971, 96, 54}},
        {1280, 720, {1151, 647, 64, 36}},
        {1024, 768, {921, 518, 51, 125}},
        {1600, 900, {1439, 809, 80, 45}},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.m_iDesktopWidth);
        // The height follows from the truncated width, not from the desktop's height: 1024 gives
        // 921, and 921 x 9 / 16 = 518.06 gives 518. The margins are halved and truncated as well:
        // (1024 - 921) / 2 = 51 and (768 - 518) / 2 = 125.
        WindowLayout layout = ComputeWindowLayout(row.m_iDesktopWidth, row.m_iDesktopHeight);
        EXPECT_EQ(layout.m_iClientWidth, row.m_Expected.m_iClientWidth);
        EXPECT_EQ(layout.m_iClientHeight, row.m_Expected.m_iClientHeight);
        EXPECT_EQ(layout.m_iX, row.m_Expected.m_iX);
        EXPECT_EQ(layout.m_iY, row.m_Expected.m_iY);
    }
}
