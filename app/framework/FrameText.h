// The frame statistics text: rate, back-buffer size and formats of the running device.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gfx/GfxTypes.h"

struct FrameTextInput
{
    float m_fFramesPerSecond;
    uint32_t m_uWidth;
    uint32_t m_uHeight;
    GfxFormat m_BackBufferFormat;
    GfxFormat m_AdapterFormat;  // the current display mode's
    bool m_bUsesDepthBuffer;
    GfxFormat m_DepthFormat;
    uint32_t m_uMultisampleType;
};

// "59.80 fps (1727x971), X8R8G8B8 (D24S8)", cut to size - 1 characters.
void FormatFrameText(char* out, size_t size, const FrameTextInput& input);
