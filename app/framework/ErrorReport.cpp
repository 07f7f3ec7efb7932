// The texts of the error reports and how one report is put together and shown.
#include "app/framework/ErrorReport.h"

#include "app/framework/AppResult.h"
#include "app/framework/CopyString.h"
#include "platform/gfx/GfxResultText.h"

#include <cstdio>

namespace
{
// Turns a failure code into one message and shows it in a box, or prints it to standard error when
// no boxes are set. The message has up to three parts: a text chosen by the code, the detail left
// by a failing step, and a closing piece chosen by the kind of report. Composing changes no state;
// reporting uses up the detail and, for a fatal kind, sets the flag that silences later reports
// and asks for the close.
constexpr const char* DETAIL_PIECE = "\n\nAdditional Information: ";
constexpr const char* FATAL_PIECE = "\n\nThis program will now exit.  Please visit\n";
constexpr const char* FATAL_END = " for further assistance.";
constexpr const char* REFERENCE_NOTE =
    "\n\nSwitching to the reference rasterizer,\na software device that implements the entire\n"
    "Direct3D feature set, but runs very slowly.";

constexpr size_t MAX_CHARS = ErrorReport::MESSAGE_SIZE - 1;

// Null sends CodeText on to its generic text. APP_E_DIRECT3D_UNAVAILABLE also gives null here,
// because CodeText answers it first with a text joined to an address.
const char* OwnText(HRESULT code)
{
    switch (code)
    {
    case APP_E_NO_COMPATIBLE_DEVICE:
        return "Could not find any compatible Direct3D\ndevices.";
    case APP_E_DESKTOP_MODE_UNSUITABLE:
        return "This program cannot run in a desktop\nwindow with the current display settings.\n"
               "Please change your desktop settings to a\n16- or 32-bit color display mode.\n"
               "This can be done by going to My Computer ->Control Panel -> Display -> Settings.";
    case APP_E_NO_HARDWARE_DEVICE:
        return "No hardware-accelerated Direct3D devices\nwere found.";
    case APP_E_HARDWARE_LACKS_FEATURES:
        return "This program requires functionality that is\nnot available on your Direct3D hardware\n"
               "accelerator.";
    case APP_E_NO_WINDOWED_RENDERING:
        return "Your Direct3D hardware accelerator cannot\nrender into a window.\n"
               "Press F4 while the app is running to see a\nlist of available devices and modes.";
    case APP_E_NO_WINDOWED_RENDERING_IN_MODE:
        return "Your Direct3D hardware accelerator cannot\nrender into a window with the current\n"
               "desktop display settings.\n"
               "Press F4 while the app is running to see a\nlist of available devices and modes.";
    case APP_E_HARDWARE_LACKS_FEATURES_IN_MODE:
        return "This program requires functionality that is\nnot available on your Direct3D hardware\n"
               "accelerator with the current desktop display\nsettings.\n"
               "Press F4 while the app is running to see a\nlist of available devices and modes.";
    case APP_E_OBJECTS_LEAKED:
        return "A D3D object has a non-zero reference\ncount (meaning things were not properly\n"
               "cleaned up).";
    case APP_E_MEDIA_MISSING:
    case GFX_E_FILENOTFOUND:
        return "Could not load required media.";
    case APP_E_DEVICE_RESET_FAILED:
        return "Could not reset the Direct3D device.";
    case APP_E_NULL_REFERENCE_DEVICE:
        return "Warning: Nothing will be rendered.\nThe reference rendering device was selected, but your\n"
               "computer only has a reduced-functionality reference device\ninstalled.  Install the "
               "DirectX SDK to get the full\nreference device.\n";
    case E_OUTOFMEMORY:
        return "Not enough memory.";
    case GFXERR_OUTOFVIDEOMEMORY:
        return "Not enough video memory.";
    default:
        return nullptr;
    }
}
}

