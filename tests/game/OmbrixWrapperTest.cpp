// The game application on the recording graphics system: its hooks around the device's
// life, the play-mode question, the two-match study and its survey request, and a whole
// study played through the real message loop.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AppTestWindow.h"
#include "agents/QLambdaTable.h"
#include "agents/QPlayer.h"
#include "app/game/GameTextures.h"
#include "app/game/OmbrixWrapper.h"
#include "match/BallGame.h"
#include "match/MatchGlobals.h"
#include "platform/crt/Assert.h"
#include "platform/crt/Random.h"
#include "platform/dialogs/ScriptedMessageBoxes.h"
#include "platform/gfx/RecordingSystem.h"
#include "platform/settings/MemorySettingsStore.h"
#include "platform/shell/UrlOpener.h"
#include "render/OmbrixOut.h"

namespace
{
// Records every address instead of opening it.
class RecordingOpener final : public UrlOpener
{
public:
    // The address is recorded before the result is chosen, so a refused opening is listed as well.
    bool Open(const char* url) override
    {
        m_vAddresses.push_back(url);
        return m_bSucceed;
    }
    std::vector<std::string> m_vAddresses;
    bool m_bSucceed = true;
};

// Scripted boxes that can also act when a box of a given caption is answered.
class StudyBoxes final : public ScriptedMessageBoxes
{
public:
    // The base class picks the answer first, then the callback runs, still inside the call.
    // Whatever the callback changes is therefore in place when the application resumes after the
    // box, but it cannot alter the answer already taken for this one.
    BoxAnswer Show(const BoxRequest& request) override
    {
        const BoxAnswer answer = ScriptedMessageBoxes::Show(request);
        if (m_fnOnShow)
            m_fnOnShow(request.m_pszCaption);
        return answer;
    }
    // Captions in the order shown since the fixture was made; nothing here clears them between
    // matches.
    std::vector<std::string> Captions() const
    {
        std::vector<std::string> captions;
        for (const ShownBox& box : Shown())
            captions.push_back(box.m_sCaption);
        return captions;
    }
    std::function<void(const std::string&)> m_fnOnShow;
};

// Assertions answered Ignore, as a person at the box would.
struct RaisedAssertion
{
    std::string m_sText;
    std::string m_sFile;
    int m_iLine;
};
// At namespace scope because the handler below is a free function with no object to write to. It
// outlasts a test, so a test that reads it empties it first.
std::vector<RaisedAssertion> g_RaisedAssertions;
void IgnoreAssertion(const char* text, const char* file, int line)
{
    g_RaisedAssertions.push_back({text, file, line});
}

// Sets a variable of the environment for its life, then puts back what was there.
class ScopedEnvironment
{
public:
    // The old value is copied before setenv, which may invalidate the pointer getenv returned.
    // m_bHadValue keeps an unset variable apart from one set to an empty text, so the destructor
    // can restore either. The name is kept as a pointer and must outlive the object.
    ScopedEnvironment(const char* name, const std::string& value) : m_pszName(name)
    {
        const char* previous = std::getenv(name);
        m_bHadValue = previous != nullptr;
        m_sPrevious = m_bHadValue ? previous : "";
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment()
    {
        if (m_bHadValue)
            setenv(m_pszName, m_sPrevious.c_str(), 1);
        else
            unsetenv(m_pszName);
    }
    // A copy would restore the variable a second time, perhaps over a newer value.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* m_pszName;
    bool m_bHadValue;
    std::string m_sPrevious;
};

// The generator state whose next draw is r.
unsigned int StateDrawing(int r)
{
    unsigned int inverse = 214013u;
    // Newton's step for an inverse modulo 2^32. An odd number is its own inverse in the lowest 3
    // bits, and each pass doubles the correct bits: 3, 6, 12, 24, 48. Four passes already cover 32
    // bits, and a further one changes nothing.
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - 214013u * inverse;
    const unsigned int next = static_cast<unsigned int>(r) << 16;
    return (next - 2531011u) * inverse;
}

// The application with a recording of its hooks; draws nothing into the records it
// does not need, so a long run keeps its memory.
class TestWrapper final : public OmbrixWrapper
{
public:
    using OmbrixWrapper::OmbrixWrapper;
    // The name is noted before the base class runs, so m_vHooks gives the order in which hooks are
    // entered, even for one that fails.
    HRESULT CreateDeviceResources() override
    {
        m_vHooks.push_back("resource");
        if (m_bFailFirstBuffer && m_pSystemForRecords != nullptr)
        {
            // Cleared before the failure is set up, so only the first device is hit and its
            // replacement can build its buffers.
            m_bFailFirstBuffer = false;
            m_pSystemForRecords->LastDevice()->FailCall(GFX_CALL_CREATE_VERTEX_BUFFER);
        }
        return OmbrixWrapper::CreateDeviceResources();
    }
    HRESULT OnDeviceReady() override
    {
        m_vHooks.push_back("ready");
        return OmbrixWrapper::OnDeviceReady();
    }
    HRESULT OnDeviceSuspend() override
    {
        m_vHooks.push_back("suspend");
        return OmbrixWrapper::OnDeviceSuspend();
    }
    HRESULT DestroyDeviceResources() override
    {
        m_vHooks.push_back("destroy");
        return OmbrixWrapper::DestroyDeviceResources();
    }
    HRESULT Shutdown() override
    {
        m_vHooks.push_back("shutdown");
        return OmbrixWrapper::Shutdown();
    }
    // Counts every call, including those where the base class draws nothing. Records are dropped
    // after the base call, and only if a device exists.
    HRESULT DrawFrame() override
    {
        const HRESULT hr = OmbrixWrapper::DrawFrame();
        ++m_iFrames;
        if (m_bDropRecords && m_pSystemForRecords != nullptr && m_pSystemForRecords->LastDevice() != nullptr)
            m_pSystemForRecords->LastDevice()->ClearRecords();
        return hr;
    }
    std::vector<std::string> m_vHooks;
    int m_iFrames = 0;
    bool m_bDropRecords = false;
    bool m_bFailFirstBuffer = false;
    // Borrowed from the fixture without a reference; null until Make sets it.
    RecordingSystem* m_pSystemForRecords = nullptr;
};

class OmbrixWrapperTest : public ::testing::Test
{
protected:
    // The window keeps the address of m_Source, which works because m_Source is declared before
    // m_Window and so is built first.
    OmbrixWrapperTest() : m_Window(&m_Source, 1727, 971)
    {
        // The time is set before the source is installed, so the application clock restarts from
        // 50 seconds rather than from some earlier value.
        m_Source.SetSeconds(50.0);
        m_pPreviousSource = CrtSetTimeSource(&m_Source);
        AppClockRestart(&m_Source);
        // mkdtemp rewrites the X characters in place, so this must be a writable array. Each test
        // then works in its own folder, since the learner's table is written to the working
        // folder.
        char folder[] = "/tmp/dravik-game-XXXXXX";
        m_Folder = mkdtemp(folder);
        m_PreviousFolder = std::filesystem::current_path();
        std::filesystem::current_path(m_Folder);
        const char host[] = "survey.test";
        m_Store.Open();
        // sizeof counts the terminator, so the value is stored with its NUL.
        m_Store.Set("SurveyHost", SETTING_STRING, host, sizeof host);
        m_Store.Close();
        // These globals are shared by all tests in the process. They are set here and again in the
        // destructor, so a study cannot leave its opponent behind.
        g_AgentKind[1] = NO_AI;
        g_PlayerCategory[1] = CATEGORY_GREEN;
    }
    // The order matters: the application closes while its window, services and system still exist,
    // then the fixture gives up its own reference to the system. The clocks leave m_Source before
    // it is destroyed, and the working folder is left before it is removed.
    ~OmbrixWrapperTest() override
    {
        if (m_pApp)
            m_pApp->CloseWindow();
        m_pApp.reset();
        if (m_pSystem != nullptr)
            m_pSystem->Release();
        g_iPauseCount = 0;
        AppClockRestart();
        CrtSetTimeSource(m_pPreviousSource);
        std::filesystem::current_path(m_PreviousFolder);
        std::filesystem::remove_all(m_Folder);
        g_AgentKind[1] = NO_AI;
        g_PlayerCategory[1] = CATEGORY_GREEN;
    }

