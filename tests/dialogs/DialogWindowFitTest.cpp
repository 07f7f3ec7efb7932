// The input configuration window (F3) and the settings window (F4) on a real display:
// each lies wholly on it, the window manager's frame included; F3's OK and Cancel take a
// click where they are drawn and F4 takes Return for OK. Each window is saved as a
// picture next to the test, and so is the screen around it. Run on a small display, with
// and without a window manager, as well as on a large one; skipped without a display.
#include "platform/dialogs/ImGuiInputConfigView.h"
#include "platform/dialogs/ImGuiModalWindow.h"
#include "platform/dialogs/ImGuiSettingsFormView.h"

#include "DesktopTestSupport.h"
#include "gfx/PngWriter.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr int OK_ID = 1;
constexpr int CANCEL_ID = 2;

class DialogWindowFitTest : public DesktopTest
{
};

InputConfigViewData InputData()
{
    InputConfigViewData data;
    data.m_Title = "Input Configuration";
    data.m_Devices = {"Keyboard", "Virtual Gamepad"};
    data.m_bEditable = true;
    data.m_Hint = "Click an action's control, then press the control to use.";
    const char* const players[] = {"P1", "P2"};
    const char* const actions[] = {"Left/Right Axis", "Up/Down Axis", "Left", "Right", "Up",
                                   "Down", "A Button", "B Button", "Start", "Back"};
    for (const char* player : players)
    {
        for (const char* action : actions)
        {
            data.m_Rows.push_back({std::string(player) + " " + action, "Left Arrow", false});
        }
    }
    return data;
}

// Draws frames of the window until the helper has ended; gives the buttons any frame
// reported pressed.
InputConfigViewInput FramesBeside(ImGuiInputConfigView& view, const InputConfigViewData& data, Helper& helper)
{
    InputConfigViewInput pressed;
    for (int i = 0; i < 2000 && !helper.Done(); ++i)
    {
        InputConfigViewInput input;
        view.Frame(data, &input);
        pressed.m_bOk = pressed.m_bOk || input.m_bOk;
        pressed.m_bCancel = pressed.m_bCancel || input.m_bCancel;
        pressed.m_bDefaults = pressed.m_bDefaults || input.m_bDefaults;
    }
    return pressed;
}

// Moves the pointer to the middle of rect in the window titled title and clicks there.
std::string ClickScript(const std::string& title, const InputConfigViewRect& rect)
{
    int x = static_cast<int>(std::lround(rect.m_fX + rect.m_fWidth * 0.5f));
    int y = static_cast<int>(std::lround(rect.m_fY + rect.m_fHeight * 0.5f));
    return "for i in $(seq 1 120); do " + FindWindow(title) +
           "[ -n \"$id\" ] && break; sleep 0.25; done; [ -n \"$id\" ] || exit 1; "
           "xdotool mousemove --window \"$id\" " + std::to_string(x) + " " + std::to_string(y) +
           " && sleep 0.3 && xdotool click 1 && sleep 0.5";
}

void ExpectInside(const InputConfigViewRect& rect, const Geometry& window, const char* what)
{
    EXPECT_GE(rect.m_fX, 0.0f) << what;
    EXPECT_GE(rect.m_fY, 0.0f) << what;
    EXPECT_LE(rect.m_fX + rect.m_fWidth, static_cast<float>(window.m_iWidth)) << what;
    EXPECT_LE(rect.m_fY + rect.m_fHeight, static_cast<float>(window.m_iHeight)) << what;
}

