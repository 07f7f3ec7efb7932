// The game application's hooks, the play-mode question and the two-match study.
#include "app/game/OmbrixWrapper.h"

#include <cstdio>
#include <cstring>

#include "agents/QPlayer.h"
#include "app/framework/CopyString.h"
#include "app/game/GameTextures.h"
#include "app/game/SurveyRequest.h"
#include "match/BallGame.h"
#include "match/MatchGlobals.h"
#include "platform/crt/Assert.h"
#include "platform/crt/Random.h"
#include "platform/crt/ShownBytes.h"
#include "platform/dialogs/MessageBoxes.h"
#include "platform/settings/FileSettingsStore.h"
#include "platform/settings/SettingsStore.h"
#include "platform/settings/SettingsValues.h"
#include "platform/shell/UrlOpener.h"
#include "render/OmbrixOut.h"

#ifndef DRAVIK_SURVEY_HOST
// Runs the game on top of the framework: it loads settings and textures, builds a game object per
// device, feeds it input and leads the player through practice or a two-match study. The
// framework's hooks drive it: CreateDeviceResources builds the game and asks for the play mode,
// UpdateFrame notices the end of a match and OnMatchOver moves m_eStudyState on. That state
// decides which opponent plays side 2 and, once finished, stops updating and drawing. The opponent
// globals are set before StartGame begins a match.
#define DRAVIK_SURVEY_HOST "localhost"
#endif

namespace
{
// The side whose opponent the study chooses (side 2).
constexpr int OPPONENT_SIDE = 1;
constexpr GfxColor CLEAR_COLOUR = 0x0061B3FF;

constexpr const char* PLAY_MODE_TEXT =
    "Press YES to play against Machine Learning Agents (and complete the survey)\n"
    "Press NO to play two-player/practice mode (RECOMMENDED For New Players)";
constexpr const char* GAME_OVER_TEXT =
    "Game Over!\n\n"
    "Press YES to play against Machine Learning Agents (and complete the survey)\n"
    "Press NO to play two-player/practice mode (RECOMMENDED For New Players)";
constexpr const char* HOW_TO_PLAY_TEXT =
    "Default controls:\n"
    "Player 1: Up/Down/Left/Right Arrows for movement, Right CTRL to kick.\n"
    "Player 2: W/S/A/D for movement, SPACEBAR to kick.\n\n"
    "If you have a gamepad/joystick, it may work automatically or you can configure it easily by pressing F3.\n\n"
    "You can change the graphics mode by pressing F4.\n\n"
    "Games last 5 minutes.\n"
    "+1 point for a goal.\n"
    "-1 point for scoring on yourself.";
constexpr const char* INTRODUCTION_TEXT =
    "You are about to play two games (5 min each) against two AI agents.  One player's strategy has been designed "
    "explicitly, and the other has learned a strategy through machine learning techniques.\n\n"
    "After two games, you will be requested to complete a short online survey.";
constexpr const char* PART_TWO_TEXT =
    "First Game Completed!\n"
    "You will now play against an opponent using a different strategy.\n"
    "After this next game, you will be requested to complete a short online survey.";
constexpr const char* END_TEXT_START = "Second Game Completed!\n\nWhen you click OK, you will be taken to ";
constexpr const char* END_TEXT_FINISH =
    " and it would really help me if you took the time to complete the short survey.  You will be asked to rate "
    "each automated opponent you played against.";

// The source name and line the resource hook's assertion reports.
constexpr const char* ASSERT_SOURCE = "OmbrixWrapper";
constexpr int ASSERT_LINE = 921;

// How much of a refused SurveyHost value its message repeats.
constexpr std::size_t SURVEY_HOST_SHOWN = 64;

// The launch record takes a plain function pointer, and this lets the game read the framework's
// clock through it.
float GetAppTime()
{
    return g_fAppTime;
}

// Says why a SurveyHost value is not used, its bytes shown through the one escape.
void RefuseSurveyHost(SettingType type, const std::string& bytes)
{
    // A number is printed as one when it has exactly four bytes; any other size falls through and
    // is shown as escaped bytes.
    if (type == SETTING_DWORD && bytes.size() == sizeof(uint32_t))
    {
        uint32_t number = 0;
        // Copied rather than cast, since a string's bytes need not be aligned for a uint32_t.
        std::memcpy(&number, bytes.data(), sizeof number);
        std::fprintf(stderr, "Dravik: the SurveyHost setting %u is not a host name; using %s\n", number,
                     DefaultSurveyHost());
        return;
    }
    // A terminal takes control bytes as commands; a long value is cut between whole
    // characters and escapes.
    bool whole = false;
    const std::string shown = ShownBytes(bytes, SURVEY_HOST_SHOWN, &whole);
    if (whole)
    {
        std::fprintf(stderr, "Dravik: the SurveyHost setting \"%s\" is not a host name; using %s\n", shown.c_str(),
                     DefaultSurveyHost());
        return;
    }
    // The count is that of the whole value, so the reader can tell how much was cut off.
    std::fprintf(stderr, "Dravik: the SurveyHost setting \"%s...\" (%zu characters) is not a host name; using %s\n",
                 shown.c_str(), bytes.size(), DefaultSurveyHost());
}
}  // namespace

