// The game application: fills in the framework's hooks, creates a game object per
// device with its textures and records, runs the study flow at every match end, reads
// the input every frame and keeps the settings between runs.
#pragma once

#include <string>

#include "app/framework/GraphicsApp.h"
#include "app/game/GameSettings.h"
#include "app/input/GameInput.h"
#include "match/GameLaunchRecord.h"
#include "physics/ControllerState.h"
#include "physics/MatchSettings.h"
#include "platform/dialogs/MessageBoxes.h"

class OmbrixOut;
class SettingsStore;
class UrlOpener;
struct EmbeddedTexture;

enum StudyState : int
{
    STUDY_PRACTICE = 0,      // side 2 is a second person; the question comes after each match
    STUDY_FIRST_MATCH = 1,
    STUDY_SECOND_MATCH = 2,  // the first match's scores are kept
    STUDY_FINISHED = 3,      // the survey page is open and the program is closing
};

// What the application talks to beyond the framework; the entry point passes the real
// ones, tests their fakes. Borrowed; each must outlive the application.
struct GameServices
{
    MessageBoxes* m_pBoxes = nullptr;
    UrlOpener* m_pOpener = nullptr;
    SettingsStore* m_pSettingsStore = nullptr;
    // The eight images in load order; null: the ones the program carries.
    const EmbeddedTexture* m_pTextures = nullptr;
    // Makes the input system when the input opens; empty: no input devices.
    InputSystemFactory m_InputFactory;
};

// The survey host when the settings name none (a build option).
const char* DefaultSurveyHost();

class OmbrixWrapper : public GraphicsApp
{
public:
    explicit OmbrixWrapper(const GameServices& services = {});
    ~OmbrixWrapper() override;

    HRESULT CheckDeviceCaps(const GfxCaps* caps, uint32_t behaviorFlags, GfxFormat backBufferFormat) override;
    HRESULT InitOnce() override;
    HRESULT CreateDeviceResources() override;
    HRESULT OnDeviceReady() override;
    HRESULT UpdateFrame() override;
    HRESULT DrawFrame() override;
    HRESULT OnDeviceSuspend() override;
    HRESULT DestroyDeviceResources() override;
    HRESULT Shutdown() override;
    int64_t HandleMessage(const WindowMessage& message) override;
    void SetPaused(bool pause) override;

    // The study flow.
    void AskPlayMode(bool afterMatch);
    // Textures, settings and input.
    HRESULT LoadTextures();
    void LoadSettings();
    void SaveSettings();
    HRESULT InitInput(int resetToDefaults);
    void ReadInput(MergedInput* merged);
    void ClearInput();
    void ConfigureInput();
    void ShutdownInput();

    const std::string& SurveyHost() const { return m_sSurveyHost; }
    // The address the study opened, empty before.
    const std::string& SurveyRequest() const { return m_sSurveyRequest; }

    ControllerState m_Controllers[MAX_SIDES] = {};
    GameLaunchRecord m_Launch;
    MatchSettings m_Settings;
    OmbrixOut* m_pGame = nullptr;
    int m_iFirstScores[2] = {};
    StudyState m_eStudyState = STUDY_PRACTICE;
    int m_bLearnerFirst = 0;

private:
    // What the input asks of the application: window mode and the pause.
    class InputHostAdapter final : public InputHost
    {
    public:
        explicit InputHostAdapter(OmbrixWrapper* app) : m_pApp(app) {}
        bool IsFullscreen() const override { return !m_pApp->m_bInWindow; }
        void SwitchWindowMode() override { m_pApp->GraphicsApp::SwitchWindowMode(); }
        void SetPaused(bool paused) override { m_pApp->SetPaused(paused); }

    private:
        OmbrixWrapper* m_pApp;
    };

public:
    InputHostAdapter m_InputHost;
    // The input device manager, the action format and the merged record.
    GameInput m_Input;

private:
    // The box, or its default answer when the application has no boxes.
    BoxAnswer ShowBox(const char* caption, const char* text, BoxButtons buttons, BoxIcon icon, int defaultButton);
    void SelectOpponent(int agentKind);
    // The end-of-match step; true when the hook must return at once.
    bool OnMatchOver();
    void RestartMatch();
    void OpenSurvey();

    GameServices m_Services;
    std::string m_sSurveyHost;
    std::string m_sSurveyRequest;
};
