// ImGui drawing of the input configuration window.
#include "platform/dialogs/ImGuiInputConfigView.h"

#include <SDL.h>
#include <GL/gl.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl2.h>
#include <backends/imgui_impl_sdl.h>

#include "platform/dialogs/DisplayFit.h"
#include "platform/dialogs/FittedWindow.h"
#include "platform/dialogs/HeldEvents.h"
#include "platform/dialogs/OwnerWindow.h"

namespace
{

constexpr int WINDOW_WIDTH = 560;
constexpr int WINDOW_HEIGHT = 540;
// The least room the window lays itself out in: the three buttons side by side, and a few
// rows of the table between the device and the buttons. A smaller window scrolls.
constexpr float LAYOUT_MIN_WIDTH = 360.0f;
constexpr float LAYOUT_MIN_HEIGHT = 240.0f;

// Sizes and places the window on its display; Open asks before and after it shows.
void Place(SDL_Window* window)
{
    // The scrollbar size comes from a default ImGuiStyle, because Open places the window before
    // its ImGui context exists and GetStyle needs one.
    PlaceOnDisplay(window, WINDOW_WIDTH, WINDOW_HEIGHT, static_cast<int>(LAYOUT_MIN_WIDTH),
                   static_cast<int>(LAYOUT_MIN_HEIGHT), static_cast<int>(ImGuiStyle().ScrollbarSize));
}

// Splits a colour of the form 0xAARRGGBB into parts from 0 to 1. A negative alpha, the default,
// means the colour's own: 0x80FF0000 gives red 1, green and blue 0, alpha about 0.5.
ImVec4 FromArgb(uint32_t argb, float alpha = -1.0f)
{
    float a = alpha >= 0.0f ? alpha : ((argb >> 24) & 0xFF) / 255.0f;
    return ImVec4(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f, a);
}

// Reads ImGui's last item, so it must be called straight after the item it is to measure.
InputConfigViewRect LastItemRect()
{
    ImVec2 min = ImGui::GetItemRectMin();
    ImVec2 size = ImGui::GetItemRectSize();
    return InputConfigViewRect{min.x, min.y, size.x, size.y};
}

// The events the window reports to the model; false for those it does not.
bool ToInputEvent(const SDL_Event& e, InputEvent* out)
{
    *out = InputEvent{};
    switch (e.type)
    {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        out->m_Type = INPUT_EVENT_KEY;
        // The scancode names the key by its place on the keyboard, whatever letter the layout puts
        // there.
        out->m_iControl = e.key.keysym.scancode;
        out->m_iValue = e.type == SDL_KEYDOWN ? 1 : 0;
        out->m_bRepeat = e.key.repeat != 0;
        return true;
    // The last value tells SDL's two ways of reporting apart: false for game controller events,
    // true for raw joystick ones. One device can send both for the same movement, and their axis
    // and button numbers do not mean the same.
    case SDL_CONTROLLERAXISMOTION:
        *out = {INPUT_EVENT_AXIS, e.caxis.which, e.caxis.axis, e.caxis.value, false, false};
        return true;
    case SDL_JOYAXISMOTION:
        *out = {INPUT_EVENT_AXIS, e.jaxis.which, e.jaxis.axis, e.jaxis.value, false, true};
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        *out = {INPUT_EVENT_BUTTON, e.cbutton.which, e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN ? 1 : 0,
                false, false};
        return true;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        *out = {INPUT_EVENT_BUTTON, e.jbutton.which, e.jbutton.button, e.type == SDL_JOYBUTTONDOWN ? 1 : 0, false,
                true};
        return true;
    // For a removal, which is the instance id, the same number the device's axis and button events
    // carry.
    case SDL_CONTROLLERDEVICEREMOVED:
        *out = {INPUT_EVENT_DEVICE_REMOVED, e.cdevice.which, 0, 0, false, false};
        return true;
    case SDL_JOYDEVICEREMOVED:
        *out = {INPUT_EVENT_DEVICE_REMOVED, e.jdevice.which, 0, 0, false, true};
        return true;
    // Added devices end here as well, so Frame hands them to HeldEvents and the game gets them
    // later.
    default:
        return false;
    }
}

}  // namespace

// Constructor and destructor are defined here, where OwnerWindow and HeldEvents are complete
// types; the header only declares them, and unique_ptr needs the full type to delete.
ImGuiInputConfigView::ImGuiInputConfigView() = default;
ImGuiInputConfigView::~ImGuiInputConfigView() { Close(); }

