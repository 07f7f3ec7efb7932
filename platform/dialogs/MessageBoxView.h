// The message box as a modal view: icon, text and the buttons of its kind. Return
// answers the default button, a button's first letter answers that button, and the
// close button answers the default. On a narrow display the text wraps to the width
// there is; in a box lower than the text the text scrolls above the buttons.
#pragma once

#include "platform/dialogs/MessageBoxes.h"
#include "platform/dialogs/ModalView.h"

#include <string>
#include <vector>

class MessageBoxView : public ModalView
{
public:
    explicit MessageBoxView(const BoxRequest& request);

    void Measure(float fRoomWidth, float fRoomHeight, float* pWidth, float* pHeight) override;
    void LeastSize(float* pWidth, float* pHeight) override;
    bool Draw() override;
    bool OnKey(int keyCode) override;
    void OnClose() override;

    bool Answered() const { return m_bAnswered; }
    BoxAnswer Answer() const { return m_eAnswer; }

private:
    void DrawIcon(float x, float y) const;

    std::string m_text;
    BoxIcon m_eIcon;
    std::vector<BoxAnswer> m_answers;
    BoxAnswer m_eDefault;
    BoxAnswer m_eAnswer;
    bool m_bAnswered = false;
    float m_fTextWidth = 0.0f;
};
