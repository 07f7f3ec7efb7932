// The heads-up display: frame rate, match clock and score.
#include "render/OmbrixOut.h"

uint32_t g_uFpsFrameCount = 0;
float g_fFpsLastUpdate = 0.0f;
float g_fFpsLastRate = 0.0f;

void OmbrixOut::DrawHud() {}
