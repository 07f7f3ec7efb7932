// The input on a real window of a virtual display: keys typed with xdotool into the
// focused game window move and kick both sides, a key or button let go under a window
// over the game's acts on its next press, and the configuration window draws its rows
// and binds the key typed into it, and says so when OK cannot store. Needs a display and
// xdotool; skipped without them.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "InputTestSupport.h"
#include "app/input/ActionMapEditor.h"
#include "app/input/GameInput.h"
#include "app/input/PlatformInput.h"
#include "gfx/CountingPainter.h"
#include "gfx/PngWriter.h"
#include "platform/dialogs/HeldEvents.h"
#include "platform/dialogs/ImGuiInputConfigView.h"
#include "platform/input/SdlInputSystem.h"
#include "platform/window/GameWindow.h"

namespace
{

bool HaveXdotool() { return std::system("command -v xdotool >/dev/null 2>&1") == 0; }

bool Xdotool(const std::string& arguments)
{
    return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

// Focuses the first window whose title matches exactly.
bool Focus(const std::string& title)
{
    return Xdotool("search --sync --name '^" + title + "$' windowfocus --sync");
}

// Hands every pending message to the input for a while.
void Pump(GameWindow& window, GameInput& input, int milliseconds)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end)
    {
        WindowMessage message;
        while (window.PollMessage(&message))
            input.HandleMessage(message);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Hands every pending message to the input until the condition holds (or a few seconds
// have gone by: the check after it tells).
void PumpUntil(GameWindow& window, GameInput& input, const std::function<bool()>& done)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;)
    {
        WindowMessage message;
        while (window.PollMessage(&message))
            input.HandleMessage(message);
        if (done() || std::chrono::steady_clock::now() > end)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The loop of a window over the game's, as a box runs it: its own events are its own,
// the rest are held back or dropped as a box holds them, until the condition holds.
void PumpOver(Uint32 overId, HeldEvents* held, const std::function<bool()>& done)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;)
    {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (HeldEvents::WindowOf(event) != overId)
                held->Hold(event);
        if (done() || std::chrono::steady_clock::now() > end)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool HasKeys(const char* title)
{
    SDL_Window* focus = SDL_GetKeyboardFocus();
    return focus != nullptr && std::string(SDL_GetWindowTitle(focus)) == title;
}

class ScopedConfigHome
{
public:
    explicit ScopedConfigHome(const std::string& path)
    {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        m_bHad = old != nullptr;
        m_Old = m_bHad ? old : "";
        setenv("XDG_CONFIG_HOME", path.c_str(), 1);
    }
    ~ScopedConfigHome()
    {
        if (m_bHad)
            setenv("XDG_CONFIG_HOME", m_Old.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }

private:
    bool m_bHad = false;
    std::string m_Old;
};

TEST(InputWindowTest, TypedKeysMoveAndKickBothSides)
{
    if (!HaveXdotool())
        GTEST_SKIP() << "no xdotool";
    std::unique_ptr<GameWindow> window = GameWindow::Create("Dravik", 320, 180);
    if (!window)
        GTEST_SKIP() << "no display";
    TempFolder config;
    ScopedConfigHome home(config.Path());

    ControllerState controllers[4] = {};
    GameInput input(controllers, MakePlatformInputFactory(nullptr), nullptr);
    ASSERT_EQ(input.InitInput(window.get(), 0), S_OK);
    ASSERT_TRUE(Focus("Dravik"));
    Pump(*window, input, 200);

    struct Row
    {
        const char* m_pszKey;
        int m_iSide;
        float m_fStickX, m_fStickZ;
        int m_iKick;
    };
    const Row rows[] = {
        {"Left", 0, -1, 0, 0},  {"Right", 0, 1, 0, 0}, {"Up", 0, 0, 1, 0}, {"Down", 0, 0, -1, 0},
        {"Control_R", 0, 0, 0, 255},
        {"a", 1, -1, 0, 0},     {"d", 1, 1, 0, 0},     {"w", 1, 0, 1, 0},  {"s", 1, 0, -1, 0},
        {"space", 1, 0, 0, 255},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.m_pszKey);
        ASSERT_TRUE(Xdotool(std::string("keydown ") + row.m_pszKey));
        Pump(*window, input, 150);
        input.ReadInput(input.GetMergedInput());
        const ControllerState& side = controllers[row.m_iSide];
        const ControllerState& other = controllers[1 - row.m_iSide];
        EXPECT_FLOAT_EQ(side.m_fStickX, row.m_fStickX);
        EXPECT_FLOAT_EQ(side.m_fStickZ, row.m_fStickZ);
        EXPECT_EQ(side.m_iKickButton, row.m_iKick);
        EXPECT_FLOAT_EQ(other.m_fStickX, 0.0f);
        EXPECT_EQ(other.m_iKickButton, 0);
        // Held across frames (auto-repeat makes no change).
        Pump(*window, input, 100);
        input.ReadInput(input.GetMergedInput());
        EXPECT_EQ(side.m_iKickButton, row.m_iKick);
        ASSERT_TRUE(Xdotool(std::string("keyup ") + row.m_pszKey));
        Pump(*window, input, 150);
        input.ReadInput(input.GetMergedInput());
        EXPECT_FLOAT_EQ(side.m_fStickX, 0.0f);
        EXPECT_FLOAT_EQ(side.m_fStickZ, 0.0f);
        EXPECT_EQ(side.m_iKickButton, 0);
    }
    input.ShutdownInput();
}

// A virtual controller of SDL's: its sticks and first button reach both sides through
// the window's controller messages, and pulling it out leaves nothing held.
TEST(InputWindowTest, AControllersSticksAndButtonReachTheSidesUntilItIsPulledOut)
{
    if (!HaveXdotool())
        GTEST_SKIP() << "no xdotool";
    std::unique_ptr<GameWindow> window = GameWindow::Create("Dravik", 320, 180);
    if (!window)
        GTEST_SKIP() << "no display";
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0);
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    if (index < 0)
    {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        GTEST_SKIP() << "no virtual controllers: " << SDL_GetError();
    }
    SDL_Joystick* stick = SDL_JoystickOpen(index);
    ASSERT_NE(stick, nullptr);
    TempFolder config;
    ScopedConfigHome home(config.Path());
    ControllerState controllers[4] = {};
    GameInput input(controllers, MakePlatformInputFactory(nullptr), nullptr);
    ASSERT_EQ(input.InitInput(window.get(), 0), S_OK);
    InputDeviceSlot* slots = nullptr;
    int count = 0;
    ASSERT_EQ(input.GetInputMapper()->ListDevices(&slots, &count), S_OK);
    ASSERT_EQ(count, 2) << "the keyboard and the controller";
    ASSERT_TRUE(Focus("Dravik"));
    Pump(*window, input, 200);

    SDL_JoystickSetVirtualAxis(stick, 0, 32767);    // left stick right
    SDL_JoystickSetVirtualAxis(stick, 3, -32768);   // right stick up: player 2 in
    SDL_JoystickSetVirtualButton(stick, 0, 1);      // A
    Pump(*window, input, 200);
    input.ReadInput(input.GetMergedInput());
    EXPECT_FLOAT_EQ(controllers[0].m_fStickX, 1.0f);
    EXPECT_EQ(controllers[0].m_iKickButton, 255);
    EXPECT_FLOAT_EQ(controllers[1].m_fStickZ, 1.0f);

    SDL_JoystickClose(stick);
    SDL_JoystickDetachVirtual(index);
    Pump(*window, input, 200);
    input.ReadInput(input.GetMergedInput());
    EXPECT_FLOAT_EQ(controllers[0].m_fStickX, 0.0f);
    EXPECT_EQ(controllers[0].m_iKickButton, 0);
    EXPECT_FLOAT_EQ(controllers[1].m_fStickZ, 0.0f);
    input.ShutdownInput();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// A key or a controller's button held, a window of the program's own over the game's (the
// input cleared as a box's pause and resume clear it), the control let go there, the game
// focused again: the next press is a press, and its release a release.
TEST(InputWindowTest, AControlLetGoUnderAnotherWindowActsOnItsNextPress)
{
    if (!HaveXdotool())
        GTEST_SKIP() << "no xdotool";
    std::unique_ptr<GameWindow> window = GameWindow::Create("Dravik", 320, 180);
    if (!window)
        GTEST_SKIP() << "no display";
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0);
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    SDL_Joystick* stick = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    TempFolder config;
    ScopedConfigHome home(config.Path());
    ControllerState controllers[4] = {};
    GameInput input(controllers, MakePlatformInputFactory(nullptr), nullptr);
    ASSERT_EQ(input.InitInput(window.get(), 0), S_OK);
    ASSERT_TRUE(Focus("Dravik"));
    PumpUntil(*window, input, [] { return HasKeys("Dravik"); });
    // A check that fails half-way must not leave the key down for the tests after it.
    struct LetGo
    {
        ~LetGo() { Xdotool("keyup Right"); }
    } letGo;

    struct Row
    {
        const char* m_pszName;
        std::function<void(bool)> m_Press;
        std::function<bool()> m_Down;  // as SDL reads it
        std::function<bool()> m_Acts;  // as side 1 reads it
    };
    std::vector<Row> rows = {
        {"Right arrow", [](bool down) { EXPECT_TRUE(Xdotool(down ? "keydown Right" : "keyup Right")); },
         [] { return SDL_GetKeyboardState(nullptr)[SDL_SCANCODE_RIGHT] != 0; },
         [&] { return controllers[0].m_fStickX == 1.0f; }},
    };
    if (stick != nullptr)
        rows.push_back({"controller's A", [stick](bool down) { SDL_JoystickSetVirtualButton(stick, 0, down ? 1 : 0); },
                        [stick] { return SDL_JoystickGetButton(stick, 0) != 0; },
                        [&] { return controllers[0].m_iKickButton == 255; }});
    else
        std::printf("no virtual controllers (%s): the keyboard alone\n", SDL_GetError());

    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.m_pszName);
        auto press = [&](bool down) {
            row.m_Press(down);
            PumpUntil(*window, input, [&] { return row.m_Down() == down; });
            input.ReadInput(input.GetMergedInput());
        };
        press(true);
        ASSERT_TRUE(row.m_Acts());

        input.ClearInput();
        SDL_Window* over = SDL_CreateWindow("Dravik Over", 40, 40, 200, 100, SDL_WINDOW_SHOWN);
        ASSERT_NE(over, nullptr);
        HeldEvents held;
        ASSERT_TRUE(Focus("Dravik Over"));
        PumpOver(SDL_GetWindowID(over), &held, [] { return HasKeys("Dravik Over"); });
        EXPECT_TRUE(HasKeys("Dravik Over"));
        row.m_Press(false);
        PumpOver(SDL_GetWindowID(over), &held, [&] { return !row.m_Down(); });
        EXPECT_FALSE(row.m_Down());
        SDL_DestroyWindow(over);
        held.Release();
        input.ClearInput();
        ASSERT_TRUE(Focus("Dravik"));
        PumpUntil(*window, input, [] { return HasKeys("Dravik"); });
        input.ReadInput(input.GetMergedInput());
        EXPECT_FALSE(row.m_Acts()) << "let go, yet acting";

        press(true);
        EXPECT_TRUE(row.m_Acts()) << "the press after the other window did nothing";
        press(false);
        EXPECT_FALSE(row.m_Acts());
    }
    input.ShutdownInput();
    if (stick != nullptr)
    {
        SDL_JoystickClose(stick);
        SDL_JoystickDetachVirtual(index);
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// The game's one format, in the configuration colours the game passes.
InputConfigureParams EditParams(GameFormat& game)
{
    InputConfigureParams params;
    params.m_uFormats = 1;
    params.m_pFormats = &game.m_Format;
    params.m_Colors = {36, 0xFFFFFFFF, 0xFF3CBFF1, 0xFFFFFFFF, 0xFF3CBFF1, 0xFFFFFF00, 0xFFFF8000, 0x80000000, 0x80000000};
    return params;
}

void SaveFrame(ImGuiInputConfigView& view, const std::string& name)
{
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(view.ReadFrame(&pixels, &width, &height));
    EXPECT_TRUE(WritePng(name, static_cast<uint32_t>(width), static_cast<uint32_t>(height), pixels));
}

TEST(InputWindowTest, TheConfigurationWindowShowsTheMapAndBindsATypedKey)
{
    if (!HaveXdotool())
        GTEST_SKIP() << "no xdotool";
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        GTEST_SKIP() << "no display";
    TempFolder config;
    SdlInputSystem system(nullptr, config.Path());
    GameFormat game;
    InputConfigureParams params = EditParams(game);

    ImGuiInputConfigView view;
    view.SetCapture(true);
    ActionMapEditor editor(&view);
    ASSERT_EQ(editor.Begin(&system, params, INPUT_CONFIGURE_EDIT), S_OK);
    InputConfigViewData data;
    editor.FillView(&data);
    ASSERT_TRUE(view.Open(data));
    ASSERT_TRUE(Focus(data.m_Title));
    auto frames = [&](int count) {
        for (int i = 0; i < count; ++i)
        {
            InputConfigViewInput input;
            editor.FillView(&data);
            view.Frame(data, &input);
            editor.Apply(input);
        }
    };
    frames(5);
    SaveFrame(view, "input_config_defaults.png");

    InputConfigViewInput click;
    click.m_iBindRow = 9;  // "P1 A Button" on the keyboard: Right Ctrl
    editor.Apply(click);
    frames(3);
    SaveFrame(view, "input_config_binding.png");
    ASSERT_TRUE(Xdotool("key Return"));
    for (int i = 0; i < 40 && data.m_Rows[9].m_Control != "Enter"; ++i)
        frames(1);
    EXPECT_EQ(data.m_Rows[9].m_Control, "Enter");
    frames(2);
    SaveFrame(view, "input_config_bound.png");
    view.Close();
    EXPECT_EQ(editor.End(), S_OK);
}

// The configuration window over the game's: the game focused (a click) hands the keys back
// to the window; uncovered, the game is painted in its own context; a key typed into the
// game meanwhile is neither bound nor kept for the game.
TEST(InputWindowTest, TheConfigurationWindowTakesTheKeysBackAndHasTheGamePainted)
{
    if (!HaveXdotool())
        GTEST_SKIP() << "no xdotool";
    std::unique_ptr<GameWindow> game = GameWindow::Create("Dravik Below", 320, 180);
    if (!game)
        GTEST_SKIP() << "no display";
    ASSERT_TRUE(game->MakeCurrent());
    const SDL_GLContext gameContext = SDL_GL_GetCurrentContext();
    const Uint32 gameId = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    CountingPainter painter;
    game->SetPainter(&painter);

    InputConfigViewData data;
    data.m_Title = "Configure Below";
    data.m_Devices = {"Keyboard"};
    data.m_Rows = {InputConfigRow{}};
    ImGuiInputConfigView view;
    ASSERT_TRUE(view.Open(data));
    ASSERT_TRUE(Focus(data.m_Title));
    PushGameWindowEvents(gameId);
    ASSERT_TRUE(Xdotool("search --name '^Dravik Below$' windowfocus --sync"));
    int keys = 0;
    bool back = false;
    for (int i = 0; i < 100 && !back; ++i)
    {
        InputConfigViewInput input;
        view.Frame(data, &input);
        for (const InputEvent& seen : input.m_Events)
            keys += seen.m_Type == INPUT_EVENT_KEY ? 1 : 0;
        // Frame leaves the configuration window's context current.
        back = SDL_GetKeyboardFocus() == SDL_GL_GetCurrentWindow();
    }
    EXPECT_TRUE(back) << "the configuration window did not take the keys back";
    EXPECT_EQ(keys, 0) << "a key typed into the game reached the configuration window";
    EXPECT_GE(painter.m_iPaints, 1);
    EXPECT_EQ(painter.m_Context, gameContext);
    view.Close();
    EXPECT_EQ(SDL_GL_GetCurrentContext(), gameContext);
    int typed = 0;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        typed += event.type == SDL_KEYDOWN && event.key.windowID == gameId ? 1 : 0;
    EXPECT_EQ(typed, 0) << "a key typed into the game while the window was up was kept for it";
    game->SetPainter(nullptr);
}

// A folder where the assignments file should be: OK leaves the window open, saying why.
TEST(InputWindowTest, TheConfigurationWindowSaysWhenOkCannotStore)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        GTEST_SKIP() << "no display";
    TempFolder config;
    SdlInputSystem system(nullptr, config.Path());
    std::filesystem::create_directory(config.Path() + "/{E00B3C30-B0FC-4DE4-A677-7FBE97981A28}.map");
    GameFormat game;
    InputConfigureParams params = EditParams(game);

    ImGuiInputConfigView view;
    view.SetCapture(true);
    ActionMapEditor editor(&view);
    ASSERT_EQ(editor.Begin(&system, params, INPUT_CONFIGURE_EDIT), S_OK);
    InputConfigViewData data;
    editor.FillView(&data);
    ASSERT_TRUE(view.Open(data));
    InputConfigViewInput ok;
    ok.m_bOk = true;
    editor.Apply(ok);
    EXPECT_FALSE(editor.IsDone());
    for (int i = 0; i < 5; ++i)
    {
        InputConfigViewInput input;
        editor.FillView(&data);
        view.Frame(data, &input);
    }
    EXPECT_EQ(data.m_Hint, "The assignments could not be saved: Is a directory. OK again closes.");
    SaveFrame(view, "input_config_not_saved.png");
    editor.Apply(ok);
    EXPECT_TRUE(editor.IsDone());
    view.Close();
    EXPECT_EQ(editor.End(), E_FAIL);
}

}  // namespace