bool ImGuiInputConfigView::Open(const InputConfigViewData& data)
{
    // A window still open goes first; otherwise this view's own window and context could be
    // remembered below as the ones to go back to.
    Close();
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    // Read before SDL_GL_CreateContext, which makes the new context current.
    m_pPreviousWindow = SDL_GL_GetCurrentWindow();
    m_pPreviousContext = SDL_GL_GetCurrentContext();
    SDL_Window* window = SDL_CreateWindow(data.m_Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          WINDOW_WIDTH, WINDOW_HEIGHT, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window == nullptr)
        return false;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    // The members are not set yet, so Close would not find this window; it has to be destroyed
    // here.
    if (context == nullptr)
    {
        SDL_DestroyWindow(window);
        return false;
    }
    m_pWindow = window;
    m_pContext = context;
    // Owned before it shows: the window manager reads what makes it a modal dialog then.
    m_pOwner = std::make_unique<OwnerWindow>();
    m_pOwner->Hold(static_cast<SDL_Window*>(m_pPreviousWindow), static_cast<SDL_GLContext>(m_pPreviousContext), window,
                   context);
    m_pHeld = std::make_unique<HeldEvents>();
    Place(window);
    SDL_ShowWindow(window);
    // The window manager's frame must fit as well: SDL learns it from the events after
    // the window shows, or later, and Frame places the window again when it changes.
    SDL_PumpEvents();
    // Read before the second Place, so a frame that changes after this point differs from the
    // stored one and Frame places the window again.
    m_PlacedFrame = BordersOf(window);
    Place(window);
    SDL_GL_MakeCurrent(window, context);
    SDL_RaiseWindow(window);

    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGuiContext* imgui = ImGui::CreateContext();
    // CreateContext makes the new context current only when there was none, so it is set
    // explicitly. The earlier one, null included, is put back before returning.
    ImGui::SetCurrentContext(imgui);
    // Without a file name ImGui neither reads nor writes its settings file.
    ImGui::GetIO().IniFilename = nullptr;
    ImGui_ImplSDL2_InitForOpenGL(window, context);
    ImGui_ImplOpenGL2_Init();
    // Set last: Frame and Close take a non-null m_pImGui to mean that both backends have been
    // started.
    m_pImGui = imgui;
    ImGui::SetCurrentContext(previous);
    return true;
}

// Can be called at any time, also twice or without Open: each step tests its pointer, and the
// pointers are null afterwards.
void ImGuiInputConfigView::Close()
{
    if (m_pImGui != nullptr)
    {
        ImGuiContext* previous = ImGui::GetCurrentContext();
        ImGui::SetCurrentContext(static_cast<ImGuiContext*>(m_pImGui));
        // The renderer backend deletes its OpenGL objects on shutdown, which works only with the
        // context they were made in current.
        SDL_GL_MakeCurrent(static_cast<SDL_Window*>(m_pWindow), static_cast<SDL_GLContext>(m_pContext));
        ImGui_ImplOpenGL2_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext(static_cast<ImGuiContext*>(m_pImGui));
        // If this window's ImGui context was the current one it has just been destroyed, so none
        // is set rather than a dangling pointer.
        ImGui::SetCurrentContext(previous == m_pImGui ? nullptr : previous);
        m_pImGui = nullptr;
    }
    if (m_pContext != nullptr)
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_pContext));
    if (m_pWindow != nullptr)
        SDL_DestroyWindow(static_cast<SDL_Window*>(m_pWindow));
    // The window is already destroyed; its pointer only says here that one was open, so that a
    // call with nothing open leaves the current OpenGL context alone. That is why the pointers are
    // cleared after this step.
    if (m_pWindow != nullptr && m_pPreviousWindow != nullptr)
        SDL_GL_MakeCurrent(static_cast<SDL_Window*>(m_pPreviousWindow),
                           static_cast<SDL_GLContext>(m_pPreviousContext));
    m_pContext = m_pWindow = nullptr;
    m_pOwner.reset();
    // What the game still needs goes back to the queue for it, once.
    if (m_pHeld != nullptr)
        m_pHeld->Release();
    m_pHeld.reset();
}