    // Builds the application without starting it, so a test can still change it before Startup.
    // Settings are read as the application is constructed, so anything a test wants in m_Store
    // must be there before this call.
    void Make()
    {
        g_iPauseCount = 0;
        m_pSystem = RecordingSystem::Create();
        // The services are plain pointers to fixture members. m_pApp is declared after those
        // members and reset in the destructor, so they outlive it.
        GameServices services;
        services.m_pBoxes = &m_Boxes;
        services.m_pOpener = &m_Opener;
        services.m_pSettingsStore = &m_Store;
        m_pApp = std::make_unique<TestWrapper>(services);
        // The application takes a reference of its own, released when it closes.
        m_pApp->m_fnCreateSystem = [this]() -> GfxSystem* {
            m_pSystem->AddRef();
            return m_pSystem;
        };
        // The test window is handed over before Startup, both as the game's window and as the
        // source of its messages.
        m_pApp->m_hWindow = &m_Window;
        m_pApp->m_pMessageWindow = &m_Window;
        m_pApp->m_pSystemForRecords = m_pSystem;
    }
    void Start()
    {
        Make();
        ASSERT_EQ(m_pApp->Startup(), S_OK);
        ASSERT_NE(m_pApp->m_pGame, nullptr);
        ASSERT_NE(m_pApp->m_pGame->m_pMatch, nullptr);
        // Drops the hooks of start-up, so a later comparison lists only what the test itself
        // caused.
        m_pApp->m_vHooks.clear();
    }
    // Ends the current match with these scores and runs the update hook.
    void EndMatch(int person, int opponent)
    {
        // Sphere 0 is the person's and sphere 1 the opponent's. The scores are written before the
        // match is marked over because the update that sees the mark reads them. Time moves a
        // little first, so the update is not one of zero length.
        OmbrixOut* game = m_pApp->m_pGame;
        game->m_Physics.m_pSpheres[0].m_iScore = person;
        game->m_Physics.m_pSpheres[1].m_iScore = opponent;
        game->m_pMatch->m_bOver = 1;
        m_Source.Advance(0.02);
        m_pApp->UpdateFrame();
    }
    // Answers the first question Yes and makes the order draw r.
    void StudyWithDraw(int r)
    {
        // Must come before Start, because the question is asked during Startup. The generator is
        // set while the introduction box is up, after any draws made by start-up so far and before
        // the one that decides the order. r is captured by value, as the callback outlives this
        // call.
        m_Boxes.Answer(BOX_ANSWER_YES);
        m_Boxes.m_fnOnShow = [r](const std::string& caption) {
            if (caption == "Survey Introduction")
                CrtSetRandState(StateDrawing(r));
        };
    }

