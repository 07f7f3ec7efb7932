// What the on-screen dialog tests share: a shell script run beside a window, finding a
// window by title, pressing keys in it, saving its picture and where it lies, and the
// check that it lies wholly on the display.
#pragma once

#include "platform/dialogs/ImGuiModalWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Runs a shell script beside the window; Finish waits for it and gives its exit status.
class Helper
{
public:
    explicit Helper(const std::string& script)
    {
        m_pid = fork();
        if (m_pid == 0)
        {
            setpgid(0, 0);
            execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    // A test that stops early must not leave the helper waiting for a window.
    ~Helper()
    {
        if (m_pid > 0)
        {
            kill(-m_pid, SIGTERM);
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;

    int Finish()
    {
        int status = 0;
        pid_t pid = m_pid;
        m_pid = -1;
        if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        {
            return WEXITSTATUS(status);
        }
        return -1;
    }
    // True once the script has ended; Finish then gives its status.
    bool Done()
    {
        if (m_pid <= 0)
        {
            return true;
        }
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid)
        {
            m_iStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            m_pid = -1;
            return true;
        }
        return false;
    }
    int Status() const { return m_iStatus; }

private:
    pid_t m_pid = -1;
    int m_iStatus = -1;
};

inline std::string PicturePath(const std::string& name)
{
    return (std::filesystem::current_path() / (name + ".png")).string();
}

inline std::string GeometryPath(const std::string& name)
{
    return (std::filesystem::current_path() / (name + ".geometry")).string();
}

// Sets id to the last visible window titled exactly title, or to nothing.
inline std::string FindWindow(const std::string& title)
{
    return "id=$(xdotool search --onlyvisible --name '^" + title + "$' | tail -n 1); ";
}

// Writes where the window "$id" lies (X, Y, WIDTH, HEIGHT of its client area as shell
// lines, and the window manager's frame around it as FRAME_LEFT, _RIGHT, _TOP, _BOTTOM
// where there is one) to path, and saves a picture of it, and one of the whole screen,
// when asked. xdotool's position of a framed window counts the frame twice; xwininfo's is
// the client area's own.
inline std::string SaveGeometryAndPicture(const std::string& geometry, const std::string& picture,
                                          const std::string& screen = "")
{
    std::string script =
        R"(xwininfo -id "$id" | awk '/Absolute upper-left X:/ {print "X=" $4} /Absolute upper-left Y:/ {print "Y=" $4})"
        R"( /^ *Width:/ {print "WIDTH=" $2} /^ *Height:/ {print "HEIGHT=" $2}' > ')" + geometry + "' && " +
        R"({ xprop -id "$id" _NET_FRAME_EXTENTS | sed -n 's/.*= *\([0-9]*\), *\([0-9]*\), *\([0-9]*\), *\([0-9]*\)$/)"
        R"(FRAME_LEFT=\1 FRAME_RIGHT=\2 FRAME_TOP=\3 FRAME_BOTTOM=\4/p' | tr ' ' '\n' >> ')" + geometry + "'; } && ";
    if (!picture.empty())
    {
        script += "import -window \"$id\" '" + picture + "' && ";
    }
    if (!screen.empty())
    {
        script += "import -window root '" + screen + "' && ";
    }
    return script;
}

// Focuses the window "$id", saves where it lies and pictures when asked, presses keys.
inline std::string FocusSaveKey(const std::string& keys, const std::string& geometry, const std::string& picture,
                                const std::string& screen = "")
{
    std::string save = geometry.empty() ? "" : SaveGeometryAndPicture(geometry, picture, screen);
    return "xdotool windowfocus --sync \"$id\" && sleep 0.3 && " + save + "xdotool key " + keys;
}

// Finds the window by its whole title, focuses it, saves where it lies and a picture of
// it and presses keys, again until no such window is left: a window of the same title
// that is still closing can be found first, and a key it takes must not leave the new
// one waiting.
inline std::string AnswerScript(const std::string& title, const std::string& keys, const std::string& geometry,
                                const std::string& picture, const std::string& screen = "")
{
    std::string first = FocusSaveKey(keys, geometry, picture, screen);
    std::string again = FocusSaveKey(keys, "", "");
    return "pressed=0; for i in $(seq 1 120); do " + FindWindow(title) +
           "if [ -z \"$id\" ]; then [ $pressed = 1 ] && exit 0; sleep 0.25; continue; fi; "
           "if [ $pressed = 0 ]; then " + first + " && pressed=1; else " + again + "; fi; sleep 0.5; done; exit 1";
}

// A window's client area on the screen, as the X server has it, and the window
// manager's frame around it (0 without one).
struct Geometry
{
    int m_iX = 0;
    int m_iY = 0;
    int m_iWidth = 0;
    int m_iHeight = 0;
    int m_iFrameLeft = 0;
    int m_iFrameRight = 0;
    int m_iFrameTop = 0;
    int m_iFrameBottom = 0;
};

// Reads what SaveGeometryAndPicture wrote; false when there is nothing.
inline bool ReadGeometry(const std::string& path, Geometry* pGeometry)
{
    std::ifstream file(path);
    std::map<std::string, int> values;
    std::string line;
    while (std::getline(file, line))
    {
        size_t equals = line.find('=');
        if (equals != std::string::npos && line.compare(0, equals, "WINDOW") != 0)
        {
            values[line.substr(0, equals)] = std::stoi(line.substr(equals + 1));
        }
    }
    if (values.count("X") == 0 || values.count("Y") == 0 || values.count("WIDTH") == 0 || values.count("HEIGHT") == 0)
    {
        return false;
    }
    *pGeometry = Geometry{values["X"],          values["Y"],           values["WIDTH"],
                          values["HEIGHT"],     values["FRAME_LEFT"],  values["FRAME_RIGHT"],
                          values["FRAME_TOP"],  values["FRAME_BOTTOM"]};
    return true;
}

inline SDL_Rect UsableBounds()
{
    SDL_Rect bounds{};
    EXPECT_EQ(SDL_GetDisplayUsableBounds(0, &bounds), 0) << SDL_GetError();
    return bounds;
}

// The whole window, its frame included, lies on the usable room of the display.
inline void ExpectOnDisplay(const Geometry& window, const std::string& what)
{
    SDL_Rect room = UsableBounds();
    EXPECT_GE(window.m_iX - window.m_iFrameLeft, room.x) << what;
    EXPECT_GE(window.m_iY - window.m_iFrameTop, room.y) << what;
    EXPECT_LE(window.m_iX + window.m_iWidth + window.m_iFrameRight, room.x + room.w) << what;
    EXPECT_LE(window.m_iY + window.m_iHeight + window.m_iFrameBottom, room.y + room.h) << what;
    EXPECT_GT(window.m_iWidth, 0) << what;
    EXPECT_GT(window.m_iHeight, 0) << what;
}

// The window tests need a display and the X tools that find, press and picture windows.
class DesktopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr || !ImGuiModalWindow::DisplayAvailable())
        {
            GTEST_SKIP() << "no display";
        }
        if (std::system("command -v xdotool >/dev/null && command -v import >/dev/null") != 0)
        {
            GTEST_SKIP() << "xdotool or import missing";
        }
    }
};
