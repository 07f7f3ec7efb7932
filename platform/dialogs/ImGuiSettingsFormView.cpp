// Drawing the settings form and turning clicks into the model's events.
#include "platform/dialogs/ImGuiSettingsFormView.h"

#include <SDL.h>

#include <string>
#include <vector>

#include "imgui.h"
#include "platform/dialogs/ImGuiModalWindow.h"

namespace
{

// Room for the longest entry texts ("D3DPRESENT_INTERVAL_IMMEDIATE") and labels.
constexpr float LABEL_COLUMN_EMS = 14.0f;
constexpr float LIST_WIDTH_EMS = 18.0f;
constexpr float BUTTON_WIDTH_EMS = 5.5f;

// The keys an open drop-down list takes: they move its choice, take it, or close the list.
bool IsListKey(int keyCode)
{
    return keyCode == SDLK_UP || keyCode == SDLK_DOWN || keyCode == SDLK_RETURN || keyCode == SDLK_KP_ENTER ||
           keyCode == SDLK_ESCAPE;
}

// '&' marks a mnemonic in the labels; ImGui shows the text without it.
std::string Shown(const std::string& label)
{
    std::string text;
    for (char c : label)
    {
        if (c != '&')
            text += c;
    }
    return text;
}

class SettingsModalView final : public ModalView
{
public:
    explicit SettingsModalView(SettingsFormModel& model) : m_Model(model)
    {
        SettingsForm form = model.CurrentForm();
        m_iOkId = form.m_iOkId;
        m_iCancelId = form.m_iCancelId;
    }

    // The form keeps its layout whatever the room: a window smaller than it scrolls.
    void Measure(float fRoomWidth, float fRoomHeight, float* pWidth, float* pHeight) override
    {
        (void)fRoomWidth;
        (void)fRoomHeight;
        const ImGuiStyle& style = ImGui::GetStyle();
        float em = ImGui::GetFontSize();
        SettingsForm form = m_Model.CurrentForm();
        int rows = 1;  // the buttons
        for (const SettingsFormGroup& group : form.m_vGroups)
            rows += 1 + static_cast<int>(group.m_vRadios.size() + group.m_vLists.size());
        *pWidth = (LABEL_COLUMN_EMS + LIST_WIDTH_EMS) * em + 2.0f * style.WindowPadding.x + style.ItemSpacing.x;
        *pHeight = static_cast<float>(rows) * ImGui::GetFrameHeightWithSpacing() +
                   static_cast<float>(form.m_vGroups.size()) * (style.ItemSpacing.y * 2.0f + 1.0f) +
                   2.0f * style.WindowPadding.y;
    }

    bool Draw() override
    {
        SettingsForm form = m_Model.CurrentForm();
        float em = ImGui::GetFontSize();
        for (const SettingsFormGroup& group : form.m_vGroups)
        {
            ImGui::TextDisabled("%s", group.m_sCaption.c_str());
            ImGui::Separator();
            for (const SettingsFormRadio& radio : group.m_vRadios)
                DrawRadio(radio);
            for (const SettingsFormList& list : group.m_vLists)
                DrawList(list, em);
            ImGui::Spacing();
        }
        float buttonWidth = BUTTON_WIDTH_EMS * em;
        float spacing = ImGui::GetStyle().ItemSpacing.x;
        ImGui::SetCursorPosX((ImGui::GetWindowContentRegionMax().x - 2.0f * buttonWidth - spacing) * 0.5f);
        if (ImGui::Button("OK", ImVec2(buttonWidth, 0.0f)))
            m_Model.Apply({SETTINGS_EVENT_BUTTON, form.m_iOkId, 0});
        ImGui::SameLine();
        if (ImGui::Button("Cancel", ImVec2(buttonWidth, 0.0f)))
            m_Model.Apply({SETTINGS_EVENT_BUTTON, form.m_iCancelId, 0});
        // Keys for a list that closed by a click in the meantime are dropped.
        m_vListKeys.clear();
        return !m_Model.Ended();
    }

    bool OnKey(int keyCode) override
    {
        // An open list takes its own keys (DrawList acts on them); the window gets them
        // once it is closed.
        if (ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId))
        {
            if (!IsListKey(keyCode))
                return false;
            m_vListKeys.push_back(keyCode);
            return true;
        }
        if (keyCode == SDLK_RETURN || keyCode == SDLK_KP_ENTER)
        {
            m_Model.Apply({SETTINGS_EVENT_BUTTON, m_iOkId, 0});
            return true;
        }
        if (keyCode == SDLK_ESCAPE)
        {
            m_Model.Apply({SETTINGS_EVENT_BUTTON, m_iCancelId, 0});
            return true;
        }
        return false;
    }