const char* DefaultSurveyHost()
{
    return DRAVIK_SURVEY_HOST;
}

// Members are built in declaration order and m_Services comes after m_Input, so the input factory
// is taken from the parameter, not from the member. m_Controllers and m_InputHost are declared
// before m_Input, which receives both.
OmbrixWrapper::OmbrixWrapper(const GameServices& services)
    : m_InputHost(this), m_Input(m_Controllers, services.m_InputFactory, &m_InputHost), m_Services(services),
      m_sSurveyHost(DefaultSurveyHost())
{
    CopyString(m_Launch.m_szServerIP, DEFAULT_SERVER_IP, sizeof m_Launch.m_szServerIP);
    m_Launch.m_wServerPort = DEFAULT_SERVER_PORT;
    m_Launch.m_bWideLayout = false;
    m_Settings.m_iSpeedFactor = 1;

    m_pszTitle = "Dravik";
    m_ErrorReport.SetTitle(m_pszTitle);
    m_ErrorReport.SetBoxes(m_Services.m_pBoxes);
    m_Catalog.m_bUsesDepthBuffer = true;
    m_Catalog.m_bUsesMixedVP = true;
    m_bStartFullscreen = false;
    m_iClientWidth = 1008;
    m_iClientHeight = 567;
    m_iPreferredFullscreenWidth = 1280;
    m_iPreferredFullscreenHeight = 720;
    m_DeviceSettings.m_Windowed.m_dwPresentInterval = GFX_PRESENT_INTERVAL_ONE;
    m_DeviceSettings.m_Fullscreen.m_dwPresentInterval = GFX_PRESENT_INTERVAL_ONE;
    // A learner's table that cannot be left in the working folder goes to the settings.
    g_strTableFallbackFolder = FileSettingsStore::DefaultFolder();

    // Runs last because the launch defaults set above are its starting values, and they stay in
    // place when the store cannot be opened.
    LoadSettings();
}

OmbrixWrapper::~OmbrixWrapper()
{
    // A close path that never ran (a test that stops early) still frees the game.
    delete m_pGame;
    m_pGame = nullptr;
}

// Hardware vertex processing needs vertex shader 1.1 at least. Software processing then passes
// whatever the lights; any other device must offer both directional and positional lights. A
// hardware device with version 1.1 but directional lights alone is refused.
HRESULT OmbrixWrapper::CheckDeviceCaps(const GfxCaps* caps, uint32_t behaviorFlags, GfxFormat)
{
    if ((behaviorFlags & GFX_CREATE_HARDWARE_VERTEXPROCESSING) != 0 &&
        caps->m_uVertexShaderVersion < GfxShaderVersion(1, 1))
        return E_FAIL;
    if ((behaviorFlags & GFX_CREATE_SOFTWARE_VERTEXPROCESSING) != 0)
        return S_OK;
    const uint32_t lights = GFX_VTXPCAPS_DIRECTIONALLIGHTS | GFX_VTXPCAPS_POSITIONALLIGHTS;
    return (caps->m_uVertexProcessingCaps & lights) == lights ? S_OK : E_FAIL;
}