// The buffer has no initialiser of its own, and an empty first character is what marks "no
// detail".
ErrorReport::ErrorReport()
{
    m_szDetailText[0] = '\0';
}

void ErrorReport::SetDetail(const char* pszText)
{
    // The size is a valid constant, so only a null text fails here, and that clears the detail. A
    // text of 200 characters or more is cut to 199.
    if (CopyString(m_szDetailText, pszText, DETAIL_SIZE) != S_OK)
    {
        m_szDetailText[0] = '\0';
    }
}

std::string ErrorReport::CodeText(HRESULT code)
{
    if (code == APP_E_DIRECT3D_UNAVAILABLE)
    {
        return std::string("Could not initialize Direct3D.  Make sure\nyou have DirectX version 9.0 or higher.\n"
                           "To check your DirectX version, go to\n"
                           "Start Menu -> Run -> type \"dxdiag\" and press OK.\n"
                           "You can download DirectX from: \n") +
               ERROR_RUNTIME_ADDRESS;
    }
    if (const char* text = OwnText(code))
    {
        return text;
    }
    char buffer[MESSAGE_SIZE];
    // The code prints as a signed number, so one with its top bit set comes out negative:
    // 0x80004005 reads -2147467259. A text too long for the buffer is cut, still terminated.
    std::snprintf(buffer, sizeof(buffer), "Generic application error %s: %s (%d)", GfxResultText::Name(code),
                  GfxResultText::Description(code), static_cast<int>(code));
    return buffer;
}

// Leaves the detail in place, so it can be called ahead of Report without changing what Report
// shows. A plain warning gets no closing piece.
std::string ErrorReport::Compose(HRESULT code, int kind) const
{
    std::string head = CodeText(code);
    if (m_szDetailText[0] != '\0')
    {
        head += DETAIL_PIECE;
        head += m_szDetailText;
    }
    std::string tail;
    if (kind == REPORT_FATAL)
    {
        tail = std::string(FATAL_PIECE) + ERROR_SUPPORT_ADDRESS + FATAL_END;
    }
    else if (kind == REPORT_SWITCH_TO_REF)
    {
        tail = REFERENCE_NOTE;
    }
    // The closing piece says what happens next; the code's text and the detail give way.
    if (tail.size() > MAX_CHARS)
    {
        // Keeps the subtraction below from wrapping round, since both sizes are unsigned.
        tail.resize(MAX_CHARS);
    }
    if (head.size() + tail.size() > MAX_CHARS)
    {
        // The 129-character reference note, for example, leaves the head at most 382 of the 511
        // characters; the cut falls on the end of the detail first.
        head.resize(MAX_CHARS - tail.size());
    }
    return head + tail;
}

HRESULT ErrorReport::Report(HRESULT code, int kind)
{
    // A silenced report leaves the detail uncleared, and the caller still gets its code back to
    // pass on.
    if (m_bFatalShown)
    {
        return code;
    }
    std::string text = Compose(code, kind);
    // Shown once: a later report must not repeat an old step's information.
    m_szDetailText[0] = '\0';

    BoxRequest request;
    request.m_pszCaption = m_pszTitle;
    // The request only points into text, which must therefore outlive the Show call.
    request.m_pszText = text.c_str();
    request.m_eButtons = BOX_OK;
    request.m_eIcon = kind == REPORT_FATAL ? BOX_ICON_ERROR : BOX_ICON_WARNING;
    if (kind == REPORT_FATAL)
    {
        // Set before the box opens, so that a report arriving while Show is still running stays
        // silent.
        m_bFatalShown = true;
    }
    if (m_pBoxes != nullptr)
    {
        m_pBoxes->Show(request);
    }
    else
    {
        std::fprintf(stderr, "%s: %s\n", m_pszTitle, text.c_str());
    }
    if (kind == REPORT_FATAL)
    {
        // Comes after the box, so the close is not requested until Show has returned.
        m_bCloseRequested = true;
        if (m_fnClose)
        {
            m_fnClose();
        }
    }
    return code;
}
