// Layout, keys and drawing of the message box.
#include "platform/dialogs/MessageBoxView.h"

#include <SDL.h>

#include "imgui.h"

#include <algorithm>
#include <cctype>

namespace
{
// Lays out, draws and answers one message box, all sizes in pixels. Measure must run before Draw,
// because it stores the wrapped text width that Draw wraps to. Draw places icon, text and button
// row with the same constants Measure added up, so a window of the measured size fits them.
// Buttons, keys and closing each record an answer and set the same flag, and Draw returns false
// once that flag is set.
constexpr float PADDING = 16.0f;
constexpr float ICON_SIZE = 32.0f;
constexpr float ICON_GAP = 14.0f;
constexpr float WRAP_WIDTH = 520.0f;
constexpr float MIN_WRAP_WIDTH = 160.0f; // narrower than this the box scrolls sideways
constexpr float MAX_TEXT_HEIGHT = 600.0f;
constexpr float BUTTON_WIDTH = 84.0f;
constexpr float BUTTON_HEIGHT = 26.0f;
constexpr float BUTTON_GAP = 8.0f;

// Width the icon takes from the text: 32 + 14 = 46, or nothing without an icon. Measure and Draw
// both rely on it, so their text columns agree.
float IconSpace(BoxIcon icon)
{
    return icon == BOX_ICON_NONE ? 0.0f : ICON_SIZE + ICON_GAP;
}
}

// The text is copied and null becomes empty. The answer starts as the default, so Answer() is
// valid even if the box never gets drawn. It is initialised from m_eDefault, which therefore has
// to stay declared before it.
MessageBoxView::MessageBoxView(const BoxRequest& request)
    : m_text(request.m_pszText != nullptr ? request.m_pszText : ""),
      m_eIcon(request.m_eIcon),
      m_answers(BoxAnswers(request.m_eButtons)),
      m_eDefault(BoxDefaultAnswer(request)),
      m_eAnswer(m_eDefault)
{
}

void MessageBoxView::Measure(float fRoomWidth, float fRoomHeight, float* pWidth, float* pHeight)
{
    (void)fRoomHeight;
    ImVec2 natural = ImGui::CalcTextSize(m_text.c_str());
    float wrapWidth = WRAP_WIDTH;
    if (fRoomWidth > 0.0f)
    {
        // With an icon, a room of 400 leaves 400 - 32 - 46 = 322 for text; a room of 200 would
        // leave 122 and is raised to 160.
        wrapWidth = std::clamp(fRoomWidth - 2.0f * PADDING - IconSpace(m_eIcon), MIN_WRAP_WIDTH, WRAP_WIDTH);
    }
    // Short text keeps its natural width, so the box shrinks to fit it.
    m_fTextWidth = std::min(natural.x, wrapWidth);
    ImVec2 wrapped = ImGui::CalcTextSize(m_text.c_str(), nullptr, false, m_fTextWidth);
    // At least as high as the icon; beyond 600 the text scrolls.
    float textHeight = std::min(std::max(wrapped.y, ICON_SIZE), MAX_TEXT_HEIGHT);
    // Each button brings a gap, less the one after the last: three buttons give 3 * 92 - 8 = 268.
    float buttons = static_cast<float>(m_answers.size()) * (BUTTON_WIDTH + BUTTON_GAP) - BUTTON_GAP;
    float content = std::max(IconSpace(m_eIcon) + m_fTextWidth, buttons);
    *pWidth = std::max(content + 2.0f * PADDING, 240.0f);
    *pHeight = PADDING + textHeight + PADDING + BUTTON_HEIGHT + PADDING;
}

// Only ever lowers what Measure asked for. Three buttons give 268 + 32 = 300 wide and 106 high.
void MessageBoxView::LeastSize(float* pWidth, float* pHeight)
{
    // The buttons in a row, and room for a line or two of text beside the icon.
    float buttons = static_cast<float>(m_answers.size()) * (BUTTON_WIDTH + BUTTON_GAP) - BUTTON_GAP;
    *pWidth = std::min(*pWidth, std::max(buttons + 2.0f * PADDING, 240.0f));
    *pHeight = std::min(*pHeight, PADDING + ICON_SIZE + PADDING + BUTTON_HEIGHT + PADDING);
}

