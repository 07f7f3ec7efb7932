/*
 * Steps a four-channel colour at per-channel rates while a timer runs.
 */
#include "physics/ColorFade.h"

#include "physics/PhysicsConstants.h"

void ColorFade::Set(float r, float g, float b, float a)
{
    m_fColour[0] = r;
    m_fColour[1] = g;
    m_fColour[2] = b;
    m_fColour[3] = a;
    // Not positive, so Step leaves this colour alone.
    m_fTimer = -1.0f;
}

void ColorFade::Step()
{
    if (!(m_fTimer > 0.0f))
        return;
    for (int i = 0; i < 4; ++i)
        m_fColour[i] += m_fRate[i] * FADE_STEP;
    m_fTimer -= FADE_STEP;
}
