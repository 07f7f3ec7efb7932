// The buttons of each kind of message box.
#include "platform/dialogs/MessageBoxes.h"

#include <cstddef>

// Maps a kind of box to its answers from left to right, an answer to its label, and a request to
// its default answer. The default index counts along that same order, so reordering a list also
// changes which button a given index means.
std::vector<BoxAnswer> BoxAnswers(BoxButtons buttons)
{
    switch (buttons)
    {
    case BOX_YES_NO: return {BOX_ANSWER_YES, BOX_ANSWER_NO};
    case BOX_ABORT_RETRY_IGNORE: return {BOX_ANSWER_ABORT, BOX_ANSWER_RETRY, BOX_ANSWER_IGNORE};
    default: return {BOX_ANSWER_OK};
    }
}

const char* BoxAnswerLabel(BoxAnswer answer)
{
    switch (answer)
    {
    case BOX_ANSWER_YES: return "Yes";
    case BOX_ANSWER_NO: return "No";
    case BOX_ANSWER_ABORT: return "Abort";
    case BOX_ANSWER_RETRY: return "Retry";
    case BOX_ANSWER_IGNORE: return "Ignore";
    default: return "OK";
    }
}

BoxAnswer BoxDefaultAnswer(const BoxRequest& request)
{
    std::vector<BoxAnswer> answers = BoxAnswers(request.m_eButtons);
    int index = request.m_iDefaultButton;
    // For yes/no, index 1 gives No, while 2 or -1 falls back to Yes.
    if (index < 0 || index >= static_cast<int>(answers.size()))
    {
        index = 0;
    }
    return answers[static_cast<size_t>(index)];
}
