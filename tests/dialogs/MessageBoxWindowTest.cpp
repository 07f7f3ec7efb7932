// Real message boxes on a display, answered the way a person would: found by title,
// focused, and keys pressed, by xdotool in a process of its own; each lies wholly on the
// display. Each box is also saved as a picture next to the test. Skipped without a display.
#include "platform/dialogs/DesktopMessageBoxes.h"
#include "platform/dialogs/ImGuiInputConfigView.h"
#include "platform/dialogs/ImGuiModalWindow.h"
#include "platform/dialogs/MessageBoxView.h"
#include "platform/dialogs/ModalView.h"
#include "platform/window/GameWindow.h"

#include "DesktopTestSupport.h"
#include "gfx/CountingPainter.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// SDL's plain box names itself in a way xdotool's search does not match; the window
// tree lists it by title.
std::string PlainAnswerScript(const std::string& title, const std::string& keys, const std::string& geometry,
                              const std::string& picture)
{
    std::string find = "for i in $(seq 1 100); do id=$(xwininfo -root -tree | awk '/\"" + title +
                       "\": / {print $1; exit}'); [ -n \"$id\" ] && break; sleep 0.2; done; [ -n \"$id\" ] && ";
    return find + FocusSaveKey(keys, geometry, picture);
}

BoxRequest Request(const char* caption, const char* text, BoxButtons buttons, BoxIcon icon, int defaultButton)
{
    BoxRequest request;
    request.m_pszCaption = caption;
    request.m_pszText = text;
    request.m_eButtons = buttons;
    request.m_eIcon = icon;
    request.m_iDefaultButton = defaultButton;
    return request;
}

const char* const HOW_TO_PLAY =
    "Default controls:\nPlayer 1: Up/Down/Left/Right Arrows for movement, Right CTRL to kick.\n"
    "Player 2: W/S/A/D for movement, SPACEBAR to kick.\n\nIf you have a gamepad/joystick, it may work "
    "automatically or you can configure it easily by pressing F3.";
const char* const QUESTION =
    "Press YES to play against Machine Learning Agents (and complete the survey)\nPress NO to play "
    "two-player/practice mode (RECOMMENDED For New Players)";

class MessageBoxWindowTest : public DesktopTest
{
protected:
    // Every box answered so lies wholly on the display.
    BoxAnswer ShowAndAnswer(const BoxRequest& request, const std::string& keys, const std::string& picture = "")
    {
        std::string geometry = GeometryPath("box");
        std::filesystem::remove(geometry);
        Helper helper(AnswerScript(request.m_pszCaption, keys, geometry, picture.empty() ? "" : PicturePath(picture)));
        BoxAnswer answer = m_boxes.Show(request);
        EXPECT_EQ(helper.Finish(), 0) << "the helper did not find or answer the box";
        Geometry window;
        EXPECT_TRUE(ReadGeometry(geometry, &window));
        ExpectOnDisplay(window, request.m_pszCaption);
        return answer;
    }

    DesktopMessageBoxes m_boxes;
};
}

TEST_F(MessageBoxWindowTest, ReturnAnswersTheDefaultAndLettersTheirButtons)
{
    struct Case
    {
        const char* keys;
        BoxAnswer answer;
    };
    const Case cases[] = {{"Return", BOX_ANSWER_NO}, {"y", BOX_ANSWER_YES}, {"n", BOX_ANSWER_NO}};
    bool first = true;
    for (const Case& c : cases)
    {
        BoxRequest request = Request("Dravik Survey", QUESTION, BOX_YES_NO, BOX_ICON_QUESTION, 1);
        EXPECT_EQ(ShowAndAnswer(request, c.keys, first ? "box_survey" : ""), c.answer) << c.keys;
        first = false;
    }
}

namespace
{
// Finds the box, presses keys in it, and once it is still open a moment later answers
// it with Return; a box gone after keys ends the script with 2.
std::string KeysLeaveItOpenScript(const std::string& title, const std::string& keys)
{
    return "for i in $(seq 1 120); do " + FindWindow(title) +
           "[ -n \"$id\" ] && break; sleep 0.25; done; [ -n \"$id\" ] || exit 1; " +
           FocusSaveKey(keys, "", "") + " && sleep 1; " + FindWindow(title) + "[ -n \"$id\" ] || exit 2; " +
           FocusSaveKey("Return", "", "");
}
}