    void OnClose() override
    {
        if (!m_Model.Ended())
            m_Model.Apply({SETTINGS_EVENT_BUTTON, m_iCancelId, 0});
    }

private:
    void DrawRadio(const SettingsFormRadio& radio)
    {
        ImGui::BeginDisabled(!radio.m_bEnabled);
        ImGui::PushID(radio.m_iId);
        if (ImGui::RadioButton(Shown(radio.m_sLabel).c_str(), radio.m_bChecked) && !radio.m_bChecked)
            m_Model.Apply({SETTINGS_EVENT_RADIO, radio.m_iId, 0});
        ImGui::PopID();
        ImGui::EndDisabled();
    }

    void DrawList(const SettingsFormList& list, float em)
    {
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(Shown(list.m_sLabel).c_str());
        ImGui::SameLine(LABEL_COLUMN_EMS * em);
        ImGui::SetNextItemWidth(LIST_WIDTH_EMS * em);
        bool hasSelection = list.m_iSelected >= 0 && list.m_iSelected < static_cast<int>(list.m_vTexts.size());
        const char* preview = hasSelection ? list.m_vTexts[list.m_iSelected].c_str() : "";
        ImGui::BeginDisabled(!list.m_bEnabled);
        ImGui::PushID(list.m_iId);
        if (ImGui::BeginCombo("##list", preview))
        {
            if (!m_bListOpen || m_iOpenList != list.m_iId)
            {
                m_bListOpen = true;
                m_iOpenList = list.m_iId;
                m_iChoice = list.m_iSelected;
            }
            bool moved = TakeListKeys(list);
            for (int i = 0; i < static_cast<int>(list.m_vTexts.size()); ++i)
            {
                ImGui::PushID(i);
                bool chosen = i == m_iChoice;
                if (ImGui::Selectable(list.m_vTexts[i].c_str(), chosen))
                    m_Model.Apply({SETTINGS_EVENT_PICK, list.m_iId, i});
                if (chosen)
                {
                    ImGui::SetItemDefaultFocus();
                    if (moved)
                        ImGui::SetScrollHereY();
                }
                ImGui::PopID();
            }
            ImGui::EndCombo();
        }
        else if (m_bListOpen && m_iOpenList == list.m_iId)
        {
            m_bListOpen = false;
        }
        ImGui::PopID();
        ImGui::EndDisabled();
    }

    // The keys taken for the open list, in order: Up and Down move its choice, Return
    // picks the choice and Escape closes the list without a pick. True when the choice moved.
    bool TakeListKeys(const SettingsFormList& list)
    {
        const int count = static_cast<int>(list.m_vTexts.size());
        bool moved = false;
        for (int key : m_vListKeys)
        {
            if (key == SDLK_UP || key == SDLK_DOWN)
            {
                int next = m_iChoice < 0 ? 0 : m_iChoice + (key == SDLK_UP ? -1 : 1);
                next = next < 0 ? 0 : next >= count ? count - 1 : next;
                moved = moved || next != m_iChoice;
                m_iChoice = next;
                continue;
            }
            if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && m_iChoice >= 0 && m_iChoice < count)
                m_Model.Apply({SETTINGS_EVENT_PICK, list.m_iId, m_iChoice});
            ImGui::CloseCurrentPopup();
            break;
        }
        m_vListKeys.clear();
        return moved;
    }

    SettingsFormModel& m_Model;
    int m_iOkId = 0;
    int m_iCancelId = 0;
    // The list whose drop-down is open, and the entry its keys have chosen so far.
    bool m_bListOpen = false;
    int m_iOpenList = 0;
    int m_iChoice = -1;
    std::vector<int> m_vListKeys;
};

}  // namespace

void ImGuiSettingsFormView::Run(SettingsFormModel& model)
{
    SettingsModalView view(model);
    SettingsForm form = model.CurrentForm();
    // Without a display nothing can be chosen: the dialog answers Cancel.
    if (ImGuiModalWindow::Run(form.m_sTitle.c_str(), view) == MODAL_NO_DISPLAY && !model.Ended())
        model.Apply({SETTINGS_EVENT_BUTTON, form.m_iCancelId, 0});
}