class FormModel final : public SettingsFormModel
{
public:
    SettingsForm CurrentForm() const override
    {
        auto list = [](int id, const char* label, std::vector<std::string> texts) {
            return SettingsFormList{id, label, texts, 0, true};
        };
        SettingsForm form;
        form.m_sTitle = "Direct3D Settings";
        form.m_iOkId = OK_ID;
        form.m_iCancelId = CANCEL_ID;
        form.m_vGroups.push_back({"Adapter and device",
                                  {},
                                  {list(10, "Display &Adapter:", {"Mesa llvmpipe"}),
                                   list(11, "Render &Device:", {"D3DDEVTYPE_HAL", "D3DDEVTYPE_REF"})}});
        form.m_vGroups.push_back({"Display mode settings",
                                  {{20, "&Windowed", true, true}, {21, "&Fullscreen", true, false}},
                                  {list(12, "Adapter F&ormat:", {"D3DFMT_X8R8G8B8"}),
                                   list(13, "&Resolution:", {"640 by 480"}), list(14, "R&efresh Rate:", {"60 Hz"})}});
        form.m_vGroups.push_back({"Device settings",
                                  {},
                                  {list(15, "&Back Buffer Format:", {"D3DFMT_X8R8G8B8"}),
                                   list(16, "De&pth/Stencil Buffer Format:", {"D3DFMT_D24S8"}),
                                   list(17, "&Multisample Type:", {"D3DMULTISAMPLE_NONE"}),
                                   list(18, "Multisample &Quality:", {"0"}),
                                   list(19, "&Vertex Processing:", {"HARDWARE_VP"}),
                                   list(22, "Present &Interval:", {"D3DPRESENT_INTERVAL_IMMEDIATE"})}});
        return form;
    }
    void Apply(const SettingsFormEvent& event) override
    {
        m_vEvents.push_back(event);
        m_bEnded = m_bEnded || event.m_Type == SETTINGS_EVENT_BUTTON;
    }
    bool Ended() const override { return m_bEnded; }

    std::vector<SettingsFormEvent> m_vEvents;

private:
    bool m_bEnded = false;
};
}

TEST_F(DialogWindowFitTest, InputConfigurationLiesOnTheDisplayAndItsButtonsTakeClicks)
{
    InputConfigViewData data = InputData();
    ImGuiInputConfigView view;
    view.SetCapture(true);
    ASSERT_TRUE(view.Open(data));
    std::string geometryPath = GeometryPath("input_config");
    std::filesystem::remove(geometryPath);
    {
        Helper helper("for i in $(seq 1 120); do " + FindWindow(data.m_Title) +
                      "[ -n \"$id\" ] && break; sleep 0.25; done; [ -n \"$id\" ] && " +
                      SaveGeometryAndPicture(geometryPath, "", PicturePath("input_config_screen")) + "true");
        FramesBeside(view, data, helper);
        EXPECT_EQ(helper.Status(), 0);
    }
    Geometry window;
    ASSERT_TRUE(ReadGeometry(geometryPath, &window));
    ExpectOnDisplay(window, "the input configuration window");
    SDL_Rect room = UsableBounds();
    if (room.w >= 560 && room.h >= 540)
    {
        // Where there is room it keeps its size and stays centred.
        EXPECT_EQ(window.m_iWidth, 560);
        EXPECT_EQ(window.m_iHeight, 540);
        EXPECT_EQ(window.m_iX, room.x + (room.w - 560) / 2);
        EXPECT_EQ(window.m_iY, room.y + (room.h - 540) / 2);
    }
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(view.ReadFrame(&pixels, &width, &height));
    EXPECT_TRUE(WritePng(PicturePath("input_config_window"), static_cast<uint32_t>(width),
                         static_cast<uint32_t>(height), pixels));

    struct Case
    {
        const char* what;
        InputConfigViewRect rect;
        bool InputConfigViewInput::*answered;
        bool InputConfigViewInput::*other;
    };
    const Case cases[] = {
        {"OK", view.OkRect(), &InputConfigViewInput::m_bOk, &InputConfigViewInput::m_bCancel},
        {"Cancel", view.CancelRect(), &InputConfigViewInput::m_bCancel, &InputConfigViewInput::m_bOk},
    };
    for (const Case& c : cases)
    {
        ExpectInside(c.rect, window, c.what);
        Helper click(ClickScript(data.m_Title, c.rect));
        InputConfigViewInput pressed = FramesBeside(view, data, click);
        EXPECT_EQ(click.Status(), 0) << c.what;
        EXPECT_TRUE(pressed.*c.answered) << c.what << " did not take the click";
        EXPECT_FALSE(pressed.*c.other) << c.what;
        EXPECT_FALSE(pressed.m_bDefaults) << c.what;
    }
    view.Close();
}

