// The program's entry point: seeds the generator, builds the application with the real
// boxes, opener, settings file and input, starts it and runs its loop; without a display
// it says so and ends at once.
#include "app/game/OmbrixWrapper.h"
#include "app/input/ActionMapEditor.h"
#include "app/input/PlatformInput.h"
#include "platform/crt/Clock.h"
#include "platform/crt/Random.h"
#include "platform/crt/ShownBytes.h"
#include "platform/dialogs/AssertBox.h"
#include "platform/dialogs/DesktopMessageBoxes.h"
#include "platform/dialogs/ImGuiInputConfigView.h"
#include "platform/settings/FileSettingsStore.h"
#include "platform/shell/UrlOpener.h"
#include "platform/window/GameWindow.h"

#include <csignal>
#include <cstdio>
#include <string>

namespace
{
// Closing the terminal the game was started from sends SIGHUP: the game ends as SIGTERM
// ends it, through the display layer's quit request, so the settings are saved.
void HangUpAsTerminate(int)
{
    std::raise(SIGTERM);
}

void EndOnHangUpAsOnTerminate()
{
    struct sigaction previous{};
    sigaction(SIGHUP, nullptr, &previous);
    // Started under nohup, a hang-up stays ignored.
    if (previous.sa_handler == SIG_IGN)
    {
        return;
    }
    struct sigaction action{};
    action.sa_handler = HangUpAsTerminate;
    sigemptyset(&action.sa_mask);
    sigaction(SIGHUP, &action, nullptr);
}
}

int main()
{
    // Without a display the boxes would answer themselves on standard error and the
    // matches run unseen: stop before the first box.
    std::string reason;
    if (!GameWindow::OpenDisplay(&reason))
    {
        // SDL's reason may repeat the user's SDL_VIDEODRIVER.
        std::fprintf(stderr,
                     "Dravik: the game needs a desktop to open its window in, and no display could be opened (%s).\n",
                     ShownBytes(reason).c_str());
        return 1;
    }
    // After the display layer has taken SIGTERM and SIGINT as quit requests.
    EndOnHangUpAsOnTerminate();

    // The command line is ignored: nothing shortens or changes a match from outside.
    CrtSrand(CrtTickCount());

    DesktopMessageBoxes boxes;
    InstallAssertBox(&boxes);
    DesktopUrlOpener opener;
    FileSettingsStore store;
    ImGuiInputConfigView inputView;
    ActionMapEditor inputEditor(&inputView);

    GameServices services;
    services.m_pBoxes = &boxes;
    services.m_pOpener = &opener;
    services.m_pSettingsStore = &store;
    services.m_InputFactory = MakePlatformInputFactory(&inputEditor);

    int result = 0;
    {
        OmbrixWrapper app(services);
        if (GfxFailed(app.Startup()))
        {
            // The failure has been reported; input and settings are still shut down and saved.
            app.CloseWindow();
        }
        else
        {
            result = app.RunLoop();
        }
    }
    InstallAssertBox(nullptr);
    return result;
}
