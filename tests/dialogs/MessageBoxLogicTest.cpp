// Message boxes without a window: default buttons, keys, the size a box wants, the
// assertion box's answers and the box on a machine with no display.
#include "platform/crt/Assert.h"
#include "platform/dialogs/AssertBox.h"
#include "platform/dialogs/DesktopMessageBoxes.h"
#include "platform/dialogs/MessageBoxView.h"
#include "platform/dialogs/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include "imgui.h"

#include <csignal>
#include <cstdlib>
#include <string>

namespace
{
// Takes message boxes from request to answer without opening a window. A request goes either to a
// MessageBoxView, which is fed a key or a close or asked for its size, or to DesktopMessageBoxes
// once the display variables are gone. The assertion tests put scripted boxes behind the
// process-wide hook that InstallAssertBox sets, so the answer must be queued and the hook
// installed before the assertion fails.
constexpr int KEY_RETURN = '\r';
constexpr int KEY_F1 = 0x4000003A; // not a letter: the box ignores it

// The default button is an index from 0 in the order the buttons are named: for BOX_YES_NO, 0 is
// Yes and 1 is No.
BoxRequest Request(BoxButtons buttons, int defaultButton)
{
    BoxRequest request;
    request.m_pszCaption = "Dravik Survey";
    request.m_pszText = "Press YES to play";
    request.m_eButtons = buttons;
    request.m_eIcon = BOX_ICON_QUESTION;
    request.m_iDefaultButton = defaultButton;
    return request;
}
}

TEST(MessageBoxView, KeysAnswerTheirButtons)
{
    struct Case
    {
        BoxButtons buttons;
        int defaultButton;
        int key;
        // Expected both from OnKey's return value and from Answered: a key that is not taken
        // leaves the box open.
        bool taken;
        // When the key is not taken this is the default button's answer, which the view gives
        // before anything is chosen: 'o' on Yes/No with default 1 still reads No.
        BoxAnswer answer;
    };
    const Case cases[] = {
        {BOX_YES_NO, 1, KEY_RETURN, true, BOX_ANSWER_NO}, // Return picks the default, here No
        {BOX_YES_NO, 0, KEY_RETURN, true, BOX_ANSWER_YES},
        {BOX_YES_NO, 1, 'y', true, BOX_ANSWER_YES},
        {BOX_YES_NO, 0, 'n', true, BOX_ANSWER_NO},
        {BOX_YES_NO, 1, 'Y', true, BOX_ANSWER_YES},
        {BOX_YES_NO, 1, 'o', false, BOX_ANSWER_NO}, // no OK button on this box
        {BOX_YES_NO, 1, KEY_F1, false, BOX_ANSWER_NO},
        {BOX_OK, 0, 'o', true, BOX_ANSWER_OK},
        {BOX_OK, 0, KEY_RETURN, true, BOX_ANSWER_OK},
        {BOX_ABORT_RETRY_IGNORE, 0, 'r', true, BOX_ANSWER_RETRY},
        {BOX_ABORT_RETRY_IGNORE, 0, 'i', true, BOX_ANSWER_IGNORE},
        {BOX_ABORT_RETRY_IGNORE, 0, KEY_RETURN, true, BOX_ANSWER_ABORT},
        {BOX_ABORT_RETRY_IGNORE, 7, KEY_RETURN, true, BOX_ANSWER_ABORT}, // out of range: the first
    };
    for (const Case& c : cases)
    {
        // A new view for each case, since an answer given to one would still stand for the next
        // key.
        MessageBoxView view(Request(c.buttons, c.defaultButton));
        EXPECT_EQ(view.OnKey(c.key), c.taken) << c.buttons << " key " << c.key;
        EXPECT_EQ(view.Answered(), c.taken) << c.buttons << " key " << c.key;
        EXPECT_EQ(view.Answer(), c.answer) << c.buttons << " key " << c.key;
    }
}

TEST(MessageBoxView, CloseButtonAnswersTheDefault)
{
    MessageBoxView view(Request(BOX_YES_NO, 1));
    view.OnClose();
    EXPECT_TRUE(view.Answered());
    EXPECT_EQ(view.Answer(), BOX_ANSWER_NO);
}

namespace
{
// An ImGui frame with no window behind it: enough to measure text.
class MeasureFrame
{
public:
    // CreateContext makes the new context current only if no other is, and GetIO and NewFrame work
    // on the current one, so two of these must not overlap.
    MeasureFrame() : m_pContext(ImGui::CreateContext())
    {
        ImGuiIO& io = ImGui::GetIO();
        // A null name keeps ImGui from reading or writing its settings file.
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1920.0f, 1080.0f);
        unsigned char* pixels = nullptr;
        int width = 0;
        int height = 0;
        // Called for its side effect: it builds the font atlas, which NewFrame and text measuring
        // need and no renderer backend does here. The three results are not used.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        ImGui::NewFrame();
    }
    ~MeasureFrame()
    {
        // The frame is closed without Render because nothing is drawn, and before its context goes
        // away.
        ImGui::EndFrame();
        ImGui::DestroyContext(m_pContext);
    }

private:
    ImGuiContext* m_pContext;
};
}

