// The dialogs' window-filling ImGui window, scrolling where the content wants more room.
#include "platform/dialogs/FittedWindow.h"

#include "platform/dialogs/WindowFit.h"

#include <cmath>

// The answer says whether a child was begun inside the window, which is what EndFittedWindow needs
// to close the right number of levels.
bool BeginFittedWindow(const char* pszId, const ImVec2& least, ImGuiWindowFlags iFlags)
{
    const ImGuiIO& io = ImGui::GetIO();
    const ImGuiStyle& style = ImGui::GetStyle();
    const int bar = static_cast<int>(std::ceil(style.ScrollbarSize));
    // The least size is rounded up and the display size cut down, so a fraction of a pixel too
    // little counts as too little: 240.2 needs 241.
    WindowFit fit = FitContent(static_cast<int>(std::ceil(least.x)), static_cast<int>(std::ceil(least.y)),
                               static_cast<int>(io.DisplaySize.x), static_cast<int>(io.DisplaySize.y), bar);
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(io.DisplaySize);
    if (!fit.m_bScrollX && !fit.m_bScrollY)
    {
        ImGui::Begin(pszId, nullptr, iFlags);
        return false;
    }
    // One size serves as the scroll range of the outer window and as the size of the child, so
    // scrolling to the end shows exactly the child's edge.
    ImVec2 layout(static_cast<float>(fit.m_Rect.m_iWidth), static_cast<float>(fit.m_Rect.m_iHeight));
    ImGui::SetNextWindowContentSize(layout);
    // With no padding outside, the child starts in the corner. The style is popped before
    // BeginChild, which would otherwise take the zero padding too.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    // NoScrollbar has to go from the caller's flags: ImGuiWindowFlags_NoDecoration includes it,
    // and it would hide the bars asked for here.
    ImGui::Begin(pszId, nullptr,
                 (iFlags & ~ImGuiWindowFlags_NoScrollbar) |
                     (fit.m_bScrollY ? ImGuiWindowFlags_AlwaysVerticalScrollbar : 0) |
                     (fit.m_bScrollX ? ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_AlwaysHorizontalScrollbar
                                     : 0));
    ImGui::PopStyleVar();
    // The content keeps the padding a plain window gives it.
    ImGui::BeginChild("##content", layout, false,
                      ImGuiWindowFlags_AlwaysUseWindowPadding | ImGuiWindowFlags_NoScrollbar |
                          ImGuiWindowFlags_NoScrollWithMouse);
    return true;
}

void EndFittedWindow(bool bScrolls)
{
    // The child closes before the window around it. ImGui wants End after every Begin, whatever
    // Begin returned.
    if (bScrolls)
    {
        ImGui::EndChild();
    }
    ImGui::End();
}