    // Declared first because the window below takes its address; both application clocks read it
    // too.
    ScriptedTimeSource m_Source;
    TimeSource* m_pPreviousSource = nullptr;
    AppTestWindow m_Window;
    // The fixture's own reference; the application takes another through m_fnCreateSystem.
    RecordingSystem* m_pSystem = nullptr;
    StudyBoxes m_Boxes;
    RecordingOpener m_Opener;
    MemorySettingsStore m_Store;
    std::unique_ptr<TestWrapper> m_pApp;
    std::filesystem::path m_Folder;
    std::filesystem::path m_PreviousFolder;
};
}  // namespace

// Plays a whole study and compares every box field by field. The instructions appear before the
// introduction even for a person who chose the study.
TEST_F(OmbrixWrapperTest, TheSixBoxesOfTheStudyReadAsWritten)
{
    StudyWithDraw(20000);
    Start();
    EndMatch(1, 2);
    EndMatch(3, 0);
    const std::vector<ShownBox>& shown = m_Boxes.Shown();
    // Stops the test here on a wrong count, since the loop below indexes the expected rows by the
    // number of boxes shown.
    ASSERT_EQ(shown.size(), 5u);
    const struct
    {
        const char* caption;
        const char* text;
        BoxButtons buttons;
        BoxIcon icon;
        int defaultButton;
    } expected[] = {
        {"Dravik Survey",
         "Press YES to play against Machine Learning Agents (and complete the survey)\nPress NO to play "
         "two-player/practice mode (RECOMMENDED For New Players)",
         BOX_YES_NO, BOX_ICON_QUESTION, 1},
        {"How to Play",
         "Default controls:\nPlayer 1: Up/Down/Left/Right Arrows for movement, Right CTRL to kick.\nPlayer 2: W/S/A/D "
         "for movement, SPACEBAR to kick.\n\nIf you have a gamepad/joystick, it may work automatically or you can "
         "configure it easily by pressing F3.\n\nYou can change the graphics mode by pressing F4.\n\nGames last 5 "
         "minutes.\n+1 point for a goal.\n-1 point for scoring on yourself.",
         BOX_OK, BOX_ICON_INFORMATION, 0},
        {"Survey Introduction",
         "You are about to play two games (5 min each) against two AI agents.  One player's strategy has been "
         "designed explicitly, and the other has learned a strategy through machine learning techniques.\n\nAfter two "
         "games, you will be requested to complete a short online survey.",
         BOX_OK, BOX_ICON_INFORMATION, 0},
        {"Survey Part 2",
         "First Game Completed!\nYou will now play against an opponent using a different strategy.\nAfter this next "
         "game, you will be requested to complete a short online survey.",
         BOX_OK, BOX_ICON_INFORMATION, 0},
        {"End of Survey",
         "Second Game Completed!\n\nWhen you click OK, you will be taken to survey.test/survey.php and it would really "
         "help me if you took the time to complete the short survey.  You will be asked to rate each automated "
         "opponent you played against.",
         BOX_OK, BOX_ICON_INFORMATION, 0},
    };
    for (size_t i = 0; i < shown.size(); ++i)
    {
        EXPECT_EQ(shown[i].m_sCaption, expected[i].caption);
        EXPECT_EQ(shown[i].m_sText, expected[i].text) << expected[i].caption;
        EXPECT_EQ(shown[i].m_eButtons, expected[i].buttons) << expected[i].caption;
        EXPECT_EQ(shown[i].m_eIcon, expected[i].icon) << expected[i].caption;
        EXPECT_EQ(shown[i].m_iDefaultButton, expected[i].defaultButton) << expected[i].caption;
    }
}

TEST_F(OmbrixWrapperTest, TheStudyPlaysBothOpponentsAndSendsTheirScores)
{
    // In the request, y holds the scores against FSM3 and b those against Qn, with the person's
    // first, and fo is 1 when Qn came first. In the first row the 1:2 against Qn becomes b1=1 and
    // b2=2, and the later 3:0 becomes y1=3 and y2=0. The rows also fix the dividing line, 16383
    // against 16384, the highest draw, and a negative score.
    const struct
    {
        int r;
        int firstKind, firstCategory, secondKind, secondCategory;
        int first[2], second[2];
        const char* request;
    } cases[] = {
        {16384, Qn, CATEGORY_LIGHT_BLUE, FSM3, CATEGORY_YELLOW, {1, 2}, {3, 0},
         "http://survey.test/survey.php?y1=3&y2=0&b1=1&b2=2&fo=1"},
        {16383, FSM3, CATEGORY_YELLOW, Qn, CATEGORY_LIGHT_BLUE, {2, 1}, {0, 3},
         "http://survey.test/survey.php?y1=2&y2=1&b1=0&b2=3&fo=0"},
        {32767, Qn, CATEGORY_LIGHT_BLUE, FSM3, CATEGORY_YELLOW, {-1, 0}, {0, 1},
         "http://survey.test/survey.php?y1=0&y2=1&b1=-1&b2=0&fo=1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.r);
        // One opener serves all the rows, so the previous row's request has to go.
        m_Opener.m_vAddresses.clear();
        StudyWithDraw(c.r);
        Start();
        EXPECT_EQ(m_pApp->m_eStudyState, STUDY_FIRST_MATCH);
        EXPECT_EQ(g_AgentKind[1], c.firstKind);
        EXPECT_EQ(g_PlayerCategory[1], c.firstCategory);
        // Only player 1 is given an agent; the person keeps player 0.
        EXPECT_EQ(g_AgentKind[0], NO_AI);

        EndMatch(c.first[0], c.first[1]);
        EXPECT_EQ(m_pApp->m_eStudyState, STUDY_SECOND_MATCH);
        // The first result has to be stored, because the match that held it is replaced before the
        // request is put together.
        EXPECT_EQ(m_pApp->m_iFirstScores[0], c.first[0]);
        EXPECT_EQ(m_pApp->m_iFirstScores[1], c.first[1]);
        EXPECT_EQ(g_AgentKind[1], c.secondKind);
        EXPECT_EQ(g_PlayerCategory[1], c.secondCategory);
        // A new match: the clock starts again.
        EXPECT_FALSE(m_pApp->m_pGame->m_pMatch->m_bOver);
        EXPECT_LE(m_pApp->m_pGame->m_pMatch->m_llStep, 1);
        EXPECT_FALSE(m_pApp->m_bCloseRequested);

        EndMatch(c.second[0], c.second[1]);
        EXPECT_EQ(m_pApp->m_eStudyState, STUDY_FINISHED);
        EXPECT_EQ(m_Opener.m_vAddresses, std::vector<std::string>{c.request});
        EXPECT_TRUE(m_pApp->m_bCloseRequested);

        // Finished: neither cleared nor drawn, and no further update reaches the game.
        RecordingDevice* device = m_pSystem->LastDevice();
        // Emptied first, so whatever is recorded afterwards comes from the finished application
        // alone.
        device->ClearRecords();
        const int64_t step = m_pApp->m_pGame->m_pMatch->m_llStep;
        // Time moves on, so an unchanged step count shows that the game was not updated, not
        // merely that no time had passed.
        m_Source.Advance(0.05);
        m_pApp->UpdateFrame();
        m_pApp->DrawFrame();
        EXPECT_TRUE(device->Clears().empty());
        EXPECT_TRUE(device->Draws().empty());
        EXPECT_EQ(m_pApp->m_pGame->m_pMatch->m_llStep, step);

        // Each row needs a fresh application and system. The pointer is set to null after the
        // release, so the fixture's destructor does not release it again if a later row stops
        // early.
        m_pApp->CloseWindow();
        m_pApp.reset();
        m_pSystem->Release();
        m_pSystem = nullptr;
    }
}

// No answer is scripted, and the first question then leads to practice with no agent on either
// side of the board's second player.
TEST_F(OmbrixWrapperTest, PracticeAsksAgainAfterEachMatch)
{
    Start();
    EXPECT_EQ(m_pApp->m_eStudyState, STUDY_PRACTICE);
    EXPECT_EQ(g_AgentKind[1], NO_AI);
    EXPECT_EQ(g_PlayerCategory[1], CATEGORY_GREEN);
    EXPECT_EQ(m_Boxes.Captions(), (std::vector<std::string>{"Dravik Survey", "How to Play"}));

    EndMatch(2, 1);
    // The list covers the whole test, so only the last two captions belong to the ended match: the
    // opening question is not among them, and the instructions follow "Game Over!".
    EXPECT_EQ(m_Boxes.Captions(),
              (std::vector<std::string>{"Dravik Survey", "How to Play", "Game Over!", "How to Play"}));
    EXPECT_EQ(m_pApp->m_eStudyState, STUDY_PRACTICE);
    EXPECT_FALSE(m_pApp->m_pGame->m_pMatch->m_bOver);
    EXPECT_LE(m_pApp->m_pGame->m_pMatch->m_llStep, 1);
    EXPECT_TRUE(m_Opener.m_vAddresses.empty());
    EXPECT_FALSE(m_pApp->m_bCloseRequested);
}

// What a box uncovers of the game while it is up is painted once the game is ready:
// not under the start-up boxes of the resource hook (the window's background is shown
// there), but under every later one, though the application runs on through the frame
// the box is shown in.
TEST_F(OmbrixWrapperTest, BoxesAfterStartUpHaveTheGamePaintedBelowThem)
{
    // Holds the change caused by one paint, not running totals, so each row stands on its own.
    struct Painted
    {
        std::string m_sCaption;
        int m_iFrames;
        uint32_t m_uPresents;
    };
    std::vector<Painted> painted;
    Make();
    m_Boxes.m_fnOnShow = [this, &painted](const std::string& caption) {
        RecordingDevice* device = m_pSystem->LastDevice();
        const int frames = m_pApp->m_iFrames;
        const uint32_t presents = device != nullptr ? device->PresentCount() : 0;
        // Called from inside the box's Show, as a window uncovered by a box would be painted while
        // the application still waits for the answer.
        m_pApp->PaintWindow();
        painted.push_back({caption, m_pApp->m_iFrames - frames,
                           device != nullptr ? device->PresentCount() - presents : 0});
    };
    ASSERT_EQ(m_pApp->Startup(), S_OK);
    EndMatch(2, 1);
    // Two boxes come from start-up and two from the end of the match. Every paint presents once,
    // and only the last two also draw a frame.
    ASSERT_EQ(painted.size(), 4u);
    // Under the start-up boxes the window's background is shown: presented, no frame drawn.
    const Painted expected[] = {{"Dravik Survey", 0, 1}, {"How to Play", 0, 1}, {"Game Over!", 1, 1}, {"How to Play", 1, 1}};
    for (size_t i = 0; i < painted.size(); ++i)
    {
        SCOPED_TRACE(painted[i].m_sCaption);
        EXPECT_EQ(painted[i].m_sCaption, expected[i].m_sCaption);
        EXPECT_EQ(painted[i].m_iFrames, expected[i].m_iFrames);
        EXPECT_EQ(painted[i].m_uPresents, expected[i].m_uPresents);
    }
}

// A draw of 0 puts FSM3 first, so the 4:1 goes to y, the 0:2 to b, and fo is 0. The opening is
// refused, and the last box must then carry the complete request so that the person can still use
// it.
TEST_F(OmbrixWrapperTest, AFailedOpeningShowsTheWholeAddressAndStillCloses)
{
    m_Opener.m_bSucceed = false;
    StudyWithDraw(0);
    Start();
    EndMatch(4, 1);
    EndMatch(0, 2);
    const std::vector<ShownBox>& shown = m_Boxes.Shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown.back().m_sText.find("http://survey.test/survey.php?y1=4&y2=1&b1=0&b2=2&fo=0"), std::string::npos)
        << shown.back().m_sText;
    EXPECT_EQ(m_pApp->m_eStudyState, STUDY_FINISHED);
    EXPECT_TRUE(m_pApp->m_bCloseRequested);
}

TEST_F(OmbrixWrapperTest, ANewDeviceMidStudyAsksAgainAndStartsOver)
{
    StudyWithDraw(0);
    Start();
    EndMatch(1, 1);
    ASSERT_EQ(m_pApp->m_eStudyState, STUDY_SECOND_MATCH);

    // Answers the question that the new device brings; the Yes scripted earlier was used at
    // start-up.
    m_Boxes.Answer(BOX_ANSWER_NO);
    // Stands for a person pressing OK in the device dialog, without any change to the settings it
    // is given.
    m_pApp->m_fnRunDeviceDialog = [](DeviceSettings&, const DeviceCatalog&) { return DEVICE_DIALOG_OK; };
    WindowMessage f4 = {};
    f4.m_Type = WINDOW_MSG_KEYDOWN;
    f4.m_iKey = WINDOW_KEY_F4;
    m_pApp->HandleMessage(f4);
    // All four hooks in this order mean that the device was replaced: the game is destroyed with
    // the old one and built anew, which is why the question comes again and the half-played study
    // is dropped.
    EXPECT_EQ(m_pApp->m_vHooks, (std::vector<std::string>{"suspend", "destroy", "resource", "ready"}));
    EXPECT_EQ(m_pApp->m_eStudyState, STUDY_PRACTICE);
    EXPECT_EQ(m_Boxes.Captions().back(), "How to Play");
    EXPECT_EQ(g_AgentKind[1], NO_AI);
    // Whatever was paused for the key and the dialog has been resumed.
    EXPECT_EQ(g_iPauseCount, 0);
}

// Follows one application through a reset, a cancelled change, a new device and closing. The
// pointers saved after start-up tell a kept game from a rebuilt one.
TEST_F(OmbrixWrapperTest, DeviceHooksKeepOrReplaceTheGame)
{
    Make();
    // The size the framework computes for a 1920-wide desktop when it makes the window.
    m_pApp->m_iClientWidth = 1727;
    m_pApp->m_iClientHeight = 971;
    ASSERT_EQ(m_pApp->Startup(), S_OK);
    m_pApp->m_vHooks.clear();
    OmbrixOut* game = m_pApp->m_pGame;
    BallGame* match = game->m_pMatch;
    // The launch record takes the computed client size, which the later checks compare against
    // after the window has shrunk.
    EXPECT_EQ(m_pApp->m_Launch.m_iScreenWidth, 1727);
    EXPECT_EQ(m_pApp->m_Launch.m_iScreenHeight, 971);

    // A resize resets: the game and its match go on.
    m_Window.SetClientSize(800, 450);
    m_pApp->OnClientResize();
    // No destroy and no resource here: the resources survive a reset, so the same game and match
    // pointers must still hold.
    EXPECT_EQ(m_pApp->m_vHooks, (std::vector<std::string>{"suspend", "ready"}));
    EXPECT_EQ(m_pApp->m_pGame, game);
    EXPECT_EQ(m_pApp->m_pGame->m_pMatch, match);

    // F4 and Cancel: the same match goes on.
    m_pApp->m_vHooks.clear();
    m_pApp->m_fnRunDeviceDialog = [](DeviceSettings&, const DeviceCatalog&) { return DEVICE_DIALOG_CANCEL; };
    WindowMessage f4 = {};
    f4.m_Type = WINDOW_MSG_KEYDOWN;
    f4.m_iKey = WINDOW_KEY_F4;
    m_pApp->HandleMessage(f4);
    EXPECT_TRUE(m_pApp->m_vHooks.empty());
    EXPECT_EQ(m_pApp->m_pGame->m_pMatch, match);
    EXPECT_EQ(g_iPauseCount, 0);

    // F4 and OK after the resize: a new game whose launch record keeps the computed size.
    m_pApp->m_fnRunDeviceDialog = [](DeviceSettings&, const DeviceCatalog&) { return DEVICE_DIALOG_OK; };
    m_pApp->HandleMessage(f4);
    EXPECT_EQ(m_pApp->m_vHooks, (std::vector<std::string>{"suspend", "destroy", "resource", "ready"}));
    // Still 1727 by 971, not the 800 by 450 the window has by now.
    EXPECT_EQ(m_pApp->m_Launch.m_iScreenWidth, 1727);
    EXPECT_EQ(m_pApp->m_Launch.m_iScreenHeight, 971);

    // Closing: suspend, destroy, then the shutdown hook saves the eight values.
    m_pApp->m_vHooks.clear();
    m_pApp->CloseWindow();
    EXPECT_EQ(m_pApp->m_vHooks, (std::vector<std::string>{"suspend", "destroy", "shutdown"}));
    EXPECT_EQ(m_pApp->m_pGame, nullptr);
    // Destroying the device resources also releases the game textures and clears their globals.
    EXPECT_EQ(g_pShadowTexture, nullptr);
    for (const char* name : {"Width", "Height", "StartFullscreen", "Fullscreen_PresentInterval",
                             "Fullscreen_DisplayMode.Width", "Fullscreen_DisplayMode.Height", "ServerPort", "ServerIP",
                             "SurveyHost"})
    {
        // Reset for every name, so a name missing from the store cannot pass on the type of the
        // one before it. The null buffer asks for type and size only.
        SettingType type = SETTING_NONE;
        uint32_t size = 0;
        m_Store.Open();
        m_Store.Query(name, &type, nullptr, &size);
        m_Store.Close();
        EXPECT_NE(type, SETTING_NONE) << name;
    }
}

TEST_F(OmbrixWrapperTest, TheAcceptanceTestAsksForShadersOrLights)
{
    Make();
    GfxCaps caps = {};
    const uint32_t lights = GFX_VTXPCAPS_DIRECTIONALLIGHTS | GFX_VTXPCAPS_POSITIONALLIGHTS;
    // Hardware processing needs shader version 1.1 or later and both kinds of light: 1.0 with both
    // fails, and so does 2.0 with directional lights only. Mixed processing passes with no shader
    // version at all but still needs both lights, and software processing asks for nothing.
    const struct
    {
        uint32_t flags;
        uint32_t vs;
        uint32_t vpCaps;
        HRESULT expected;
    } cases[] = {
        {GFX_CREATE_HARDWARE_VERTEXPROCESSING, GfxShaderVersion(1, 0), lights, E_FAIL},
        {GFX_CREATE_HARDWARE_VERTEXPROCESSING | GFX_CREATE_PUREDEVICE, GfxShaderVersion(1, 1), lights, S_OK},
        {GFX_CREATE_HARDWARE_VERTEXPROCESSING, GfxShaderVersion(2, 0), GFX_VTXPCAPS_DIRECTIONALLIGHTS, E_FAIL},
        {GFX_CREATE_SOFTWARE_VERTEXPROCESSING, 0, 0, S_OK},
        {GFX_CREATE_MIXED_VERTEXPROCESSING, 0, lights, S_OK},
        {GFX_CREATE_MIXED_VERTEXPROCESSING, GfxShaderVersion(3, 0), GFX_VTXPCAPS_POSITIONALLIGHTS, E_FAIL},
    };
    for (const auto& c : cases)
    {
        caps.m_uVertexShaderVersion = c.vs;
        caps.m_uVertexProcessingCaps = c.vpCaps;
        EXPECT_EQ(m_pApp->CheckDeviceCaps(&caps, c.flags, GFX_FMT_X8R8G8B8), c.expected) << c.flags;
    }
}

TEST_F(OmbrixWrapperTest, AnInvalidSurveyHostSettingFallsBackToTheDefault)
{
    // A path and a query mark cannot be part of a host name. The value must be stored before Make,
    // as the host is settled when the application is built.
    const char bad[] = "evil.test/phish?";
    m_Store.Open();
    m_Store.Set("SurveyHost", SETTING_STRING, bad, sizeof bad);
    m_Store.Close();
    Make();
    EXPECT_EQ(m_pApp->SurveyHost(), DefaultSurveyHost());
}

// The limit of 200 counts the name without its port. A name of 200 with ":65535" is accepted at
// 206 characters, while a bare name of 201 is refused.
TEST_F(OmbrixWrapperTest, TheSurveyHostLimitIsTheNamesAndEveryLongerValueIsRefusedAloud)
{
    const std::string name200(200, 'a');
    const std::string refused = std::string("; using ") + DefaultSurveyHost() + "\n";
    // Expected text for a long value: its first 64 characters, then its full length. Short values,
    // such as the one in the last row, are quoted whole and without a count.
    const auto shortened = [&](size_t length) {
        return "Dravik: the SurveyHost setting \"" + std::string(64, 'a') + "...\" (" + std::to_string(length) +
               " characters) is not a host name" + refused;
    };
    const struct
    {
        std::string value;
        bool terminated;
        std::string host;
        std::string message;
    } cases[] = {
        {name200 + ":8080", true, name200 + ":8080", ""},
        {name200 + ":65535", false, name200 + ":65535", ""},
        {name200, true, name200, ""},
        {name200 + "a", true, DefaultSurveyHost(), shortened(201)},
        {name200 + "a:8080", true, DefaultSurveyHost(), shortened(206)},
        {std::string(209, 'a'), true, DefaultSurveyHost(), shortened(209)},
        {std::string(5000, 'a'), true, DefaultSurveyHost(), shortened(5000)},
        {std::string(5000, 'a'), false, DefaultSurveyHost(), shortened(5000)},
        {"a b", true, DefaultSurveyHost(), "Dravik: the SurveyHost setting \"a b\" is not a host name" + refused},
    };
    for (const auto& c : cases)
    {
        m_Store.Open();
        // Stores the value with or without its NUL. The count in the message leaves the terminator
        // out, so both rows of 5000 expect the same text.
        m_Store.Set("SurveyHost", SETTING_STRING, c.value.c_str(),
                    static_cast<uint32_t>(c.value.size() + (c.terminated ? 1 : 0)));
        m_Store.Close();
        GameServices services;
        services.m_pSettingsStore = &m_Store;
        // Capturing starts before construction, since that is when the message is written. An
        // accepted value must print nothing.
        testing::internal::CaptureStderr();
        OmbrixWrapper app(services);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.value.size();
        EXPECT_EQ(app.SurveyHost(), c.host) << c.value.size();
    }
}

// A value is used exactly as it stands, its one terminator aside, or refused aloud: another
// type, an empty host, or bytes after a NUL that a C string would drop without a word.
TEST_F(OmbrixWrapperTest, ASurveyHostValueNotUsableAsItStandsIsRefusedAloud)
{
    const std::string refused = std::string(" is not a host name; using ") + DefaultSurveyHost() + "\n";
    const std::string setting = "Dravik: the SurveyHost setting ";
    // One trailing NUL is taken off before the value is judged: the nine bytes of "ok.test" and
    // two NULs leave eight, shown as ok.test\x00. A control byte is written as four characters,
    // and the quoted text stops at 64: after 62 letters an escape byte would reach 66, so it is
    // left out whole. The count in brackets is of the bytes as stored, less that terminator.
    const struct
    {
        SettingType type;
        std::string bytes;
        std::string host;
        std::string message;
    } cases[] = {
        {SETTING_STRING, std::string("ok.test\0", 8), "ok.test", ""},
        {SETTING_STRING, "ok.test", "ok.test", ""},
        {SETTING_DWORD, std::string("\x07\0\0\0", 4), DefaultSurveyHost(), setting + "7" + refused},
        {SETTING_STRING, "", DefaultSurveyHost(), setting + "\"\"" + refused},
        {SETTING_STRING, std::string(1, '\0'), DefaultSurveyHost(), setting + "\"\"" + refused},
        {SETTING_STRING, std::string(2, '\0'), DefaultSurveyHost(), setting + "\"\\x00\"" + refused},
        {SETTING_STRING, std::string("ok.test\0/phish\0", 15), DefaultSurveyHost(),
         setting + "\"ok.test\\x00/phish\"" + refused},
        {SETTING_STRING, std::string("ok.test\0/phish", 14), DefaultSurveyHost(),
         setting + "\"ok.test\\x00/phish\"" + refused},
        {SETTING_STRING, std::string("ok.test\0\0", 9), DefaultSurveyHost(), setting + "\"ok.test\\x00\"" + refused},
        {SETTING_STRING, std::string(100, 'a') + '\0' + "b", DefaultSurveyHost(),
         setting + "\"" + std::string(64, 'a') + "...\" (102 characters)" + refused},
        // Bytes from the file reach no terminal raw: no screen cleared, no title set, no
        // line of its own.
        {SETTING_STRING, "evil\x1b[2J\x1b]0;T\x07", DefaultSurveyHost(),
         setting + "\"evil\\x1b[2J\\x1b]0;T\\x07\"" + refused},
        {SETTING_STRING, "x\nDravik: the settings are saved fine\x7f", DefaultSurveyHost(),
         setting + "\"x\\x0aDravik: the settings are saved fine\\x7f\"" + refused},
        {SETTING_STRING, std::string(62, 'a') + "\x1b[2J", DefaultSurveyHost(),
         setting + "\"" + std::string(62, 'a') + "...\" (66 characters)" + refused},
        // Nor the 8-bit CSI, a C1 control written in UTF-8, or a byte that is not UTF-8.
        {SETTING_STRING, "bad\x9b" "2J\xc2\x9b" "1m\xff", DefaultSurveyHost(),
         setting + "\"bad\\x9b2J\\xc2\\x9b1m\\xff\"" + refused},
        // Text is kept as it is, and a long value is cut before a character that does not fit.
        {SETTING_STRING, "caf\xc3\xa9.test", DefaultSurveyHost(), setting + "\"caf\xc3\xa9.test\"" + refused},
        {SETTING_STRING, std::string(63, 'a') + "\xc3\xa9", DefaultSurveyHost(),
         setting + "\"" + std::string(63, 'a') + "...\" (65 characters)" + refused},
        {SETTING_STRING, std::string(62, 'a') + "\xf0\x9f\x98\x80", DefaultSurveyHost(),
         setting + "\"" + std::string(62, 'a') + "...\" (66 characters)" + refused},
    };
    for (const auto& c : cases)
    {
        m_Store.Open();
        // The length is passed explicitly, because several values contain NULs that would end a C
        // string early.
        m_Store.Set("SurveyHost", c.type, c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
        m_Store.Close();
        GameServices services;
        services.m_pSettingsStore = &m_Store;
        testing::internal::CaptureStderr();
        OmbrixWrapper app(services);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << testing::PrintToString(c.bytes);
        EXPECT_EQ(app.SurveyHost(), c.host) << testing::PrintToString(c.bytes);
    }
}

// Nothing is forced to end here: both matches run their full time on the scripted clock. The
// scores depend on play, so only the start of the request and the order flag are compared.
TEST_F(OmbrixWrapperTest, AWholeStudyRunsThroughTheMessageLoop)
{
    StudyWithDraw(16384);
    Make();
    // Just under the frame limit, so every frame advances the match.
    m_Window.m_dSecondsPerPoll = 0.095;
    // Thousands of frames are drawn, and their records would otherwise pile up in the recording
    // device.
    m_pApp->m_bDropRecords = true;
    ASSERT_EQ(m_pApp->Startup(), S_OK);
    const int result = m_pApp->RunLoop();
    EXPECT_EQ(result, 0);
    ASSERT_EQ(m_Opener.m_vAddresses.size(), 1u);
    EXPECT_EQ(m_Opener.m_vAddresses[0].rfind("http://survey.test/survey.php?y1=", 0), 0u) << m_Opener.m_vAddresses[0];
    EXPECT_NE(m_Opener.m_vAddresses[0].find("&fo=1"), std::string::npos);
    EXPECT_EQ(m_pApp->m_eStudyState, STUDY_FINISHED);
    // Closing ends the loop and destroys the device resources, so the game is already gone when
    // RunLoop returns.
    EXPECT_EQ(m_pApp->m_pGame, nullptr);
    // Two five-minute matches at 9.5 steps a frame.
    EXPECT_GT(m_pApp->m_iFrames, 6000);
    // The learner's table, written to the working folder, which is this test's own temporary one.
    std::ifstream table("GUIQTable.txt");
    EXPECT_TRUE(table.good());
    std::string first;
    std::getline(table, first);
    EXPECT_FALSE(first.empty());
    EXPECT_GE(m_Store.Values().size(), 9u);
}

TEST_F(OmbrixWrapperTest, ALearnersTableThatCannotStayInTheWorkingFolderGoesToTheSettingsFolder)
{
    // The settings folder under a config home of this test's own; the working folder
    // keeps no table: a folder has the table's name.
    const std::filesystem::path config = m_Folder / "config";
    // Opening a path for writing fails with EISDIR when a directory stands there, even for a user
    // whom file permissions would not stop.
    std::filesystem::create_directory("GUIQTable.txt");
    {
        // The application reads the folder once, as it is made.
        const ScopedEnvironment home("XDG_CONFIG_HOME", config.string());
        // The draw of 16384 makes the learner the first opponent, so its table is written at the
        // change to the second match.
        StudyWithDraw(16384);
        Start();
    }
    ASSERT_EQ(g_AgentKind[1], Qn);
    // The first match, against the learner, is replaced by the second.
    testing::internal::CaptureStderr();
    // Ends the match that owns the learner; both messages are expected during this one update,
    // first the failed place and then the one used instead.
    EndMatch(1, 2);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(m_pApp->m_eStudyState, STUDY_SECOND_MATCH);

    const std::filesystem::path kept = config / "Ostrevan" / "Dravik" / "GUIQTable.txt";
    const std::filesystem::path meant = std::filesystem::current_path() / "GUIQTable.txt";
    EXPECT_EQ(said, "Dravik: the learner's table could not be written to " + meant.string() + ": " +
                        std::strerror(EISDIR) + "\n" + "Dravik: the learner's table was written to " +
                        kept.string() + " instead\n");
    // The test never made this folder, so a readable file also shows that the missing folders were
    // created.
    std::ifstream file(kept);
    std::ostringstream text;
    text << file.rdbuf();
    // Reading the file back with the player's own parameters shows that it is a usable table and
    // not just some text.
    QLambdaTable table(QPlayer::ALPHA, QPlayer::GAMMA, QPlayer::LAMBDA, QPlayer::ACTIONS);
    table.ReadFromString(text.str());
    EXPECT_GE(table.m_iEncountered, 79) << "every state of the table it started from";
    EXPECT_TRUE(std::filesystem::is_empty("GUIQTable.txt")) << "the folder stays as it was";
}

// The first device loses a vertex buffer halfway through building the game. Startup must clear
// that attempt away, take another device and still succeed, with the question asked only for the
// device that is kept.
TEST_F(OmbrixWrapperTest, AHalfBuiltGameIsNotPlayedOnItsDevice)
{
    g_RaisedAssertions.clear();
    // Installed only around Startup and put back at once, so later tests keep the handler they
    // had.
    const AssertHandler previous = CrtSetAssertHandler(IgnoreAssertion);
    Make();
    m_pApp->m_bFailFirstBuffer = true;
    // Called directly and not through Start, which would clear the hooks that are compared below.
    const HRESULT hr = m_pApp->Startup();
    CrtSetAssertHandler(previous);

    bool raised = false;
    // Looks for this one assertion among whatever was raised. The line is compared as a number, so
    // it has to agree with the one the application reports.
    for (const RaisedAssertion& a : g_RaisedAssertions)
        raised = raised || (a.m_sText == "hr != E_FAIL" && a.m_sFile == "OmbrixWrapper" && a.m_iLine == 921);
    EXPECT_TRUE(raised);
    // The failed device asked nothing; the device that replaced it asked once.
    int questions = 0;
    for (const std::string& caption : m_Boxes.Captions())
        questions += caption == "Dravik Survey";
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(m_pApp->m_vHooks.front(), "resource");
    // The half-built game is destroyed right after the failed hook, with no ready or suspend in
    // between, because it never became ready.
    EXPECT_EQ(m_pApp->m_vHooks[1], "destroy");
    ASSERT_NE(m_pApp->m_pGame, nullptr);
    EXPECT_NE(m_pApp->m_pGame->m_pMatch, nullptr);
}

// Pausing and resuming must cope with the input being gone already. The pause count has to return
// to zero, and the next update, with time passed, still has to succeed.
TEST_F(OmbrixWrapperTest, APauseAfterTheInputIsShutDownClearsNothingAndGoesOn)
{
    Start();
    m_pApp->ShutdownInput();
    m_pApp->SetPaused(true);
    m_pApp->SetPaused(false);
    EXPECT_EQ(g_iPauseCount, 0);
    m_Source.Advance(0.02);
    EXPECT_EQ(m_pApp->UpdateFrame(), S_OK);
}
