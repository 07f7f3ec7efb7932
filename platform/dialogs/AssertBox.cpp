// The assertion box and what each answer does.
#include "platform/dialogs/AssertBox.h"

#include "platform/crt/Assert.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
MessageBoxes* g_pAssertBoxes = nullptr;
}

void InstallAssertBox(MessageBoxes* pBoxes)
{
    g_pAssertBoxes = pBoxes;
    CrtSetAssertHandler(pBoxes != nullptr ? AssertBoxHandler : nullptr);
}

void AssertBoxHandler(const char* text, const char* file, int line)
{
    std::string message = CrtAssertMessage(text, file, line);
    // Stands when no boxes are installed: with nobody to ask, a failed assertion ends the program.
    BoxAnswer answer = BOX_ANSWER_ABORT;
    if (g_pAssertBoxes != nullptr)
    {
        BoxRequest request;
        request.m_pszCaption = ASSERT_BOX_CAPTION;
        // The request only borrows this buffer, so message has to stay alive and unchanged until
        // Show returns.
        request.m_pszText = message.c_str();
        request.m_eButtons = BOX_ABORT_RETRY_IGNORE;
        request.m_eIcon = BOX_ICON_ERROR;
        request.m_iDefaultButton = 0;
        answer = g_pAssertBoxes->Show(request);
    }
    if (answer == BOX_ANSWER_IGNORE)
    {
        return;
    }
    if (answer == BOX_ANSWER_RETRY)
    {
        // A debugger stops here; without one the trap ends the program.
        std::raise(SIGTRAP);
        // Reached when a debugger resumes after the trap; the program then goes on as for ignore.
        return;
    }
    // Every answer other than ignore and retry ends here, with the text printed first because
    // abort does not return.
    std::fprintf(stderr, "%s\n", message.c_str());
    std::abort();
}