// Alt+Return is the game's full-screen key, pressed as a match ends: no answer.
TEST_F(MessageBoxWindowTest, AltReturnLeavesTheBoxOpen)
{
    for (const char* keys : {"alt+Return", "alt+KP_Enter"})
    {
        BoxRequest request = Request("Game Over!", QUESTION, BOX_YES_NO, BOX_ICON_QUESTION, 1);
        Helper helper(KeysLeaveItOpenScript(request.m_pszCaption, keys));
        EXPECT_EQ(m_boxes.Show(request), BOX_ANSWER_NO) << keys;
        EXPECT_EQ(helper.Finish(), 0) << keys << " answered the box";
    }
}

TEST_F(MessageBoxWindowTest, HowToPlayAnswersOkOnReturn)
{
    BoxRequest request = Request("How to Play", HOW_TO_PLAY, BOX_OK, BOX_ICON_INFORMATION, 0);
    EXPECT_EQ(ShowAndAnswer(request, "Return", "box_how_to_play"), BOX_ANSWER_OK);
}

TEST_F(MessageBoxWindowTest, AbortRetryIgnoreByLetter)
{
    BoxRequest request = Request("Assertion Failed", "Assertion failed: hr != E_FAIL, file OmbrixWrapper, line 921",
                                 BOX_ABORT_RETRY_IGNORE, BOX_ICON_ERROR, 0);
    EXPECT_EQ(ShowAndAnswer(request, "i", "box_assertion"), BOX_ANSWER_IGNORE);
    EXPECT_EQ(ShowAndAnswer(request, "r"), BOX_ANSWER_RETRY);
}

TEST_F(MessageBoxWindowTest, WarningWithLongTextWraps)
{
    BoxRequest request = Request("Dravik",
                                 "Could not load required media.\n\nAdditional Information: a detail text that runs "
                                 "on far beyond the width a box should have, so it must wrap onto further lines "
                                 "instead of stretching the box across the screen.",
                                 BOX_OK, BOX_ICON_WARNING, 0);
    EXPECT_EQ(ShowAndAnswer(request, "Return", "box_warning"), BOX_ANSWER_OK);
}

TEST_F(MessageBoxWindowTest, LeavesEventsOfNoWindowQueuedAndTheGameContextCurrent)
{
    std::unique_ptr<GameWindow> game = GameWindow::Create("Dravik", 320, 240, true);
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(game->MakeCurrent());
    SDL_GLContext before = SDL_GL_GetCurrentContext();

    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_Event mine{};
    mine.type = SDL_USEREVENT;
    mine.user.code = 41;
    SDL_PushEvent(&mine);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = 9999;
    key.key.keysym.sym = SDLK_y; // a Y for another window answers nothing and is not kept
    SDL_PushEvent(&key);
    mine.user.code = 42;
    SDL_PushEvent(&mine);

    BoxRequest request = Request("Dravik Survey", QUESTION, BOX_YES_NO, BOX_ICON_QUESTION, 1);
    EXPECT_EQ(ShowAndAnswer(request, "n"), BOX_ANSWER_NO);
    EXPECT_EQ(SDL_GL_GetCurrentContext(), before);

    Uint32 gameId = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    std::vector<int> seen;
    int leftByTheBox = 0;
    SDL_Event event;
    while (SDL_PollEvent(&event))
    {
        if (event.type == SDL_WINDOWEVENT && event.window.windowID != gameId)
        {
            ++leftByTheBox;
        }
        if (event.type == SDL_USEREVENT)
        {
            seen.push_back(event.user.code);
        }
        else if (event.type == SDL_KEYDOWN && event.key.windowID == 9999)
        {
            seen.push_back(0);
        }
    }
    EXPECT_EQ(seen, (std::vector<int>{41, 42}));
    EXPECT_EQ(leftByTheBox, 0) << "the box's own events must not outlive it";
}

namespace
{
// What the game's window gets while the box is up.
Uint32 PushGameEvents(Uint32, void* game)
{
    PushGameWindowEvents(static_cast<Uint32>(reinterpret_cast<uintptr_t>(game)));
    return 0;
}
}

