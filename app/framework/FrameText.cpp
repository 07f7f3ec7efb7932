// Formatting of the frame statistics text.
#include "app/framework/FrameText.h"

#include <cstdio>

#include "app/devices/DeviceSettingsDialog.h"

// Prepares the format, depth and multisample parts in local buffers, then joins them to the rate
// and size in one bounded print. A null or zero-sized out is left alone.
void FormatFrameText(char* out, size_t size, const FrameTextInput& input)
{
    if (out == nullptr || size == 0)
        return;
    char formats[128];
    // Equal formats are named once, without a label; different ones are both named, back buffer
    // first.
    if (input.m_BackBufferFormat == input.m_AdapterFormat)
        std::snprintf(formats, sizeof(formats), "%s", PixelFormatName(input.m_AdapterFormat, false));
    else
        std::snprintf(formats, sizeof(formats), "backbuf %s, adapter %s", PixelFormatName(input.m_BackBufferFormat, false),
                      PixelFormatName(input.m_AdapterFormat, false));
    char depth[64] = "";
    if (input.m_bUsesDepthBuffer)
        std::snprintf(depth, sizeof(depth), " (%s)", PixelFormatName(input.m_DepthFormat, false));
    char multisample[32] = "";
    // Type 1 carries no sample count to print. Type 4 gives " (4x Multisample)", while 0 or a
    // value above 16 leaves the part empty.
    if (input.m_uMultisampleType == 1)
        std::snprintf(multisample, sizeof(multisample), " (Nonmaskable Multisample)");
    else if (input.m_uMultisampleType >= 2 && input.m_uMultisampleType <= 16)
        std::snprintf(multisample, sizeof(multisample), " (%ux Multisample)", input.m_uMultisampleType);
    std::snprintf(out, size, "%.02f fps (%dx%d), %s%s%s", static_cast<double>(input.m_fFramesPerSecond),
                  static_cast<int>(input.m_uWidth), static_cast<int>(input.m_uHeight), formats, depth, multisample);
}