HRESULT OmbrixWrapper::InitOnce()
{
    WindowMessage paint = {};
    paint.m_Type = WINDOW_MSG_PAINT;
    HandleMessage(paint);
    // The result is not passed on, so the program starts even when the input cannot be opened.
    InitInput(0);
    return S_OK;
}

// The order matters: the textures are loaded and the launch record filled before
// InitDeviceObjects, and the play mode is chosen before StartGame. A failed texture load returns
// before a game exists, which is one reason the other hooks test m_pGame for null.
HRESULT OmbrixWrapper::CreateDeviceResources()
{
    HRESULT hr = LoadTextures();
    if (GfxFailed(hr))
        return hr;

    m_Settings.m_iPlayerCount = 2;
    for (int i = 0; i < MAX_SIDES; ++i)
        m_Settings.m_pControllers[i] = &m_Controllers[i];

    m_Launch.m_bRunMatch = true;
    m_Launch.m_iScreenWidth = m_bStartFullscreen ? 1280 : m_iClientWidth;
    m_Launch.m_iScreenHeight = m_bStartFullscreen ? 720 : m_iClientHeight;
    m_Launch.m_bWideLayout = false;
    m_Launch.m_pRenderDevice = m_pDevice;
    m_Launch.m_pfnFindTexture = FindTexture;
    m_Launch.m_pfnGetAppTime = GetAppTime;

    m_pGame = new OmbrixOut();
    hr = m_pGame->InitDeviceObjects(&m_Launch);
    // E_FAIL alone raises the assertion; other failure codes go straight to the return below.
    if (hr == E_FAIL)
        CrtAssertFailed("hr != E_FAIL", ASSERT_SOURCE, ASSERT_LINE);
    // A game without all its device objects would run half drawn: let the framework
    // release it and fall back or report.
    if (GfxFailed(hr))
        return hr;

    // Asked at every creation of the device resources, so the study state and the opponent start
    // over together with the new game.
    AskPlayMode(false);
    m_Settings.m_iMode = MODE_FOOTBALL;
    m_pGame->StartGame(&m_Settings);
    return S_OK;
}

// The counterpart of OnDeviceSuspend, which releases the shadow buffer made here. The light is set
// up even if the buffer fails, and the buffer's code is what the framework gets.
HRESULT OmbrixWrapper::OnDeviceReady()
{
    if (m_pGame == nullptr)
        return S_OK;
    const HRESULT hr = m_pGame->CreateShadowBuffer();
    m_pGame->SetupLight();
    return hr;
}

HRESULT OmbrixWrapper::UpdateFrame()
{
    if (m_eStudyState == STUDY_FINISHED || m_pGame == nullptr)
        return S_OK;
    // OnMatchOver is reached only when a match exists and is over. False means that a new match
    // has started, and this same frame goes on to read input and update it; true means that the
    // program is closing and the frame ends here.
    if (m_pGame->m_pMatch != nullptr && m_pGame->m_pMatch->m_bOver && OnMatchOver())
        return S_OK;
    ReadInput(m_Input.GetMergedInput());
    m_pGame->Update();
    return S_OK;
}

HRESULT OmbrixWrapper::DrawFrame()
{
    if (m_eStudyState == STUDY_FINISHED || m_pDevice == nullptr)
        return S_OK;
    m_pDevice->Clear(0, nullptr, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER | GFX_CLEAR_STENCIL, CLEAR_COLOUR, 1.0f, 0);
    // EndScene must pair with a successful BeginScene. When BeginScene fails the picture is
    // skipped, yet the hook still reports success.
    if (GfxSucceeded(m_pDevice->BeginScene()))
    {
        if (m_pGame != nullptr)
            m_pGame->DrawScene();
        m_pDevice->EndScene();
    }
    return S_OK;
}

HRESULT OmbrixWrapper::OnDeviceSuspend()
{
    if (m_pGame != nullptr)
        m_pGame->ReleaseShadowBuffer();
    return S_OK;
}