// The game's window below a box: given the focus (a click), it hands the keys back to the
// box; uncovered, it is painted in its own context; what is typed into it meanwhile reaches
// neither the box nor, later, the game.
TEST_F(MessageBoxWindowTest, TheGameBelowGivesTheKeysBackAndIsPainted)
{
    std::unique_ptr<GameWindow> game = GameWindow::Create("Dravik Below", 480, 360);
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(game->MakeCurrent());
    const SDL_GLContext gameContext = SDL_GL_GetCurrentContext();
    const Uint32 gameId = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    CountingPainter painter;
    game->SetPainter(&painter);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_TIMER), 0);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

    // Focuses the game as a click would, waits for the box to take the focus back, then
    // answers it with Return; a box left without the keys is answered No after all.
    const std::string script =
        "for i in $(seq 1 120); do " + FindWindow("Owned Box") +
        "[ -n \"$id\" ] && break; sleep 0.25; done; [ -n \"$id\" ] || exit 1; box=$id; " + FindWindow("Dravik Below") +
        "xdotool windowfocus --sync \"$box\" && sleep 0.3 && xdotool windowfocus \"$id\"; back=0; "
        "for i in $(seq 1 50); do sleep 0.1; [ \"$(xdotool getwindowfocus)\" = \"$box\" ] && back=1 && break; done; "
        "if [ $back = 1 ]; then xdotool key Return; exit 0; fi; xdotool windowfocus --sync \"$box\" key n; exit 3";
    Helper helper(script);
    SDL_TimerID timer = SDL_AddTimer(400, PushGameEvents, reinterpret_cast<void*>(static_cast<uintptr_t>(gameId)));
    BoxRequest request = Request("Owned Box", QUESTION, BOX_YES_NO, BOX_ICON_QUESTION, 1);
    EXPECT_EQ(m_boxes.Show(request), BOX_ANSWER_NO) << "a key typed into the game answered the box";
    SDL_RemoveTimer(timer);
    EXPECT_EQ(helper.Finish(), 0) << "the box did not take the keys back from the game";
    EXPECT_GE(painter.m_iPaints, 1) << "the uncovered game was not painted";
    EXPECT_EQ(painter.m_Context, gameContext);
    EXPECT_EQ(SDL_GL_GetCurrentContext(), gameContext);

    int typed = 0;
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PollEvent(&event))
    {
        if ((event.type == SDL_KEYDOWN && event.key.windowID == gameId) ||
            (event.type == SDL_TEXTINPUT && event.text.windowID == gameId))
        {
            ++typed;
        }
    }
    EXPECT_EQ(typed, 0) << "keys typed into the game while the box was up were kept for it";
    game->SetPainter(nullptr);
}

namespace
{
Uint32 PushQuit(Uint32, void*)
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    return 0;
}
}

TEST_F(MessageBoxWindowTest, QuitRequestEndsTheBoxWithItsDefaultAndStaysQueued)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_TIMER), 0);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_TimerID timer = SDL_AddTimer(300, PushQuit, nullptr);
    BoxRequest request = Request("Dravik Survey", QUESTION, BOX_YES_NO, BOX_ICON_QUESTION, 1);
    EXPECT_EQ(m_boxes.Show(request), BOX_ANSWER_NO);
    SDL_RemoveTimer(timer);
    SDL_PumpEvents();
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT), 1) << "the program's loop must see it";
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

namespace
{
// What the window manager sends when the close button of the box is pressed (Xvfb has
// no window manager to press it).
Uint32 PushCloseOfBox(Uint32, void*)
{
    for (Uint32 id = 1; id < 256; ++id)
    {
        SDL_Window* window = SDL_GetWindowFromID(id);
        if (window != nullptr && std::strcmp(SDL_GetWindowTitle(window), "Close Me") == 0)
        {
            SDL_Event close{};
            close.type = SDL_WINDOWEVENT;
            close.window.event = SDL_WINDOWEVENT_CLOSE;
            close.window.windowID = id;
            SDL_PushEvent(&close);
            return 0;
        }
    }
    return 50; // not shown yet: look again
}
}

TEST_F(MessageBoxWindowTest, CloseButtonAnswersTheDefault)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_TIMER), 0);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_TimerID timer = SDL_AddTimer(200, PushCloseOfBox, nullptr);
    BoxRequest request = Request("Close Me", QUESTION, BOX_YES_NO, BOX_ICON_QUESTION, 1);
    EXPECT_EQ(m_boxes.Show(request), BOX_ANSWER_NO);
    SDL_RemoveTimer(timer);
    SDL_PumpEvents();
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT), 0) << "closing a box is no quit";
}