void MessageBoxView::DrawIcon(float x, float y) const
{
    ImDrawList* draw = ImGui::GetWindowDrawList();
    ImVec2 centre(x + ICON_SIZE * 0.5f, y + ICON_SIZE * 0.5f);
    float radius = ICON_SIZE * 0.5f;
    const char* glyph = nullptr;
    ImU32 colour = IM_COL32(40, 100, 200, 255);
    switch (m_eIcon)
    {
    case BOX_ICON_WARNING:
        draw->AddTriangleFilled(ImVec2(centre.x, y + 1.0f), ImVec2(x + ICON_SIZE, y + ICON_SIZE - 2.0f),
                                ImVec2(x, y + ICON_SIZE - 2.0f), IM_COL32(240, 190, 20, 255));
        draw->AddTriangle(ImVec2(centre.x, y + 1.0f), ImVec2(x + ICON_SIZE, y + ICON_SIZE - 2.0f),
                          ImVec2(x, y + ICON_SIZE - 2.0f), IM_COL32(120, 90, 0, 255));
        glyph = "!";
        colour = IM_COL32(0, 0, 0, 255);
        break;
    case BOX_ICON_ERROR:
        draw->AddCircleFilled(centre, radius, IM_COL32(205, 40, 40, 255), 32);
        glyph = "X";
        colour = IM_COL32(255, 255, 255, 255);
        break;
    case BOX_ICON_QUESTION:
    case BOX_ICON_INFORMATION:
        draw->AddCircleFilled(centre, radius, IM_COL32(40, 100, 200, 255), 32);
        glyph = m_eIcon == BOX_ICON_QUESTION ? "?" : "i";
        colour = IM_COL32(255, 255, 255, 255);
        break;
    // No icon: leave before the null glyph is measured.
    default:
        return;
    }
    ImVec2 size = ImGui::CalcTextSize(glyph);
    // The triangle is widest at its base, so its mark sits a little below the middle.
    float nudge = m_eIcon == BOX_ICON_WARNING ? 3.0f : 0.0f;
    draw->AddText(ImVec2(centre.x - size.x * 0.5f, centre.y - size.y * 0.5f + nudge), colour, glyph);
}

bool MessageBoxView::Draw()
{
    // The draw list takes screen coordinates, hence the window origin for the icon; SetCursorPos
    // below takes window-relative ones.
    const ImVec2 origin = ImGui::GetWindowPos();
    const ImVec2 area = ImGui::GetWindowSize();
    DrawIcon(origin.x + PADDING, origin.y + PADDING);

    float textLeft = PADDING + IconSpace(m_eIcon);
    float textHeight = area.y - 3.0f * PADDING - BUTTON_HEIGHT;
    float textRoom = area.x - textLeft - PADDING;
    // Text that scrolls wraps clear of its scroll bar.
    float wrapWidth = std::min(m_fTextWidth, textRoom);
    // Wrapping narrower can only add lines, so text too high here still needs the scroll bar
    // afterwards.
    if (ImGui::CalcTextSize(m_text.c_str(), nullptr, false, wrapWidth).y > textHeight)
    {
        wrapWidth = std::min(m_fTextWidth, textRoom - ImGui::GetStyle().ScrollbarSize);
    }
    ImGui::SetCursorPos(ImVec2(textLeft, PADDING));
    ImGui::BeginChild("##text", ImVec2(textRoom + 4.0f, textHeight), false);
    // One pixel of slack keeps rounding from breaking a line that was measured to fit exactly.
    ImGui::PushTextWrapPos(wrapWidth + 1.0f);
    ImGui::TextUnformatted(m_text.c_str());
    ImGui::PopTextWrapPos();
    ImGui::EndChild();

    float buttons = static_cast<float>(m_answers.size()) * (BUTTON_WIDTH + BUTTON_GAP) - BUTTON_GAP;
    ImGui::SetCursorPos(ImVec2((area.x - buttons) * 0.5f, area.y - PADDING - BUTTON_HEIGHT));
    for (size_t i = 0; i < m_answers.size(); ++i)
    {
        if (i > 0)
        {
            ImGui::SameLine(0.0f, BUTTON_GAP);
        }
        // Fixed before the button is drawn, so the style pushes and pops stay paired even when the
        // click changes the answer.
        bool isDefault = m_answers[i] == m_eDefault;
        if (isDefault)
        {
            ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 2.0f);
            ImGui::PushStyleColor(ImGuiCol_Border, IM_COL32(40, 100, 200, 255));
        }
        if (ImGui::Button(BoxAnswerLabel(m_answers[i]), ImVec2(BUTTON_WIDTH, BUTTON_HEIGHT)))
        {
            m_eAnswer = m_answers[i];
            m_bAnswered = true;
        }
        if (isDefault)
        {
            ImGui::PopStyleColor();
            ImGui::PopStyleVar();
        }
    }
    return !m_bAnswered;
}

bool MessageBoxView::OnKey(int keyCode)
{
    if (keyCode == SDLK_RETURN || keyCode == SDLK_KP_ENTER)
    {
        m_eAnswer = m_eDefault;
        m_bAnswered = true;
        return true;
    }
    // The range test comes first because isalpha is undefined for values outside unsigned char,
    // and SDL codes for keys such as the arrows are far larger.
    if (keyCode < 0 || keyCode > 127 || !std::isalpha(keyCode))
    {
        return false;
    }
    for (BoxAnswer answer : m_answers)
    {
        // Compared without case. First letters differ within each kind of box, so at most one
        // button matches.
        if (std::tolower(static_cast<unsigned char>(BoxAnswerLabel(answer)[0])) == std::tolower(keyCode))
        {
            m_eAnswer = answer;
            m_bAnswered = true;
            return true;
        }
    }
    return false;
}

void MessageBoxView::OnClose()
{
    m_eAnswer = m_eDefault;
    m_bAnswered = true;
}