// The game is shut down and deleted before the textures are released, because the pointers it can
// get through FindTexture are borrowed. Both halves do nothing on a second call.
HRESULT OmbrixWrapper::DestroyDeviceResources()
{
    if (m_pGame != nullptr)
    {
        m_pGame->Shutdown();
        delete m_pGame;
        m_pGame = nullptr;
    }
    ReleaseGameTextures();
    return S_OK;
}

HRESULT OmbrixWrapper::Shutdown()
{
    ShutdownInput();
    SaveSettings();
    return S_OK;
}

// The input sees each message first, and one it takes goes no further. Repeated key-downs skip the
// F3 and F4 tests, so holding a key does not open dialog after dialog; they go on to the
// framework.
int64_t OmbrixWrapper::HandleMessage(const WindowMessage& message)
{
    if (m_Input.HandleMessage(message))
        return 0;
    if (message.m_Type == WINDOW_MSG_KEYDOWN && !message.m_bRepeat)
    {
        if (message.m_iKey == WINDOW_KEY_F3)
        {
            ConfigureInput();
            return 0;
        }
        if (message.m_iKey == WINDOW_KEY_F4)
        {
            // The pause spans the whole dialog, and each of the two calls also clears the input.
            SetPaused(true);
            ChooseDeviceByDialog();
            SetPaused(false);
            return 0;
        }
    }
    return GraphicsApp::HandleMessage(message);
}

// Clears the input on entering and on leaving a pause, so that a key pressed before or during it
// does not act afterwards.
void OmbrixWrapper::SetPaused(bool pause)
{
    ClearInput();
    GraphicsApp::SetPaused(pause);
}

// Sets the agent kind and the category of side 2 together, so the two cannot disagree. NO_AI has
// no case of its own and takes the default, green.
void OmbrixWrapper::SelectOpponent(int agentKind)
{
    g_AgentKind[OPPONENT_SIDE] = agentKind;
    switch (agentKind)
    {
    case FSM3:
        g_PlayerCategory[OPPONENT_SIDE] = CATEGORY_YELLOW;
        break;
    case Qn:
        g_PlayerCategory[OPPONENT_SIDE] = CATEGORY_LIGHT_BLUE;
        break;
    default:
        g_PlayerCategory[OPPONENT_SIDE] = CATEGORY_GREEN;
        break;
    }
}

// With no boxes a yes/no question is answered no, so AskPlayMode settles on practice and the study
// does not start. The default button counts from zero: the 1 that AskPlayMode passes is No.
BoxAnswer OmbrixWrapper::ShowBox(const char* caption, const char* text, BoxButtons buttons, BoxIcon icon,
                                 int defaultButton)
{
    // Without boxes every question takes its default answer.
    if (m_Services.m_pBoxes == nullptr)
        return buttons == BOX_YES_NO ? BOX_ANSWER_NO : BOX_ANSWER_OK;
    BoxRequest request;
    request.m_pszCaption = caption;
    request.m_pszText = text;
    request.m_eButtons = buttons;
    request.m_eIcon = icon;
    request.m_iDefaultButton = defaultButton;
    return m_Services.m_pBoxes->Show(request);
}

void OmbrixWrapper::AskPlayMode(bool afterMatch)
{
    const BoxAnswer answer = ShowBox(afterMatch ? "Game Over!" : "Dravik Survey",
                                     afterMatch ? GAME_OVER_TEXT : PLAY_MODE_TEXT, BOX_YES_NO, BOX_ICON_QUESTION, 1);
    // Any answer other than yes means practice. The state is set before the controls are
    // explained, since that box is shown in both modes.
    m_eStudyState = answer == BOX_ANSWER_YES ? STUDY_FIRST_MATCH : STUDY_PRACTICE;
    ShowBox("How to Play", HOW_TO_PLAY_TEXT, BOX_OK, BOX_ICON_INFORMATION, 0);
    if (m_eStudyState == STUDY_PRACTICE)
    {
        SelectOpponent(NO_AI);
        return;
    }
    ShowBox("Survey Introduction", INTRODUCTION_TEXT, BOX_OK, BOX_ICON_INFORMATION, 0);
    // The draw decides which opponent comes first. The flag is kept because OnMatchOver picks the
    // other one for the second match and the survey request carries the order.
    m_bLearnerFirst = LearnerFirstFromDraw(CrtRand());
    SelectOpponent(m_bLearnerFirst ? Qn : FSM3);
}