// Runs one round: take the events, draw, show. False means not open, closed by the user or quit
// requested; in the last two cases the frame is still drawn and the input filled, and the caller
// has to call Close.
bool ImGuiInputConfigView::Frame(const InputConfigViewData& data, InputConfigViewInput* input)
{
    *input = InputConfigViewInput{};
    if (m_pImGui == nullptr)
        return false;
    SDL_Window* window = static_cast<SDL_Window*>(m_pWindow);
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(static_cast<ImGuiContext*>(m_pImGui));
    // Made current on every frame, as the game may have switched to its own since. It stays
    // current on return; only Close gives the game's OpenGL context back.
    SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(m_pContext));

    bool open = true;
    Uint32 ownId = SDL_GetWindowID(window);
    // One pump a frame: a flood that outruns the loop must not keep it from drawing.
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1)
    {
        // The owner sees every event first, this window's own included; what it takes goes no
        // further.
        if (m_pOwner != nullptr && m_pOwner->Take(event))
            continue;
        // This window's events, and the controllers' that it binds; the rest is held once
        // for the game or dropped.
        const Uint32 windowId = HeldEvents::WindowOf(event);
        InputEvent inputEvent;
        // For this window's own events the conversion is skipped by the short circuit, so it is
        // done again below. Here it only picks out, among events of no window, those the model can
        // use.
        const bool used = windowId == ownId || (windowId == 0 && ToInputEvent(event, &inputEvent));
        if (!used)
        {
            // Hold answers true for a quit request and has kept it, so the game still gets it
            // after Close. The loop goes on until the queue is empty.
            if (m_pHeld->Hold(event))
                open = false;
            continue;
        }
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)
            open = false;
        // ImGui gets every event used here, mouse and text included; the model gets only those
        // ToInputEvent knows, so a key press reaches both.
        ImGui_ImplSDL2_ProcessEvent(&event);
        if (ToInputEvent(event, &inputEvent))
            input->m_Events.push_back(inputEvent);
    }
    if (BordersOf(window) != m_PlacedFrame)
    {
        m_PlacedFrame = BordersOf(window);
        Place(window);
    }

    // The backends go first: the SDL one sets the display size and the time step that
    // ImGui::NewFrame works with.
    ImGui_ImplOpenGL2_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    Draw(data, input);
    ImGui::Render();
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    glViewport(0, 0, width, height);
    ImVec4 back = FromArgb(data.m_cAreaFill, 1.0f);
    // Draw makes the ImGui window's background transparent, so this is the colour seen behind
    // everything. Halving keeps it dark: a white fill gives 0.58, 0.58, 0.62 and a black one 0.08,
    // 0.08, 0.12.
    glClearColor(back.x * 0.5f + 0.08f, back.y * 0.5f + 0.08f, back.z * 0.5f + 0.12f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
    // The picture is read before the swap, after which the content of the back buffer is
    // undefined.
    if (m_bCapture)
    {
        // Four bytes a pixel make each row a multiple of 4 long, so OpenGL's default row alignment
        // adds no padding.
        std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        m_LastFrame.resize(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // OpenGL hands out the bottom row first. Row y from the top is therefore row
                // height - 1 - y in the buffer: with a height of 540, row 0 comes from row 539.
                const uint8_t* p = &rgba[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
                // The alpha read back is ignored and every pixel stored as opaque.
                m_LastFrame[static_cast<size_t>(y) * width + x] =
                    0xFF000000u | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
            }
        m_iFrameWidth = width;
        m_iFrameHeight = height;
    }
    SDL_GL_SwapWindow(window);
    SDL_Delay(15);  // a dialog needs no more than some 60 frames a second
    ImGui::SetCurrentContext(previous);
    return open;
}

bool ImGuiInputConfigView::ReadFrame(std::vector<uint32_t>* pixels, int* width, int* height) const
{
    // Nothing has been captured yet; the outputs keep their values. Once there is a picture it
    // stays readable, even after capturing is turned off.
    if (m_LastFrame.empty())
        return false;
    *pixels = m_LastFrame;
    *width = m_iFrameWidth;
    *height = m_iFrameHeight;
    return true;
}

// Shows data and writes what was clicked into input. It changes none of the data itself, so a
// choice becomes visible only when the caller passes changed data to a later frame.
void ImGuiInputConfigView::Draw(const InputConfigViewData& data, InputConfigViewInput* input)
{
    ImGuiStyle& style = ImGui::GetStyle();
    // The colours are set on each frame, so changed ones in data show at once. The style belongs
    // to this window's own ImGui context, which Frame has made current.
    style.Colors[ImGuiCol_Text] = FromArgb(data.m_cTextFore);
    style.Colors[ImGuiCol_Border] = FromArgb(data.m_cBorder);
    style.Colors[ImGuiCol_Button] = FromArgb(data.m_cControlFill, 0.55f);
    style.Colors[ImGuiCol_ButtonHovered] = FromArgb(data.m_cTextHighlight, 0.75f);
    style.Colors[ImGuiCol_ButtonActive] = FromArgb(data.m_cTextHighlight);
    style.Colors[ImGuiCol_WindowBg] = ImVec4(0, 0, 0, 0);
    style.WindowBorderSize = 0.0f;
    style.FrameBorderSize = 1.0f;

    bool scrolls = BeginFittedWindow("##input", ImVec2(LAYOUT_MIN_WIDTH, LAYOUT_MIN_HEIGHT),
                                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                         ImGuiWindowFlags_NoSavedSettings);
    // Where the window scrolls, this is the width of the child the content is laid out in, not of
    // the visible part, so the buttons below line up with the layout.
    const float width = ImGui::GetWindowSize().x;

    ImGui::TextUnformatted("Device");
    ImGui::SameLine(90);
    ImGui::SetNextItemWidth(-1);
    // With a list that is not empty, m_iDevice must be a valid index into it; it is not checked
    // here.
    const char* current = data.m_Devices.empty() ? "" : data.m_Devices[static_cast<size_t>(data.m_iDevice)].c_str();
    if (ImGui::BeginCombo("##device", current))
    {
        for (size_t i = 0; i < data.m_Devices.size(); ++i)
            if (ImGui::Selectable(data.m_Devices[i].c_str(), static_cast<int>(i) == data.m_iDevice))
                input->m_iSelectDevice = static_cast<int>(i);
        ImGui::EndCombo();
    }
    ImGui::Separator();

    // A hint longer than the window is wide wraps; the table leaves room for all its lines.
    const float wrapWidth = ImGui::GetContentRegionAvail().x;
    float hintHeight = ImGui::CalcTextSize(data.m_Hint.c_str(), nullptr, false, wrapWidth).y;
    // Room kept below the table: two rows of widget height with their spacing, the wrapped hint,
    // and one more spacing. Passed as a negative height, it makes the table end that far above the
    // bottom, and the rows scroll within what is left.
    float footer = ImGui::GetFrameHeightWithSpacing() * 2.0f + hintHeight + style.ItemSpacing.y;
    if (ImGui::BeginTable("##actions", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerH | ImGuiTableFlags_ScrollY,
                          ImVec2(0, -footer)))
    {
        ImGui::TableSetupColumn("Action", ImGuiTableColumnFlags_WidthStretch, 0.55f);
        ImGui::TableSetupColumn("Control", ImGuiTableColumnFlags_WidthStretch, 0.45f);
        ImGui::TableHeadersRow();
        for (size_t i = 0; i < data.m_Rows.size(); ++i)
        {
            const InputConfigRow& row = data.m_Rows[i];
            ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(0);
            ImGui::AlignTextToFramePadding();
            if (row.m_bBinding)
                ImGui::TextColored(FromArgb(data.m_cTextHighlight), "%s", row.m_Action.c_str());
            else
                ImGui::TextUnformatted(row.m_Action.c_str());
            ImGui::TableSetColumnIndex(1);
            // ImGui tells buttons apart by their label, and several rows can show the same one,
            // such as "-". The row's index makes each button distinct, so a click binds the right
            // row.
            ImGui::PushID(static_cast<int>(i));
            // A row waiting for a control shows the prompt even if it already has one; otherwise
            // an empty control shows as "-".
            const char* label = row.m_bBinding ? "Press a control..." : row.m_Control.empty() ? "-" : row.m_Control.c_str();
            if (!data.m_bEditable)
                ImGui::TextUnformatted(label);
            else if (ImGui::Button(label, ImVec2(-1, 0)))
                input->m_iBindRow = static_cast<int>(i);
            ImGui::PopID();
        }
        ImGui::EndTable();
    }
    // A wrap position of 0 wraps at the right edge of the content, the width the hint's height was
    // measured for above.
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(data.m_Hint.c_str());
    ImGui::PopTextWrapPos();
    ImGui::Separator();
    float buttonWidth = 100.0f;
    if (data.m_bEditable && ImGui::Button("Defaults", ImVec2(buttonWidth, 0)))
        input->m_bDefaults = true;
    // Places OK so that Cancel ends one spacing before the right edge. With a width of 560 and a
    // spacing of 8, OK starts at 560 - 2 * 108 = 344 and ends at 444, and Cancel runs from 452 to
    // 552.
    ImGui::SameLine(width - 2 * (buttonWidth + style.ItemSpacing.x));
    if (ImGui::Button("OK", ImVec2(buttonWidth, 0)))
        input->m_bOk = true;
    // Taken before the next widget is drawn, or it would be the rectangle of Cancel.
    m_OkRect = LastItemRect();
    ImGui::SameLine();
    if (ImGui::Button("Cancel", ImVec2(buttonWidth, 0)))
        input->m_bCancel = true;
    m_CancelRect = LastItemRect();
    EndFittedWindow(scrolls);
}
