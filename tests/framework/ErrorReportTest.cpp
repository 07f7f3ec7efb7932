// Error report texts, the detail and closing pieces, the length limit and the fatal rule.
#include "app/framework/AppResult.h"
#include "app/framework/ErrorReport.h"
#include "platform/dialogs/ScriptedMessageBoxes.h"
#include "platform/gfx/GfxResultText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Checks the message an error report builds, the box it shows and the state it keeps afterwards. A
// report turns a result code into text, adds a detail if one is set and a closing piece that
// depends on the kind, then shows it and returns the same code. The fixture connects a fresh
// report to scripted boxes that record what was shown. A fatal report changes later behaviour, so
// the order of the calls within a test matters.
class ErrorReportTest : public ::testing::Test
{
protected:
    ErrorReportTest()
    {
        m_report.SetBoxes(&m_boxes);
        m_report.SetTitle("Dravik");
    }
    // Declared before the report, which holds its address, so that it is destroyed after it.
    ScriptedMessageBoxes m_boxes;
    ErrorReport m_report;
};

// Begins with the blank line that separates it from the code text, so it can be appended directly
// to an expected text.
const std::string FATAL_TAIL = std::string("\n\nThis program will now exit.  Please visit\n") + ERROR_SUPPORT_ADDRESS +
                               " for further assistance.";
}

TEST(ErrorReportText, ByCode)
{
    struct Case
    {
        HRESULT code;
        std::string text;
    };
    // Two media codes share one text. Codes without a text of their own fall back to the generic
    // form, with the value printed as a signed decimal: 0x82000002 becomes -2113929214, and as it
    // has no known name it reads "Unknown: n/a".
    const Case cases[] = {
        {APP_E_MEDIA_MISSING, "Could not load required media."},
        {GFX_E_FILENOTFOUND, "Could not load required media."},
        {E_OUTOFMEMORY, "Not enough memory."},
        {GFXERR_OUTOFVIDEOMEMORY, "Not enough video memory."},
        {APP_E_DEVICE_RESET_FAILED, "Could not reset the Direct3D device."},
        {APP_E_NO_COMPATIBLE_DEVICE, "Could not find any compatible Direct3D\ndevices."},
        {APP_E_OBJECTS_LEAKED,
         "A D3D object has a non-zero reference\ncount (meaning things were not properly\ncleaned up)."},
        {APP_E_NO_WINDOWED_RENDERING,
         "Your Direct3D hardware accelerator cannot\nrender into a window.\nPress F4 while the app is running to "
         "see a\nlist of available devices and modes."},
        {APP_E_NULL_REFERENCE_DEVICE,
         "Warning: Nothing will be rendered.\nThe reference rendering device was selected, but your\ncomputer "
         "only has a reduced-functionality reference device\ninstalled.  Install the DirectX SDK to get the "
         "full\nreference device.\n"},
        {APP_E_DIRECT3D_UNAVAILABLE,
         std::string("Could not initialize Direct3D.  Make sure\nyou have DirectX version 9.0 or higher.\nTo check "
                     "your DirectX version, go to\nStart Menu -> Run -> type \"dxdiag\" and press OK.\nYou can "
                     "download DirectX from: \n") +
             ERROR_RUNTIME_ADDRESS},
        {GFXERR_INVALIDCALL, "Generic application error GFXERR_INVALIDCALL: Invalid call (-2005530516)"},
        {E_FAIL, "Generic application error E_FAIL: Unspecified error (-2147467259)"},
        {GfxMakeResult(0x82000002u), "Generic application error Unknown: n/a (-2113929214)"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ErrorReport::CodeText(c.code), c.text) << std::hex << static_cast<unsigned>(c.code);
    }
}

TEST_F(ErrorReportTest, WarningShowsCodeTextAndDetailOnceWithWarningIcon)
{
    m_report.SetDetail("CreateTexture failed, file Pitch.cpp, line 40");
    EXPECT_EQ(m_report.Report(APP_E_MEDIA_MISSING, REPORT_WARNING), APP_E_MEDIA_MISSING);
    m_report.Report(APP_E_MEDIA_MISSING, 7); // any other kind is a warning
    ASSERT_EQ(m_boxes.Shown().size(), 2u);
    EXPECT_EQ(m_boxes.Shown()[0].m_sText,
              "Could not load required media.\n\nAdditional Information: CreateTexture failed, file Pitch.cpp, line 40");
    EXPECT_EQ(m_boxes.Shown()[1].m_sText, "Could not load required media.") << "the detail is shown once";
    for (const ShownBox& box : m_boxes.Shown())
    {
        EXPECT_EQ(box.m_sCaption, "Dravik");
        EXPECT_EQ(box.m_eIcon, BOX_ICON_WARNING);
        EXPECT_EQ(box.m_eButtons, BOX_OK);
    }
    EXPECT_FALSE(m_report.CloseRequested());
}

