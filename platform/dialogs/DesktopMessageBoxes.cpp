// The chain of message boxes, from the ImGui window down to standard error.
#include "platform/dialogs/DesktopMessageBoxes.h"

#include "platform/dialogs/ImGuiModalWindow.h"
#include "platform/dialogs/MessageBoxView.h"

#include <SDL.h>

#include <cstdio>
#include <vector>

// Tries the drawn window, then SDL's plain box, then standard error, and stops at the first that
// works, so the caller gets an answer even without a display.
BoxAnswer DesktopMessageBoxes::Show(const BoxRequest& request)
{
    MessageBoxView view(request);
    // Any result other than MODAL_NO_DISPLAY is taken as an answered box, and the answer is read
    // from the view, which must therefore outlive Run.
    if (ImGuiModalWindow::Run(request.m_pszCaption, view) != MODAL_NO_DISPLAY)
    {
        return view.Answer();
    }
    BoxAnswer answer = BOX_ANSWER_OK;
    if (ImGuiModalWindow::DisplayAvailable() && ShowPlain(request, &answer))
    {
        return answer;
    }
    return PrintToStandardError(request);
}

// Each button carries its BoxAnswer value as its id, so the id SDL reports casts straight back to
// an answer. When SDL cannot show the box, the result is false and *pAnswer stays untouched.
bool DesktopMessageBoxes::ShowPlain(const BoxRequest& request, BoxAnswer* pAnswer)
{
    std::vector<BoxAnswer> answers = BoxAnswers(request.m_eButtons);
    BoxAnswer fallback = BoxDefaultAnswer(request);
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (BoxAnswer answer : answers)
    {
        Uint32 flags = answer == fallback ? static_cast<Uint32>(SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT) : 0u;
        buttons.push_back({flags, static_cast<int>(answer), BoxAnswerLabel(answer)});
    }
    // Keeps the buttons on screen in the order BoxAnswers lists them.
    Uint32 flags = SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    if (request.m_eIcon == BOX_ICON_ERROR)
    {
        flags |= SDL_MESSAGEBOX_ERROR;
    }
    else if (request.m_eIcon == BOX_ICON_WARNING)
    {
        flags |= SDL_MESSAGEBOX_WARNING;
    }
    else
    {
        flags |= SDL_MESSAGEBOX_INFORMATION;
    }
    SDL_MessageBoxData data{};
    data.flags = flags;
    data.title = request.m_pszCaption != nullptr ? request.m_pszCaption : "";
    data.message = request.m_pszText != nullptr ? request.m_pszText : "";
    data.numbuttons = static_cast<int>(buttons.size());
    // SDL reads the vector's own storage, so no button may be added after this point: growth could
    // move the array.
    data.buttons = buttons.data();
    int chosen = -1;
    if (SDL_ShowMessageBox(&data, &chosen) != 0)
    {
        return false;
    }
    // Closing the plain box answers -1: the default button, as in the drawn box.
    *pAnswer = chosen < 0 ? fallback : static_cast<BoxAnswer>(chosen);
    return true;
}

// Nobody is asked here: the default answer is taken, and its label is printed so that the output
// shows which choice was made.
BoxAnswer DesktopMessageBoxes::PrintToStandardError(const BoxRequest& request)
{
    BoxAnswer answer = BoxDefaultAnswer(request);
    std::fprintf(stderr, "%s\n%s\n(no display: answered %s)\n", request.m_pszCaption != nullptr ? request.m_pszCaption : "",
                 request.m_pszText != nullptr ? request.m_pszText : "", BoxAnswerLabel(answer));
    std::fflush(stderr);
    return answer;
}
