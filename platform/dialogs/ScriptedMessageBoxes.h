// Message boxes for tests: each request is recorded and answered from a script, or by
// its default button once the script runs out.
#pragma once

#include "platform/dialogs/MessageBoxes.h"

#include <deque>
#include <string>
#include <vector>

struct ShownBox
{
    std::string m_sCaption;
    std::string m_sText;
    BoxButtons m_eButtons;
    BoxIcon m_eIcon;
    int m_iDefaultButton;
};

class ScriptedMessageBoxes : public MessageBoxes
{
public:
    void Answer(BoxAnswer answer) { m_answers.push_back(answer); }

    BoxAnswer Show(const BoxRequest& request) override
    {
        m_shown.push_back({request.m_pszCaption != nullptr ? request.m_pszCaption : "",
                           request.m_pszText != nullptr ? request.m_pszText : "", request.m_eButtons, request.m_eIcon,
                           request.m_iDefaultButton});
        if (!m_answers.empty())
        {
            BoxAnswer answer = m_answers.front();
            m_answers.pop_front();
            return answer;
        }
        return BoxDefaultAnswer(request);
    }

    const std::vector<ShownBox>& Shown() const { return m_shown; }

private:
    std::deque<BoxAnswer> m_answers;
    std::vector<ShownBox> m_shown;
};