// Takes the opponent from the globals as they stand, so SelectOpponent must have run before this
// call.
void OmbrixWrapper::RestartMatch()
{
    m_pGame->StartGame(&m_Settings);
    // Nothing pressed before or during a box acts in the new match.
    ClearInput();
}

// Takes the study one step on: after the first match it swaps the opponent and restarts, after the
// second it opens the survey, and in practice it asks for the mode again.
bool OmbrixWrapper::OnMatchOver()
{
    const SphereBody* spheres = m_pGame->m_Physics.m_pSpheres;
    switch (m_eStudyState)
    {
    case STUDY_FIRST_MATCH:
        m_eStudyState = STUDY_SECOND_MATCH;
        ShowBox("Survey Part 2", PART_TWO_TEXT, BOX_OK, BOX_ICON_INFORMATION, 0);
        // Kept before RestartMatch starts a new match on the same game object; OpenSurvey sends
        // these scores together with the second pair.
        m_iFirstScores[0] = spheres[0].m_iScore;
        m_iFirstScores[1] = spheres[1].m_iScore;
        // The reverse of the choice in AskPlayMode: if Qn played first, FSM3 plays now.
        SelectOpponent(m_bLearnerFirst ? FSM3 : Qn);
        RestartMatch();
        return false;
    case STUDY_SECOND_MATCH:
        OpenSurvey();
        return true;
    case STUDY_FINISHED:
        return true;
    case STUDY_PRACTICE:
    default:
        // A yes here enters the study from practice: the state becomes STUDY_FIRST_MATCH and the
        // match restarted below counts as its first.
        AskPlayMode(true);
        RestartMatch();
        return false;
    }
}

void OmbrixWrapper::OpenSurvey()
{
    const SphereBody* spheres = m_pGame->m_Physics.m_pSpheres;
    const std::string text = std::string(END_TEXT_START) + m_sSurveyHost + "/survey.php" + END_TEXT_FINISH;
    ShowBox("End of Survey", text.c_str(), BOX_OK, BOX_ICON_INFORMATION, 0);

    // No restart follows the second match, so its scores can still be read from the game here.
    const int second[2] = {spheres[0].m_iScore, spheres[1].m_iScore};
    char request[SURVEY_REQUEST_SIZE];
    // The order flag goes along with both score pairs, so each pair can be matched to its
    // opponent.
    FormatSurveyRequest(request, sizeof request, m_sSurveyHost.c_str(), m_iFirstScores, second, m_bLearnerFirst);
    m_sSurveyRequest = request;
    // The scores must survive a browser that does not open: they go to standard output
    // always, and into a box when the opener fails.
    std::printf("Survey: %s\n", request);
    std::fflush(stdout);
    // A missing opener counts as a failed one, and the box below then shows the address.
    const bool opened = m_Services.m_pOpener != nullptr && m_Services.m_pOpener->Open(request);
    if (!opened)
    {
        const std::string failure = std::string("The survey page could not be opened. Please open this address in "
                                                "your web browser:\n\n") + request;
        ShowBox("End of Survey", failure.c_str(), BOX_OK, BOX_ICON_WARNING, 0);
    }
    // Set whether or not the page opened. From here on UpdateFrame and DrawFrame return at once,
    // and the flag below asks the framework to close.
    m_eStudyState = STUDY_FINISHED;
    m_bCloseRequested = true;
}

HRESULT OmbrixWrapper::LoadTextures()
{
    const EmbeddedTexture* images = m_Services.m_pTextures ? m_Services.m_pTextures : EmbeddedGameTextures();
    // The failure text is written straight into the error report's buffer, so nothing has to be
    // copied on the way out.
    return LoadGameTextures(m_pDirect3D, m_pDevice, images, m_ErrorReport.DetailBuffer(), ErrorReport::DETAIL_SIZE);
}