TEST_F(MessageBoxWindowTest, PlainBoxAnswersTheDefaultOnReturn)
{
    BoxRequest request = Request("Plain Box", QUESTION, BOX_YES_NO, BOX_ICON_QUESTION, 1);
    Helper helper(PlainAnswerScript("Plain Box", "Return", GeometryPath("box_plain"), PicturePath("box_plain")));
    BoxAnswer answer = BOX_ANSWER_OK;
    ASSERT_TRUE(DesktopMessageBoxes::ShowPlain(request, &answer));
    EXPECT_EQ(helper.Finish(), 0);
    EXPECT_EQ(answer, BOX_ANSWER_NO);
}

namespace
{
// Scrolls the box "$id" down with the wheel, over its text and where no text is (a box
// too small even for a line of text scrolls whole), saves its picture, then clicks the
// place of its first button: a Yes/No box's Yes by the box's layout, where the content
// may have lost a scroll bar's width. A box still there then is answered No, so the test ends.
std::string ScrollAndClickYesScript(const std::string& title, const std::string& geometry, const std::string& picture)
{
    return "for i in $(seq 1 120); do " + FindWindow(title) +
           "[ -n \"$id\" ] && break; sleep 0.25; done; [ -n \"$id\" ] || exit 1; "
           "xdotool windowfocus --sync \"$id\" && sleep 0.3 && " +
           SaveGeometryAndPicture(geometry, "") +
           "eval $(xdotool getwindowgeometry --shell \"$id\") && "
           "xdotool mousemove --window \"$id\" $((WIDTH / 2)) $((HEIGHT / 2)) && sleep 0.2 && "
           "xdotool click --repeat 12 --delay 30 5 && sleep 0.3 && "
           "xdotool mousemove --window \"$id\" 4 $((HEIGHT / 2)) && sleep 0.2 && "
           "xdotool click --repeat 12 --delay 30 5 && sleep 0.5 && "
           "import -window \"$id\" '" + picture + "' && "
           "xdotool mousemove --window \"$id\" $(((WIDTH - 7) / 2 - 46)) $((HEIGHT - 29)) && sleep 0.2 && "
           "xdotool click 1; sleep 1; " + FindWindow(title) +
           "[ -z \"$id\" ] && exit 0; xdotool windowfocus --sync \"$id\" key n; exit 2";
}
}

// A box taller than the display lies on it all the same: its text scrolls above its
// buttons, which take a click, and its keys still answer.
TEST_F(MessageBoxWindowTest, TallBoxKeepsItsButtonsInReach)
{
    std::string text = "A text taller than a small screen:";
    for (int i = 1; i <= 40; ++i)
    {
        text += "\nLine " + std::to_string(i) + " of the text.";
    }
    BoxRequest request = Request("Tall Box", text.c_str(), BOX_YES_NO, BOX_ICON_INFORMATION, 1);
    std::string geometry = GeometryPath("box_tall");
    Helper helper(ScrollAndClickYesScript("Tall Box", geometry, PicturePath("box_tall_scrolled")));
    EXPECT_EQ(m_boxes.Show(request), BOX_ANSWER_YES) << "the Yes button was out of reach";
    EXPECT_EQ(helper.Finish(), 0);
    Geometry window;
    EXPECT_TRUE(ReadGeometry(geometry, &window));
    ExpectOnDisplay(window, "the tall box");

    EXPECT_EQ(ShowAndAnswer(request, "y", "box_tall"), BOX_ANSWER_YES);
    EXPECT_EQ(ShowAndAnswer(request, "Return"), BOX_ANSWER_NO);
}

namespace
{
constexpr const char* FLOODED_TITLE = "Flooded Box";
// Far more than SDL's queue holds (65,535 events), in batches a frame of the box can take.
constexpr int FLOOD_EVENTS = 70000;
constexpr int FLOOD_BATCH = 2500;
constexpr int GAME_WIDTH = 320;

// A box that ends on a key; says which, or that it was closed.
class FloodedView final : public ModalView
{
public:
    void Measure(float, float, float* pWidth, float* pHeight) override
    {
        *pWidth = 240.0f;
        *pHeight = 60.0f;
    }
    bool Draw() override
    {
        ImGui::TextUnformatted("Press N");
        return m_iKey == 0;
    }
    bool OnKey(int keyCode) override
    {
        m_iKey = keyCode;
        return true;
    }
    void OnClose() override { m_bClosed = true; }

