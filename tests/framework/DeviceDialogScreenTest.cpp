// The F4 dialog on the real display: the framework's own dialog opens as a window titled
// "Direct3D Settings", Escape cancels it without touching the device, Return accepts it
// and the device is made anew. The answers come from xdotool, as a person's keys would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "AppTestWindow.h"
#include "app/framework/GraphicsApp.h"
#include "platform/dialogs/ImGuiModalWindow.h"
#include "platform/gfx/RecordingSystem.h"

namespace
{

// Waits for the dialog, saves a picture of it, then presses key in it, again until no
// dialog is left: one that is still closing can be found first and must not take the key.
std::thread AnswerDialog(const std::string& key, const std::string& picture)
{
    std::string find = "id=$(xdotool search --onlyvisible --name '^Direct3D Settings$' | tail -n 1); ";
    std::string press = "xdotool windowfocus --sync \"$id\" key " + key;
    std::string command = "pressed=0; for i in $(seq 1 120); do " + find +
                          "if [ -z \"$id\" ]; then [ $pressed = 1 ] && exit 0; sleep 0.25; continue; fi; "
                          "if [ $pressed = 0 ]; then sleep 0.5; import -window \"$id\" " + picture +
                          "; fi; " + press + " && pressed=1; sleep 0.5; done; exit 1";
    return std::thread([command] { (void)std::system(command.c_str()); });
}

}  // namespace

TEST(DeviceDialogScreenTest, EscapeCancelsAndReturnRemakesTheDevice)
{
    if (!ImGuiModalWindow::DisplayAvailable() || std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no display or no xdotool";
    ScriptedTimeSource source;
    TimeSource* previous = CrtSetTimeSource(&source);
    AppClockRestart(&source);
    g_iPauseCount = 0;
    RecordingSystem* system = RecordingSystem::Create();
    system->AddRef();
    {
        AppTestWindow window(&source, 1727, 971);
        GraphicsApp app;
        app.m_Catalog.m_bUsesDepthBuffer = true;
        app.m_fnCreateSystem = [system]() -> GfxSystem* { return system; };
        app.m_hWindow = &window;
        app.m_pMessageWindow = &window;
        ASSERT_EQ(app.Startup(), S_OK);
        ASSERT_EQ(system->CreateDeviceCount(GFX_DEVTYPE_HAL), 1u);

        std::thread answer = AnswerDialog("Escape", "settings_dialog.png");
        EXPECT_EQ(app.ChooseDeviceByDialog(), S_OK);
        answer.join();
        EXPECT_EQ(system->CreateDeviceCount(GFX_DEVTYPE_HAL), 1u);

        answer = AnswerDialog("Return", "settings_dialog_again.png");
        EXPECT_EQ(app.ChooseDeviceByDialog(), S_OK);
        answer.join();
        EXPECT_EQ(system->CreateDeviceCount(GFX_DEVTYPE_HAL), 2u);
        EXPECT_TRUE(app.m_bInWindow);
        app.CloseWindow();
    }
    system->Release();
    AppClockRestart();
    CrtSetTimeSource(previous);
    g_iPauseCount = 0;
}