TEST(MessageBoxView, WrapsItsTextToTheWidthOfANarrowDisplay)
{
    MeasureFrame frame;
    BoxRequest request = Request(BOX_YES_NO, 1);
    std::string text = "Press YES to play against Machine Learning Agents (and complete the survey). Press NO to "
                       "play two-player/practice mode (RECOMMENDED For New Players).";
    // The string must stay in scope while views made from this request are in use.
    request.m_pszText = text.c_str();
    float width = 0.0f;
    float height = 0.0f;
    // With 0 by 0 there is no display to fit, so this is the size the box wants; a 1920 by 1080
    // display has to give the same.
    MessageBoxView(request).Measure(0.0f, 0.0f, &width, &height);
    float wideWidth = 0.0f;
    float wideHeight = 0.0f;
    MessageBoxView(request).Measure(1920.0f, 1080.0f, &wideWidth, &wideHeight);
    EXPECT_EQ(wideWidth, width) << "a large display changes nothing";
    EXPECT_EQ(wideHeight, height);
    // Makes the narrow case meaningful: a box that already fitted in 320 would have no need to
    // wrap.
    EXPECT_GT(wideWidth, 320.0f);

    float narrowWidth = 0.0f;
    float narrowHeight = 0.0f;
    MessageBoxView narrow(request);
    narrow.Measure(320.0f, 240.0f, &narrowWidth, &narrowHeight);
    EXPECT_LE(narrowWidth, 320.0f);
    EXPECT_GT(narrowHeight, wideHeight) << "the text wraps onto more lines";
    // The text can scroll above the buttons in a box lower than it wants.
    float leastWidth = narrowWidth;
    float leastHeight = narrowHeight;
    // The two values hold the wanted size before the call and the least size after it. The height
    // must shrink, the width merely may not grow.
    narrow.LeastSize(&leastWidth, &leastHeight);
    EXPECT_LE(leastWidth, narrowWidth);
    EXPECT_LT(leastHeight, narrowHeight);
}

TEST(MessageBoxesWithoutDisplay, PrintTheTextAndAnswerTheDefault)
{
    // This changes the environment of the whole process, so it also holds for tests that run later
    // in it.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    DesktopMessageBoxes boxes;
    testing::internal::CaptureStderr();
    BoxAnswer answer = boxes.Show(Request(BOX_YES_NO, 1));
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, BOX_ANSWER_NO);
    EXPECT_NE(printed.find("Dravik Survey"), std::string::npos);
    EXPECT_NE(printed.find("Press YES to play"), std::string::npos);
}

class AssertBoxTest : public ::testing::Test
{
protected:
    // The hook points at m_boxes, which dies with the fixture. Taking it off here also covers a
    // test that stopped early on a failed ASSERT.
    void TearDown() override { InstallAssertBox(nullptr); }
    ScriptedMessageBoxes m_boxes;
};

TEST_F(AssertBoxTest, IgnoreGoesOnAfterShowingWhereItFailed)
{
    m_boxes.Answer(BOX_ANSWER_IGNORE);
    InstallAssertBox(&m_boxes);
    bool after = false;
    DRAVIK_ASSERT(1 + 1 == 3);
    after = true;
    EXPECT_TRUE(after);
    ASSERT_EQ(m_boxes.Shown().size(), 1u);
    const ShownBox& box = m_boxes.Shown()[0];
    EXPECT_EQ(box.m_sCaption, ASSERT_BOX_CAPTION);
    EXPECT_EQ(box.m_eButtons, BOX_ABORT_RETRY_IGNORE);
    EXPECT_EQ(box.m_eIcon, BOX_ICON_ERROR);
    // Position 0 means the text starts with this. The path before the file name depends on the
    // build, so the next check looks for its end anywhere.
    EXPECT_EQ(box.m_sText.find("Assertion failed: 1 + 1 == 3, file "), 0u);
    EXPECT_NE(box.m_sText.find("MessageBoxLogicTest.cpp, line "), std::string::npos);
}

TEST_F(AssertBoxTest, AbortEndsTheProgram)
{
    // In this style the child process runs the test again from its start, so it queues the answer
    // and installs the box for itself.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    m_boxes.Answer(BOX_ANSWER_ABORT);
    InstallAssertBox(&m_boxes);
    // The pattern is searched for in the child's stderr, so the message must be printed there as
    // well as shown in the box.
    EXPECT_DEATH(DRAVIK_ASSERT(false), "Assertion failed: false");
}

TEST_F(AssertBoxTest, RetryRaisesATrapForTheDebugger)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    m_boxes.Answer(BOX_ANSWER_RETRY);
    InstallAssertBox(&m_boxes);
    // With no debugger attached the trap is not handled and kills the child; an ordinary exit or
    // another signal would fail the test.
    EXPECT_EXIT(DRAVIK_ASSERT(false), ::testing::KilledBySignal(SIGTRAP), "");
}

TEST_F(AssertBoxTest, RemovingTheBoxRestoresTheThrowingHandler)
{
    InstallAssertBox(&m_boxes);
    InstallAssertBox(nullptr);
    EXPECT_THROW(DRAVIK_ASSERT(false), AssertionError);
    // No answer was queued: once removed, the box must not be asked at all.
    EXPECT_TRUE(m_boxes.Shown().empty());
}
