// The device settings dialog as a view sees it: groups of labelled drop-down lists, two
// radio buttons and two push buttons, filled by the dialog's model. A view draws the
// form and hands back what the user did; the model alone decides what that changes.
// The ImGui view draws it in a modal window of its own; tests drive the model directly.
#pragma once

#include <string>
#include <vector>

struct SettingsFormList
{
    int m_iId;
    std::string m_sLabel;  // '&' marks the mnemonic letter
    std::vector<std::string> m_vTexts;
    int m_iSelected;       // -1: nothing selected
    bool m_bEnabled;
};

struct SettingsFormRadio
{
    int m_iId;
    std::string m_sLabel;
    bool m_bEnabled;
    bool m_bChecked;
};

struct SettingsFormGroup
{
    std::string m_sCaption;
    std::vector<SettingsFormRadio> m_vRadios;
    std::vector<SettingsFormList> m_vLists;
};

struct SettingsForm
{
    std::string m_sTitle;
    std::vector<SettingsFormGroup> m_vGroups;
    int m_iOkId;
    int m_iCancelId;
};

enum SettingsFormEventType
{
    SETTINGS_EVENT_NONE,
    SETTINGS_EVENT_PICK,    // m_iId: the list, m_iIndex: the entry chosen
    SETTINGS_EVENT_RADIO,   // m_iId: the radio button clicked
    SETTINGS_EVENT_BUTTON,  // m_iId: OK or Cancel (closing the window answers Cancel)
};

struct SettingsFormEvent
{
    SettingsFormEventType m_Type;
    int m_iId;
    int m_iIndex;
};

// The model behind the form: what to show now, and what a user action changes.
class SettingsFormModel
{
public:
    virtual ~SettingsFormModel() = default;
    virtual SettingsForm CurrentForm() const = 0;
    virtual void Apply(const SettingsFormEvent& event) = 0;
    // A button ended the dialog.
    virtual bool Ended() const = 0;
};

class SettingsFormView
{
public:
    virtual ~SettingsFormView() = default;
    // Shows the model's form modally and hands it the user's actions until it has ended.
    // A view that cannot show anything, or is closed, applies Cancel.
    virtual void Run(SettingsFormModel& model) = 0;
};