// Uses the store twice: the global LoadSettings opens and closes it for the port and address, then
// it is opened again for SurveyHost. The launch values go into the record first and come back
// afterwards, so a store that cannot be opened leaves them unchanged.
void OmbrixWrapper::LoadSettings()
{
    GameSettings settings;
    CopyString(settings.m_szServerIP, m_Launch.m_szServerIP, sizeof settings.m_szServerIP);
    settings.m_wServerPort = m_Launch.m_wServerPort;
    ::LoadSettings(m_Services.m_pSettingsStore, &settings);
    CopyString(m_Launch.m_szServerIP, settings.m_szServerIP, sizeof m_Launch.m_szServerIP);
    m_Launch.m_wServerPort = settings.m_wServerPort;

    SettingsStore* store = m_Services.m_pSettingsStore;
    if (store == nullptr || !store->Open())
        return;
    // The stored size first: a buffer of a fixed size would drop a longer value unsaid.
    SettingType type = SETTING_NONE;
    uint32_t size = 0;
    store->Query("SurveyHost", &type, nullptr, &size);
    std::string value(size, '\0');
    // When the query fails, as for a value that is not there, the default host stays and nothing
    // is printed.
    if (store->Query("SurveyHost", &type, value.data(), &size))
    {
        // The second query sets the size again, and cutting to it keeps filler zeros from being
        // judged as part of the value.
        value.resize(size);
        // Used exactly as it stands, its one terminator aside; anything a C string would
        // cut or leave empty is refused aloud like any other value.
        std::string host = value;
        // One terminator is removed at most: "localhost" stored in ten bytes becomes nine
        // characters, while a value ending in two zeros keeps one and is refused below.
        if (type == SETTING_STRING && !host.empty() && host.back() == '\0')
            host.pop_back();
        // The search for a zero has to come before IsValidSurveyHost, which gets a C string and
        // would see just the part in front of it.
        if (type == SETTING_STRING && !host.empty() && host.find('\0') == std::string::npos &&
            IsValidSurveyHost(host.c_str()))
            m_sSurveyHost = host;
        else
            RefuseSurveyHost(type, host);
    }
    store->Close();
}

// Builds a new record from the live state. SurveyHost has no field in it, so a host the user
// stored is not overwritten.
void OmbrixWrapper::SaveSettings()
{
    GameSettings settings;
    // The edges become a size: a client area from 100 to 1108 is saved as a width of 1008.
    settings.m_dwWidth = static_cast<uint32_t>(m_rcClientArea.m_iRight - m_rcClientArea.m_iLeft);
    settings.m_dwHeight = static_cast<uint32_t>(m_rcClientArea.m_iBottom - m_rcClientArea.m_iTop);
    settings.m_dwStartFullscreen = m_bStartFullscreen ? 1 : 0;
    // The full-screen values come from the device settings, even when the program ends in a
    // window.
    settings.m_dwFullscreenPresentInterval = m_DeviceSettings.m_Fullscreen.m_dwPresentInterval;
    settings.m_dwFullscreenWidth = m_DeviceSettings.m_Fullscreen.m_DisplayMode.m_uWidth;
    settings.m_dwFullscreenHeight = m_DeviceSettings.m_Fullscreen.m_DisplayMode.m_uHeight;
    settings.m_wServerPort = m_Launch.m_wServerPort;
    CopyString(settings.m_szServerIP, m_Launch.m_szServerIP, sizeof settings.m_szServerIP);
    ::SaveSettings(m_Services.m_pSettingsStore, settings);
}

// Adds the framework's window handle to the call, so the window must exist by now; InitOnce makes
// the first call.
HRESULT OmbrixWrapper::InitInput(int resetToDefaults)
{
    return m_Input.InitInput(m_hWindow, resetToDefaults);
}

void OmbrixWrapper::ReadInput(MergedInput* merged)
{
    m_Input.ReadInput(merged);
}

void OmbrixWrapper::ClearInput()
{
    m_Input.ClearInput();
}

// Unlike the F4 branch, the F3 path sets no pause itself; the input can ask for one through
// m_InputHost.
void OmbrixWrapper::ConfigureInput()
{
    m_Input.ConfigureInput();
}

// Shutdown calls this before it saves the settings.
void OmbrixWrapper::ShutdownInput()
{
    m_Input.ShutdownInput();
}