    int m_iKey = 0;
    bool m_bClosed = false;
};

// What the player's desktop sends the game's window below the box while the mouse moves
// over it, then what ends the box: its own N key, or a quit request. Runs on SDL's timer
// thread, one batch a tick. A box that never ends (its queue full, the end lost) is given
// a Y once the queue is emptied, so the test fails instead of hanging.
struct Flood
{
    Uint32 m_uGameId = 0;
    bool m_bQuit = false;
    int m_iPushed = 0;
    int m_iLost = 0;
    int m_iTicksAfter = 0;

    static Uint32 Tick(Uint32 interval, void* self) { return static_cast<Flood*>(self)->Next(interval); }

    Uint32 Next(Uint32 interval)
    {
        Uint32 box = BoxId();
        if (box == 0)
            return interval;
        if (m_iPushed < FLOOD_EVENTS)
        {
            for (int i = 0; i < FLOOD_BATCH && m_iPushed < FLOOD_EVENTS; ++i, ++m_iPushed)
                Push(GameEvent(m_iPushed));
            return interval;
        }
        if (m_iTicksAfter++ == 0)
        {
            SDL_Event end{};
            if (m_bQuit)
                end.type = SDL_QUIT;
            else
            {
                end.type = SDL_KEYDOWN;
                end.key.windowID = box;
                end.key.keysym.sym = SDLK_n;
                end.key.keysym.scancode = SDL_SCANCODE_N;
            }
            Push(end);
            return interval;
        }
        if (m_iTicksAfter < 200)
            return interval;
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_Event yes{};
        yes.type = SDL_KEYDOWN;
        yes.key.windowID = box;
        yes.key.keysym.sym = SDLK_y;
        yes.key.keysym.scancode = SDL_SCANCODE_Y;
        SDL_PushEvent(&yes);
        return 0;
    }

    void Push(SDL_Event event)
    {
        if (SDL_PushEvent(&event) != 1)
            ++m_iLost;
    }

    static Uint32 BoxId()
    {
        for (Uint32 id = 1; id < 256; ++id)
        {
            SDL_Window* window = SDL_GetWindowFromID(id);
            if (window != nullptr && std::strcmp(SDL_GetWindowTitle(window), FLOODED_TITLE) == 0)
                return id;
        }
        return 0;
    }

    // Mostly motion over the game; now and then what else its window gets: the wheel, a
    // key let go, the pointer leaving and entering, a size, the focus, a close click, and a
    // controller's stick.
    SDL_Event GameEvent(int i) const
    {
        SDL_Event event{};
        switch (i % 10)
        {
        case 1:
            event.type = SDL_MOUSEWHEEL;
            event.wheel.windowID = m_uGameId;
            event.wheel.y = 1;
            break;
        case 2:
            event.type = SDL_KEYUP;
            event.key.windowID = m_uGameId;
            event.key.keysym.sym = SDLK_LEFT;
            break;
        case 3:
        case 4:
        case 5:
        case 6:
            event.type = SDL_WINDOWEVENT;
            event.window.windowID = m_uGameId;
            event.window.event = i % 10 == 3   ? SDL_WINDOWEVENT_LEAVE
                                 : i % 10 == 4 ? SDL_WINDOWEVENT_SIZE_CHANGED
                                 : i % 10 == 5 ? SDL_WINDOWEVENT_FOCUS_LOST
                                               : SDL_WINDOWEVENT_CLOSE;
            event.window.data1 = GAME_WIDTH + i % 7;
            event.window.data2 = 240;
            break;
        case 7:
            event.type = SDL_CONTROLLERAXISMOTION;
            event.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
            event.caxis.value = static_cast<Sint16>(i % 30000);
            break;
        default:
            event.type = SDL_MOUSEMOTION;
            event.motion.windowID = m_uGameId;
            event.motion.x = i % 2;
            event.motion.y = 1;
            break;
        }
        return event;
    }
};

// What ended a flooded window: the key it took (0 for none) and whether a quit request did.
struct FloodEnd
{
    int m_iKey = 0;
    bool m_bQuit = false;
};

FloodEnd RunBox()
{
    FloodedView view;
    const ModalResult result = ImGuiModalWindow::Run(FLOODED_TITLE, view);
    EXPECT_EQ(view.m_bClosed, result == MODAL_QUIT);
    return FloodEnd{view.m_iKey, result == MODAL_QUIT};
}

// The input configuration window's frames, as the game runs them, until a key or the quit.
FloodEnd RunInputWindow()
{
    InputConfigViewData data;
    data.m_Title = FLOODED_TITLE;
    data.m_Devices = {"Keyboard"};
    data.m_Rows = {InputConfigRow{}};
    ImGuiInputConfigView view;
    FloodEnd end;
    if (!view.Open(data))
    {
        ADD_FAILURE() << "the input window did not open";
        return end;
    }
    for (int frame = 0; frame < 4000 && end.m_iKey == 0 && !end.m_bQuit; ++frame)
    {
        InputConfigViewInput input;
        end.m_bQuit = !view.Frame(data, &input);
        for (const InputEvent& event : input.m_Events)
            if (event.m_Type == INPUT_EVENT_KEY && event.m_iValue == 1)
                end.m_iKey = event.m_iControl == SDL_SCANCODE_N ? SDLK_n : SDLK_y;
    }
    view.Close();
    return end;
}
}