TEST_F(DialogWindowFitTest, SettingsLieOnTheDisplayAndReturnAnswersOk)
{
    FormModel model;
    std::string geometryPath = GeometryPath("settings");
    std::filesystem::remove(geometryPath);
    Helper helper(AnswerScript("Direct3D Settings", "Return", geometryPath, PicturePath("settings_window"),
                               PicturePath("settings_screen")));
    ImGuiSettingsFormView().Run(model);
    EXPECT_EQ(helper.Finish(), 0);
    ASSERT_FALSE(model.m_vEvents.empty());
    EXPECT_EQ(model.m_vEvents.back().m_Type, SETTINGS_EVENT_BUTTON);
    EXPECT_EQ(model.m_vEvents.back().m_iId, OK_ID);
    Geometry window;
    ASSERT_TRUE(ReadGeometry(geometryPath, &window));
    ExpectOnDisplay(window, "the settings window");
}

namespace
{
// The middle of the "Render Device:" list, the second row under the first caption, in
// client pixels: 15 pixel text, the list 14 ems from the left and 18 ems wide.
constexpr int DEVICE_LIST_X = 14 * 15 + 9 * 15;
constexpr int DEVICE_LIST_Y = 66;

// In the settings window: opens the device list with a click, moves its choice down past
// the end, up and down again, takes it with Return; opens it again, moves up and closes
// it with Escape; a picture of the open list is saved. The window must still be open
// (else 2), and with no list open Return answers it; a list that stays open after that
// is closed with a click beside it and the window cancelled (3).
std::string ListKeysScript(const std::string& title, const std::string& picture)
{
    std::string click = "xdotool mousemove --window \"$id\" " + std::to_string(DEVICE_LIST_X) + " " +
                        std::to_string(DEVICE_LIST_Y) + " && sleep 0.2 && xdotool click 1 && sleep 0.5 && ";
    return "for i in $(seq 1 120); do " + FindWindow(title) +
           "[ -n \"$id\" ] && break; sleep 0.25; done; [ -n \"$id\" ] || exit 1; "
           "xdotool windowfocus --sync \"$id\" && sleep 0.3 && " + click +
           "xdotool key --delay 150 Down Down && sleep 0.3 && import -window \"$id\" '" + picture + "' && "
           "xdotool key --delay 150 Up Down Return && sleep 0.5 && " + click +
           "xdotool key --delay 150 Up Escape && sleep 0.5; " + FindWindow(title) +
           "[ -n \"$id\" ] || exit 2; xdotool key Return; sleep 1; " + FindWindow(title) +
           "[ -z \"$id\" ] && exit 0; xdotool mousemove --window \"$id\" 4 4 click 1; sleep 0.5; "
           "xdotool key Escape; exit 3";
}
}

TEST_F(DialogWindowFitTest, OpenListTakesUpDownReturnAndEscape)
{
    FormModel model;
    Helper helper(ListKeysScript("Direct3D Settings", PicturePath("settings_list_open")));
    ImGuiSettingsFormView().Run(model);
    EXPECT_EQ(helper.Finish(), 0) << "2: a key in an open list ended the window; 3: a list did not close";
    ASSERT_EQ(model.m_vEvents.size(), 2u);
    EXPECT_EQ(model.m_vEvents[0].m_Type, SETTINGS_EVENT_PICK) << "Return took the list's choice";
    EXPECT_EQ(model.m_vEvents[0].m_iId, 11);
    EXPECT_EQ(model.m_vEvents[0].m_iIndex, 1) << "Down, Down, Up, Down chose the second entry";
    EXPECT_EQ(model.m_vEvents[1].m_Type, SETTINGS_EVENT_BUTTON);
    EXPECT_EQ(model.m_vEvents[1].m_iId, OK_ID) << "Return with no list open is OK";
}