TEST_F(ErrorReportTest, SwitchToReferenceAppendsTheNote)
{
    // No detail is set, so the note follows the code text directly after a blank line.
    m_report.Report(E_FAIL, REPORT_SWITCH_TO_REF);
    ASSERT_EQ(m_boxes.Shown().size(), 1u);
    EXPECT_EQ(m_boxes.Shown()[0].m_sText,
              "Generic application error E_FAIL: Unspecified error (-2147467259)\n\nSwitching to the reference "
              "rasterizer,\na software device that implements the entire\nDirect3D feature set, but runs very "
              "slowly.");
    EXPECT_EQ(m_boxes.Shown()[0].m_eIcon, BOX_ICON_WARNING);
    EXPECT_FALSE(m_report.FatalShown());
}

TEST_F(ErrorReportTest, FatalShowsOnceRequestsCloseAndSilencesLaterReports)
{
    int closeCalls = 0;
    // Runs inside Report, so the count of one box shows that the user has seen the message before
    // closing begins.
    m_report.SetCloseHandler([&] {
        EXPECT_EQ(m_boxes.Shown().size(), 1u) << "the box comes before the close";
        ++closeCalls;
    });
    EXPECT_EQ(m_report.Report(APP_E_DEVICE_RESET_FAILED, REPORT_FATAL), APP_E_DEVICE_RESET_FAILED);
    // Silenced reports still return their code, so a caller can pass the result on whether or not
    // a box appeared.
    EXPECT_EQ(m_report.Report(APP_E_DEVICE_RESET_FAILED, REPORT_FATAL), APP_E_DEVICE_RESET_FAILED);
    EXPECT_EQ(m_report.Report(E_FAIL, REPORT_WARNING), E_FAIL);
    ASSERT_EQ(m_boxes.Shown().size(), 1u);
    EXPECT_EQ(m_boxes.Shown()[0].m_sText, "Could not reset the Direct3D device." + FATAL_TAIL);
    EXPECT_EQ(m_boxes.Shown()[0].m_eIcon, BOX_ICON_ERROR);
    EXPECT_TRUE(m_report.FatalShown());
    EXPECT_TRUE(m_report.CloseRequested());
    EXPECT_EQ(closeCalls, 1);
}

TEST_F(ErrorReportTest, LongDetailIsCutAndTheClosingSentenceSurvives)
{
    m_report.SetDetail(std::string(300, 'd').c_str());
    // One place of the buffer is kept for the terminating zero.
    EXPECT_EQ(std::string(m_report.Detail()).size(), static_cast<size_t>(ErrorReport::DETAIL_SIZE - 1));
    // The limit of 511 characters leaves room for a terminator in 512. When code text, detail and
    // closing do not all fit, the cut must fall before the closing sentence; the start of the
    // detail still has to be there.
    std::string longText = m_report.Compose(APP_E_DIRECT3D_UNAVAILABLE, REPORT_FATAL);
    EXPECT_LE(longText.size(), 511u);
    EXPECT_TRUE(longText.ends_with(FATAL_TAIL));
    EXPECT_TRUE(longText.starts_with("Could not initialize Direct3D."));
    EXPECT_NE(longText.find("\n\nAdditional Information: ddd"), std::string::npos);

    m_report.Report(APP_E_DIRECT3D_UNAVAILABLE, REPORT_FATAL);
    ASSERT_EQ(m_boxes.Shown().size(), 1u);
    // Equal texts also show that Compose leaves the detail in place: had it used the detail up,
    // the box would lack it.
    EXPECT_EQ(m_boxes.Shown()[0].m_sText, longText);
}

TEST(ErrorReport, WithoutBoxesStillCountsAsShown)
{
    ErrorReport report;
    report.SetTitle("Dravik");
    // With no boxes set the text goes to the standard error stream, where the capture picks it up.
    testing::internal::CaptureStderr();
    report.Report(APP_E_NO_COMPATIBLE_DEVICE, REPORT_FATAL);
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("Could not find any compatible Direct3D"), std::string::npos);
    EXPECT_TRUE(report.CloseRequested());
}