// The mouse moved over the game below a box or the input window far more often than SDL's
// queue holds events: the window still takes its own end, and what it leaves for the game
// is what the game still needs, once: no motion, wheel, key or controller input, no close
// click of its window, the last size and focus of its window, and the quit request when
// there was one.
TEST_F(MessageBoxWindowTest, AFloodOfTheGamesEventsNeitherFillsTheQueueNorOutlivesTheBox)
{
    struct Case
    {
        const char* m_pszEnd;
        FloodEnd (*m_pRun)();
        bool m_bQuit;
    };
    const Case cases[] = {{"a box, its own key", RunBox, false},
                          {"a box, a quit request", RunBox, true},
                          {"the input window, its own key", RunInputWindow, false},
                          {"the input window, a quit request", RunInputWindow, true}};
    std::unique_ptr<GameWindow> game = GameWindow::Create("Dravik", GAME_WIDTH, 240, true);
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(game->MakeCurrent());
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_TIMER), 0);
    const Uint32 gameId = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_pszEnd);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        Flood flood;
        flood.m_uGameId = gameId;
        flood.m_bQuit = c.m_bQuit;
        SDL_TimerID timer = SDL_AddTimer(10, Flood::Tick, &flood);
        const FloodEnd end = c.m_pRun();
        SDL_RemoveTimer(timer);
        EXPECT_EQ(flood.m_iPushed, FLOOD_EVENTS);
        EXPECT_EQ(flood.m_iLost, 0) << "the queue filled up";
        EXPECT_EQ(end.m_bQuit, c.m_bQuit);
        EXPECT_EQ(end.m_iKey, c.m_bQuit ? 0 : SDLK_n);

        int quits = 0, sizes = 0, focus = 0, closes = 0, input = 0, lastWidth = 0;
        SDL_Event event;
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1)
        {
            quits += event.type == SDL_QUIT;
            input += event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEWHEEL || event.type == SDL_KEYUP ||
                     event.type == SDL_CONTROLLERAXISMOTION;
            if (event.type != SDL_WINDOWEVENT || event.window.windowID != gameId)
                continue;
            closes += event.window.event == SDL_WINDOWEVENT_CLOSE;
            focus += event.window.event == SDL_WINDOWEVENT_FOCUS_LOST;
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && event.window.data1 >= GAME_WIDTH)
            {
                ++sizes;
                lastWidth = event.window.data1;
            }
        }
        EXPECT_EQ(quits, c.m_bQuit ? 1 : 0);
        EXPECT_EQ(input, 0);
        EXPECT_EQ(closes, 0) << "a close click made under the window would quit the game after it";
        EXPECT_EQ(focus, 1);
        EXPECT_EQ(sizes, 1);
        EXPECT_EQ(lastWidth, GAME_WIDTH + (FLOOD_EVENTS - 6) % 7) << "not the last size";
    }
}
