// The message boxes the application shows, as an interface: the real boxes draw a
// window of their own; tests script the answers.
#pragma once

#include <vector>

enum BoxButtons : int
{
    BOX_OK = 0,
    BOX_YES_NO = 1,
    BOX_ABORT_RETRY_IGNORE = 2,
};

enum BoxIcon : int
{
    BOX_ICON_NONE = 0,
    BOX_ICON_INFORMATION = 1,
    BOX_ICON_QUESTION = 2,
    BOX_ICON_WARNING = 3,
    BOX_ICON_ERROR = 4,
};

// The answers keep the classic dialog identifiers.
enum BoxAnswer : int
{
    BOX_ANSWER_OK = 1,
    BOX_ANSWER_ABORT = 3,
    BOX_ANSWER_RETRY = 4,
    BOX_ANSWER_IGNORE = 5,
    BOX_ANSWER_YES = 6,
    BOX_ANSWER_NO = 7,
};

struct BoxRequest
{
    const char* m_pszCaption = "";
    const char* m_pszText = "";
    BoxButtons m_eButtons = BOX_OK;
    BoxIcon m_eIcon = BOX_ICON_NONE;
    // Index of the default button among eButtons' buttons (Return, the close button).
    int m_iDefaultButton = 0;
};

class MessageBoxes
{
public:
    virtual ~MessageBoxes() = default;
    // Modal: returns once the person has answered.
    virtual BoxAnswer Show(const BoxRequest& request) = 0;
};

// The buttons of a kind, left to right, as the answers they give.
std::vector<BoxAnswer> BoxAnswers(BoxButtons buttons);
// "Yes", "No", "OK", "Abort", "Retry", "Ignore".
const char* BoxAnswerLabel(BoxAnswer answer);
// The answer of the default button; an index out of range picks the first button.
BoxAnswer BoxDefaultAnswer(const BoxRequest& request);
