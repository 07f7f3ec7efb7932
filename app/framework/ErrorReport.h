// Turns a failure code into the one message box the user sees for it. A fatal report
// asks for the window to close and silences every later report, so one failure never
// stacks several boxes. The framework owns one reporter.
#pragma once

#include "platform/dialogs/MessageBoxes.h"
#include "platform/gfx/GfxTypes.h"

#include <functional>
#include <string>

enum ErrorReportKind : int
{
    REPORT_WARNING = 0,
    REPORT_FATAL = 1,
    REPORT_SWITCH_TO_REF = 2,
};

// Where the graphics runtime can be had, and where users find help.
constexpr const char* ERROR_RUNTIME_ADDRESS = "https://docs.mesa3d.org/download.html";
constexpr const char* ERROR_SUPPORT_ADDRESS = "https://ostrevan.example/dravik/support";

class ErrorReport
{
public:
    static constexpr int DETAIL_SIZE = 200;
    // Every message fits 511 characters and its terminator.
    static constexpr int MESSAGE_SIZE = 512;

    ErrorReport();

    // The boxes to show reports in; without any, a report only goes to standard error.
    void SetBoxes(MessageBoxes* pBoxes) { m_pBoxes = pBoxes; }
    // The caption of every box; the text is not copied.
    void SetTitle(const char* pszTitle) { m_pszTitle = pszTitle; }
    // Called once, by the fatal report, instead of closing the window from inside the
    // failing call: the owner records the request and wakes its loop.
    void SetCloseHandler(std::function<void()> fnClose) { m_fnClose = std::move(fnClose); }

    // Additional information that a failing step leaves for the next report; the next
    // report shows it once and clears it.
    void SetDetail(const char* pszText);
    const char* Detail() const { return m_szDetailText; }
    char* DetailBuffer() { return m_szDetailText; }

    // Shows the report for code and returns code unchanged, also when it stays silent.
    HRESULT Report(HRESULT code, int kind);

    bool FatalShown() const { return m_bFatalShown; }
    bool CloseRequested() const { return m_bCloseRequested; }

    // The text chosen by the code alone.
    static std::string CodeText(HRESULT code);
    // The whole message Report would show now, within MESSAGE_SIZE - 1 characters.
    std::string Compose(HRESULT code, int kind) const;

private:
    MessageBoxes* m_pBoxes = nullptr;
    const char* m_pszTitle = "";
    std::function<void()> m_fnClose;
    char m_szDetailText[DETAIL_SIZE];
    bool m_bFatalShown = false;
    bool m_bCloseRequested = false;
};
