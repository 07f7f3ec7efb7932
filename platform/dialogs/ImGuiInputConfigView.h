// The input configuration window drawn with ImGui in an SDL window of its own, so it
// works whatever the game's device is doing; the game's context is current again after.
#pragma once

#include <memory>
#include <vector>

#include "platform/dialogs/DisplayFit.h"
#include "platform/dialogs/InputConfigView.h"

class HeldEvents;
class OwnerWindow;

// A rectangle in a window's client pixels.
struct InputConfigViewRect
{
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    float m_fWidth = 0.0f;
    float m_fHeight = 0.0f;
};

class ImGuiInputConfigView final : public InputConfigView
{
public:
    ImGuiInputConfigView();
    ~ImGuiInputConfigView() override;

    bool Open(const InputConfigViewData& data) override;
    bool Frame(const InputConfigViewData& data, InputConfigViewInput* input) override;
    void Close() override;

    // Keeps a copy of each frame drawn; ReadFrame hands out the last as 0xAARRGGBB rows
    // from the top (for tests).
    void SetCapture(bool capture) { m_bCapture = capture; }
    bool ReadFrame(std::vector<uint32_t>* pixels, int* width, int* height) const;
    // Where OK and Cancel were drawn in the last frame (for tests).
    InputConfigViewRect OkRect() const { return m_OkRect; }
    InputConfigViewRect CancelRect() const { return m_CancelRect; }

private:
    void Draw(const InputConfigViewData& data, InputConfigViewInput* input);

    void* m_pWindow = nullptr;
    void* m_pContext = nullptr;
    void* m_pImGui = nullptr;
    void* m_pPreviousWindow = nullptr;
    void* m_pPreviousContext = nullptr;
    // The game's window below, while open, and what the game still needs of its events.
    std::unique_ptr<OwnerWindow> m_pOwner;
    std::unique_ptr<HeldEvents> m_pHeld;
    bool m_bCapture = false;
    std::vector<uint32_t> m_LastFrame;
    int m_iFrameWidth = 0;
    int m_iFrameHeight = 0;
    InputConfigViewRect m_OkRect;
    InputConfigViewRect m_CancelRect;
    FrameBorders m_PlacedFrame;  // the frame the window was last placed for
};
